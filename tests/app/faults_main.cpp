// renewals-faults: the program as the office runs it, built from the same library, with its
// data files and its printer wrapped in the tests' fault-injecting doubles. For the tests of
// the whole program that need a file or the printer to fail:
//
//   RENEWALS_FAULTS="OPERATION:WHERE:NTH:CODE[,...]" renewals-faults [the program's arguments]
//
// fails the NTH operation of that kind once with CODE (support/fault_plan.h: open, read,
// write, sync or close of a data file whose path contains WHERE; write or end-job of the
// printer, WHERE being LPT1; open, begin-run, commit or end-run of the renewal history, WHERE
// being HISTORY). Without the variable, or with it empty, nothing fails; a value
// not of that form ends the program with status 2 before anything runs.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "support/fault_files.h"
#include "support/fault_plan.h"
#include "support/fault_printer.h"

int main(int argc, char** argv) {
  using namespace renewals;
  std::vector<testing::PlannedFault> faults;
  if (const char* text = std::getenv("RENEWALS_FAULTS"); text != nullptr && *text != '\0') {
    auto parsed = testing::parse_faults(text);
    if (!parsed) {
      std::cerr << "renewals-faults: RENEWALS_FAULTS must be OPERATION:WHERE:NTH:CODE[,...], found \"" << text
                << "\"\n";
      return 2;
    }
    faults = std::move(*parsed);
  }

  // The real pieces live here, under the wrappers that the program is handed and destroys.
  const app::Platform real = app::system_platform();
  std::unique_ptr<platform::FileSystem> files;
  std::unique_ptr<platform::PrinterDevice> printer;
  std::unique_ptr<testing::FaultHistory> history;
  app::Platform wrapped;
  wrapped.files = [&]() -> std::unique_ptr<platform::FileSystem> {
    files = real.files();
    auto faulty = std::make_unique<testing::FaultFileSystem>(*files);
    testing::arm(faults, *faulty);
    return faulty;
  };
  wrapped.printer = [&](const std::string& destination) -> std::unique_ptr<platform::PrinterDevice> {
    printer = real.printer(destination);
    auto faulty = std::make_unique<testing::FaultPrinter>(*printer);
    testing::arm(faults, *faulty);
    return faulty;
  };
  wrapped.history = [&](const std::string& path, const std::string& office) -> std::unique_ptr<history::History> {
    if (!history) {
      history = std::make_unique<testing::FaultHistory>([&real, path, office] { return real.history(path, office); });
      testing::arm(faults, *history);
    }
    return history->open();
  };
  return app::run_program(argc, argv, wrapped);
}
