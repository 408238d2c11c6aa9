// Every operation that can fail, failed once: a whole run of each mode over the demo office,
// first clean, then once for every operation the clean run reaches, with that operation failed
// (the first time it runs and, where it runs more than once, a middle time). Answered "R", the
// run must come out exactly as the clean one; answered "E", the mode menu must come back with
// every file closed and the data files as before the run.
//
// The failures are asked for as the office's program would be asked in a test of it, through
// RENEWALS_TEST_FAULT, and the operations a run reaches are learnt through RENEWALS_TEST_TRACE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "format/plain.h"
#include "platform/error.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

using testing::MemoryFileSystem;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

constexpr const char* recovery_prompt = " TYPE (R)ETRY OR (E)ND";
constexpr const char* mode_prompt = "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):";

bool is_printer_location(ask::Location location) {
  const int n = ask::number(location);
  return n >= 30 && n < 40;
}

/// The code each kind of operation is failed with: the printer's for the printer, a lock
/// refused for an open, disk full for a flush, overflow for a stored number, else an I/O error.
ErrorCode code_for(ask::Location location) {
  using L = ask::Location;
  if (is_printer_location(location)) return ErrorCode::printer_fault;
  switch (location) {
    case L::open_building_table:
    case L::open_tenant_file:
    case L::open_second_file:
    case L::open_letter_text:
    case L::open_letter_editor: return ErrorCode::permission_denied;
    case L::close_tenant_file:
    case L::close_letter_editor: return ErrorCode::disk_full;
    case L::encode_tenant_record: return ErrorCode::overflow;
    default: return ErrorCode::device_io;
  }
}

/// What row 25 shows from column 15 for a failure at location.
std::string error_line(ask::Location location) {
  const std::string head = is_printer_location(location)
                               ? std::string("CHECK PRINTER.")
                               : "FILE IN USE (" + format::plain_int(static_cast<int>(code_for(location))) +
                                     format::plain_int(ask::number(location)) + ")";
  return head + recovery_prompt;
}

/// The environment variables of one run, removed again at the end of the scope.
class TestEnvironment {
 public:
  TestEnvironment(const std::optional<std::string>& fault, const std::string& trace_path) {
    if (fault) setenv("RENEWALS_TEST_FAULT", fault->c_str(), 1);
    setenv("RENEWALS_TEST_TRACE", trace_path.c_str(), 1);
  }
  ~TestEnvironment() {
    unsetenv("RENEWALS_TEST_FAULT");
    unsetenv("RENEWALS_TEST_TRACE");
  }
};

struct RunResult {
  Outcome outcome{};
  std::string printed;
  Files files;
  std::vector<int> trace;
  std::vector<std::string> error_lines;
  bool menu_after_end = false;
  std::vector<std::string> still_open;  ///< files open (or not openable for writing) at the menu
};

class FaultSweepTest : public ::testing::TestWithParam<test::Scenario> {
 protected:
  std::string trace_path =
      (std::filesystem::temp_directory_path() / ("renewals-sweep-trace-" + std::to_string(getpid()))).string();

  void TearDown() override { std::filesystem::remove(trace_path); }

  RunResult run(const std::optional<ask::InjectedFault>& fault, const std::string& recovery_answer) {
    MemoryFileSystem files;
    testing::load_demo_office(files);
    RunResult result;
    // The error line's question is answered with the recovery answer. After an "E" the next
    // read must be the mode prompt: the files are checked there, and the input then ends.
    testing::MemoryTerminal terminal;
    bool ended = false;
    terminal.answer_error_line([&](const std::string&) {
      ended = recovery_answer == "E";
      return recovery_answer;
    });
    terminal.before_read([&](const testing::LineRead& read) {
      if (!ended || testing::is_error_line(read)) return;
      result.menu_after_end = read.row_text.starts_with(mode_prompt);
      if (result.menu_after_end) {
        for (const auto& [name, bytes] : testing::demo_office_files()) {
          const std::string path = testing::memory_office_prefix + name;
          bool openable = files.open_count(path) == 0;
          if (openable) {
            try {
              files.open(path, 128, platform::OpenMode::read_write)->close();
            } catch (const OperationError&) {
              openable = false;
            }
          }
          if (!openable) result.still_open.push_back(name);
        }
      }
      terminal.drop_answers();
    });
    for (const auto& answer : GetParam().answers) terminal.push_answer(answer);
    testing::CapturedPrinter printer;
    std::filesystem::remove(trace_path);
    std::optional<std::string> fault_text;
    if (fault) {
      fault_text = std::to_string(ask::number(fault->location)) + ":" + std::to_string(fault->occurrence) + ":" +
                   std::to_string(static_cast<int>(fault->code));
    }
    {
      const TestEnvironment environment(fault_text, trace_path);
      result.outcome = run_session(testing::demo_settings(), terminal, printer, files);
    }
    result.printed = printer.bytes();
    for (const auto& [name, bytes] : testing::demo_office_files()) {
      result.files[name] = files.contents(testing::memory_office_prefix + name);
    }
    std::ifstream in(trace_path);
    for (int location = 0; in >> location;) result.trace.push_back(location);
    result.error_lines = terminal.error_lines();
    return result;
  }
};

/// Record by record, a file after an abandoned run is as before the run or as the clean run
/// wrote it; returns the first record that is neither, or 0.
std::size_t torn_record(const std::vector<std::uint8_t>& after, const std::vector<std::uint8_t>& before,
                        const std::vector<std::uint8_t>& clean, std::size_t record_length) {
  if (after.size() != before.size() && after.size() != clean.size()) return 1;
  for (std::size_t at = 0; at < after.size(); at += record_length) {
    const auto slice = [&](const std::vector<std::uint8_t>& bytes) {
      if (at >= bytes.size()) return std::vector<std::uint8_t>();
      return std::vector<std::uint8_t>(
          bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + record_length, bytes.size())));
    };
    const auto record = slice(after);
    if (record != slice(before) && record != slice(clean)) return at / record_length + 1;
  }
  return 0;
}

TEST_P(FaultSweepTest, EveryOperationFailedOnceIsRetriedOrEnded) {
  const test::Scenario& scenario = GetParam();
  const RunResult clean = run(std::nullopt, "R");
  ASSERT_EQ(clean.outcome, Outcome::exit_to_menu) << "the clean run ends at the mode prompt";
  ASSERT_TRUE(clean.error_lines.empty()) << clean.error_lines.front();
  ASSERT_NE(std::find(clean.trace.begin(), clean.trace.end(), ask::number(scenario.reaches)), clean.trace.end())
      << "the run never reached " << ask::describe(scenario.reaches);
  const Files& before = testing::demo_office_files();
  if (scenario.updates) {
    EXPECT_NE(clean.files, before) << "the update run wrote nothing";
  } else if (scenario.reaches != ask::Location::write_letter_editor) {
    EXPECT_EQ(clean.files, before) << "a run that only reads changed a file";
  }

  std::map<int, int> reached;  // location number -> how many times the clean run ran it
  for (const int location : clean.trace) ++reached[location];
  int faults_tried = 0;
  for (const auto& [number, count] : reached) {
    const auto location = static_cast<ask::Location>(number);
    std::set<int> occurrences{1};
    if (count > 1) occurrences.insert(count / 2 + 1);
    for (const int occurrence : occurrences) {
      const ask::InjectedFault fault{location, occurrence, code_for(location)};
      const std::string what = std::string(ask::describe(location)) + " (location " + std::to_string(number) +
                               "), occurrence " + std::to_string(occurrence) + " of " + std::to_string(count);
      ++faults_tried;

      const RunResult retried = run(fault, "R");
      ASSERT_EQ(retried.error_lines.size(), 1u) << what;
      EXPECT_TRUE(retried.error_lines[0].starts_with(error_line(location))) << what << ": " << retried.error_lines[0];
      EXPECT_EQ(retried.outcome, clean.outcome) << what;
      EXPECT_TRUE(retried.printed == clean.printed) << what << ": the printer output differs from the clean run's";
      EXPECT_TRUE(retried.files == clean.files) << what << ": the data files differ from the clean run's";

      const RunResult ended = run(fault, "E");
      ASSERT_EQ(ended.error_lines.size(), 1u) << what;
      EXPECT_TRUE(ended.error_lines[0].starts_with(error_line(location))) << what << ": " << ended.error_lines[0];
      EXPECT_TRUE(ended.menu_after_end) << what << ": \"E\" did not bring back the mode menu";
      EXPECT_EQ(ended.outcome, Outcome::end_of_input_at_menu) << what;
      EXPECT_TRUE(ended.still_open.empty()) << what << ": still open at the mode menu: " << ended.still_open.front();
      for (const auto& [name, bytes] : before) {
        const std::size_t record_length = name.starts_with("B-APT.LS") ? 512 : name == "A-APT.TAB" ? 128 : 256;
        EXPECT_EQ(torn_record(ended.files.at(name), bytes, clean.files.at(name), record_length), 0u)
            << what << ": " << name << " holds a record that is neither as before nor as written";
        if (!scenario.updates && scenario.reaches != ask::Location::write_letter_editor) {
          EXPECT_TRUE(ended.files.at(name) == bytes) << what << ": " << name << " changed";
        }
      }
    }
  }
  EXPECT_GE(faults_tried, 5) << "the run reached too few operations to prove anything";
  RecordProperty("faults_tried", faults_tried);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FaultSweepTest, ::testing::ValuesIn(test::scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestFaultSetting, ParsesLocationOccurrenceAndCode) {
  const auto fault = parse_test_fault("14:3:57");
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->location, ask::Location::read_tenant_record);
  EXPECT_EQ(fault->occurrence, 3);
  EXPECT_EQ(fault->code, ErrorCode::device_io);
  for (const char* bad : {"", "14", "14:3", "14:3:", "99:1:57", "14:0:57", "14:1:0", "14:1:57:1", "x:1:57", "14: 1:57",
                          "14:1:99999", "-14:1:57"}) {
    EXPECT_FALSE(parse_test_fault(bad)) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace renewals::app
