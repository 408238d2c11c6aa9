// A run context over the in-memory screen whose terminal can act when the operator is asked
// at the error line: the other program of a test releases its file there.
#pragma once

#include <functional>
#include <string>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "platform/record_file.h"
#include "printer/printer.h"
#include "run/context.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::nonauto::test {

/// The in-memory terminal, with a hook run once when a line is read while row 25 shows the
/// "FILE IN USE (" error line.
class HookTerminal final : public platform::Terminal {
 public:
  testing::MemoryTerminal inner;
  std::function<void()> at_error_line;

  void clear() override { inner.clear(); }
  void set_colours(platform::Colours colours) override { inner.set_colours(colours); }
  platform::Colours colours() const override { return inner.colours(); }
  void move_to(platform::Position position) override { inner.move_to(position); }
  platform::Position cursor() const override { return inner.cursor(); }
  void put(std::string_view cp437) override { inner.put(cp437); }
  void new_line() override { inner.new_line(); }
  void beep() override { inner.beep(); }
  std::optional<std::string> read_line(bool in_place) override {
    if (at_error_line && inner.row_text(platform::screen_rows).find("FILE IN USE (") != std::string::npos) {
      auto hook = std::move(at_error_line);
      at_error_line = nullptr;
      hook();
    }
    return inner.read_line(in_place);
  }
};

/// Everything a run needs over the hook terminal and the given files.
struct Desk {
  explicit Desk(platform::FileSystem& file_system, std::string prefix)
      : files(file_system), context{screen, answers,  recovery, printer, files, std::move(prefix),
                                    run,    building, tenant,   open} {}

  HookTerminal terminal;
  testing::CapturedPrinter device;
  platform::FileSystem& files;
  ask::Screen screen{terminal};
  ask::Answers answers{screen};
  ask::Recovery recovery{screen};
  printer::Printer printer{device, recovery};
  run::RunParameters run;
  run::BuildingValues building;
  run::SelectedTenant tenant;
  run::OpenFiles open;
  run::RunContext context;
};

}  // namespace renewals::nonauto::test
