// A whole session over the in-memory demo office whose error line the test answers itself,
// for the tests of whole runs under faults.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"
#include "support/office_rules.h"
#include "support/session_rig.h"

namespace renewals::app::test {

using Bytes = std::vector<std::uint8_t>;
inline const std::string prefix = testing::memory_office_prefix;

/// The terminal of these tests: the queued answers, except that the error line's question is
/// answered by on_error_line, given what row 25 shows from column 15.
class ErrorLineTerminal final : public platform::Terminal {
 public:
  testing::MemoryTerminal inner;
  std::function<std::string(const std::string&)> on_error_line;
  std::vector<std::string> error_lines;

  void clear() override { inner.clear(); }
  void set_colours(platform::Colours colours) override { inner.set_colours(colours); }
  platform::Colours colours() const override { return inner.colours(); }
  void move_to(platform::Position position) override { inner.move_to(position); }
  platform::Position cursor() const override { return inner.cursor(); }
  void put(std::string_view cp437) override { inner.put(cp437); }
  void new_line() override { inner.new_line(); }
  void beep() override { inner.beep(); }
  std::optional<std::string> read_line(bool in_place) override {
    const std::string row25 = inner.row_text(platform::screen_rows);
    if (on_error_line && in_place && cursor().row == platform::screen_rows &&
        row25.find(" TYPE (R)ETRY OR (E)ND") != std::string::npos) {
      std::string shown = row25.substr(14);
      shown.erase(shown.find_last_not_of(' ') + 1);
      error_lines.push_back(shown);
      const std::string answer = on_error_line(error_lines.back());
      inner.put(answer);
      return answer;
    }
    return inner.read_line(in_place);
  }
};

struct Office {
  testing::MemoryFileSystem files;
  ErrorLineTerminal terminal;
  testing::CapturedPrinter printer;

  Office() { testing::load_demo_office(files); }
  Bytes file(const std::string& name) const { return files.contents(prefix + name); }
  void put(const std::string& name, Bytes bytes) { files.put_file(prefix + name, std::move(bytes)); }

  Outcome run(const std::vector<std::string>& answers) {
    for (const auto& answer : answers) terminal.inner.push_answer(answer);
    return run_session(testing::demo_settings(), terminal, printer, files);
  }
  /// Every file closed, and no byte changed that no run writes (against the demo office, or
  /// against the given bytes of the damaged file).
  void expect_intact(const std::string& damaged = "", const Bytes& damaged_before = {}) const {
    for (const auto& [name, bytes] : testing::demo_office_files()) {
      EXPECT_EQ(files.open_count(prefix + name), 0) << name << " left open";
      EXPECT_EQ(testing::unexpected_change(name, name == damaged ? damaged_before : bytes, file(name)), "");
    }
  }
};

}  // namespace renewals::app::test
