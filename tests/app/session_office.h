// A whole session over the in-memory demo office whose error line the test answers itself,
// for the tests of whole runs under faults.
#pragma once

#include <gtest/gtest.h>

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

/// The demo office in memory, the terminal whose error line a test may answer itself
/// (MemoryTerminal::answer_error_line), and the captured printer.
struct Office {
  testing::MemoryFileSystem files;
  testing::MemoryTerminal terminal;
  testing::CapturedPrinter printer;

  Office() { testing::load_demo_office(files); }
  Bytes file(const std::string& name) const { return files.contents(prefix + name); }
  void put(const std::string& name, Bytes bytes) { files.put_file(prefix + name, std::move(bytes)); }

  Outcome run(const std::vector<std::string>& answers) {
    for (const auto& answer : answers) terminal.push_answer(answer);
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
