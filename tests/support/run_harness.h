// A whole run context over test doubles: the in-memory screen, the captured printer, and the
// real record files of an office in a temporary folder.
#pragma once

#include <memory>
#include <string>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "platform/record_file.h"
#include "printer/printer.h"
#include "run/building_table.h"
#include "run/context.h"
#include "run/mode_menu.h"
#include "run/mode_table.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"
#include "support/office_builder.h"

namespace renewals::testing {

/// A temporary folder holding a fresh copy of the demo office (written by the data tool),
/// removed with the object. prefix() ends with "/".
class DemoOffice {
 public:
  DemoOffice();
  ~DemoOffice();
  DemoOffice(const DemoOffice&) = delete;
  DemoOffice& operator=(const DemoOffice&) = delete;

  const std::string& prefix() const { return prefix_; }
  std::string path(const std::string& name) const { return prefix_ + name; }
  /// The whole content of a file of the office.
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string prefix_;
};

/// The expiry date answer for which every mode of the demo office has tenants to print.
inline constexpr const char* demo_expire_date = "01/31/27";

/// Everything a run needs, wired as the program wires it, over the doubles. The files are
/// the operating system's, under prefix (or the given file system).
class RunHarness {
 public:
  explicit RunHarness(std::string prefix);
  RunHarness(std::string prefix, platform::FileSystem& files);

  /// Reads the building table as start-up does.
  void start();
  /// The mode menu over the answers queued in the terminal, until "E" or the end of them.
  run::MenuExit menu(const run::ModeTable& table);

  MemoryTerminal terminal;
  CapturedPrinter device;

 private:
  std::unique_ptr<platform::FileSystem> own_files_;

 public:
  platform::FileSystem& files;
  ask::Screen screen{terminal};
  ask::Waits waits;
  ask::Answers answers{screen, waits};
  ask::Recovery recovery{screen, waits};
  printer::Printer printer{device, recovery};
  run::RunParameters run;
  run::BuildingValues building;
  run::SelectedTenant tenant;
  run::OpenFiles open;
  /// No history is kept unless a test gives session_history an opener.
  run::SessionHistory session_history;
  run::RunHistory history{session_history};
  run::Offer offer;
  run::RunContext context;
  /// The mode menu's: each run started from it has files, a history record and an offer of
  /// its own, the session's history shared.
  run::MenuContext menu_context;
};

/// The building's values as the scan reads them from header records 1 and 2.
run::BuildingValues building_values(const BuildingEntry& building);

/// Makes the tenant the one the scan selected in the building: BLDG and the building's
/// values are set, the tenant's two records are written into the building's tenant file and
/// second file in memory (made when missing), both files are opened again through
/// harness.files for reading, the tenant record is read back, and CUR-APT-RENT, CUR-PARK-RENT
/// and CUR-SEC-AMT are loaded from it.
void select_tenant(RunHarness& harness, MemoryFileSystem& memory, const BuildingEntry& building,
                   const TenantEntry& tenant);

}  // namespace renewals::testing
