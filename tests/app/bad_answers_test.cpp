// Bad answers at every prompt of a whole run of each mode: an empty answer, 40000, -1, 1e40, a
// non-number, 10,000 characters and control bytes are typed before the answer the run expects,
// and the input also ends at every prompt. The session always ends where the input ends, with
// every file closed and no byte of the office changed that the run does not write; where the
// bad answer is refused (its prompt comes again), the run comes out exactly as without it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"
#include "support/office_rules.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct BadAnswer {
  const char* what;
  std::string text;
};

const std::vector<BadAnswer>& bad_answers() {
  static const std::vector<BadAnswer> all = {
      {"an empty answer", ""},
      {"40000", "40000"},
      {"-1", "-1"},
      {"1e40", "1e40"},
      {"a non-number", "TWELVE"},
      {"10,000 characters", std::string(10000, '9')},
      {"control bytes", "\x01\x07\x08\x1b[2J\t\x7f\xb0\xdb"},
  };
  return all;
}

struct Session {
  Outcome outcome{};
  std::string printed;
  std::map<std::string, Bytes> files;
  std::vector<testing::LineRead> reads;
  std::vector<std::string> left_open;
};

/// The session over the answers; with building_table_refused the first open of the building
/// table fails as if another program held it.
Session run(const std::vector<std::string>& answers, bool building_table_refused = false) {
  testing::MemoryFileSystem files;
  testing::load_demo_office(files);
  testing::FaultFileSystem faulty_files(files);
  if (building_table_refused) {
    faulty_files.fail(testing::FileOperation::open, "A-APT.TAB", ErrorCode::permission_denied);
  }
  testing::MemoryTerminal terminal;
  for (const auto& answer : answers) terminal.push_answer(answer);
  testing::CapturedPrinter printer;
  Session session;
  session.outcome = run_session(testing::demo_settings(), terminal, printer, faulty_files);
  session.printed = printer.bytes();
  for (const auto& [name, bytes] : testing::demo_office_files()) {
    const std::string path = testing::memory_office_prefix + name;
    session.files[name] = files.contents(path);
    if (files.open_count(path) != 0) session.left_open.push_back(name);
  }
  session.reads = terminal.reads();
  return session;
}

/// The prompt in front of the cursor when a line was read.
std::string prompt_of(const testing::LineRead& read) {
  return read.row_text.substr(0, static_cast<std::size_t>(read.cursor.col - 1));
}

class BadAnswersTest : public ::testing::TestWithParam<test::Scenario> {};

TEST_P(BadAnswersTest, AtEveryPromptNothingBreaksAndARefusedAnswerChangesNothing) {
  const test::Scenario& scenario = GetParam();
  const Session clean = run(scenario.answers);
  ASSERT_EQ(clean.outcome, Outcome::exit_to_menu);
  ASSERT_EQ(clean.reads.size(), scenario.answers.size()) << "the scenario's answers do not fit its prompts";
  const auto& before = testing::demo_office_files();
  int refused = 0;
  for (std::size_t at = 0; at < scenario.answers.size(); ++at) {
    const std::string where = "before answer " + std::to_string(at + 1) + " at \"" + prompt_of(clean.reads[at]) + "\"";
    for (const BadAnswer& bad : bad_answers()) {
      std::vector<std::string> answers = scenario.answers;
      answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(at), bad.text);
      const Session session = run(answers);
      const std::string what = std::string(bad.what) + " " + where;
      EXPECT_TRUE(session.left_open.empty()) << what << ": " << session.left_open.front() << " left open";
      for (const auto& [name, bytes] : before) {
        EXPECT_EQ(testing::unexpected_change(name, bytes, session.files.at(name)), "") << what;
      }
      ASSERT_GT(session.reads.size(), at + 1) << what;
      if (prompt_of(session.reads[at + 1]) == prompt_of(session.reads[at])) {
        ++refused;  // asked again: from here on the run is the clean one
        EXPECT_EQ(session.outcome, clean.outcome) << what;
        EXPECT_TRUE(session.printed == clean.printed) << what << ": the printer output differs";
        EXPECT_TRUE(session.files == clean.files) << what << ": the files differ";
      }
    }

    // The input ends here: the session ends with every file closed and nothing torn.
    const Session ended = run(
        std::vector<std::string>(scenario.answers.begin(), scenario.answers.begin() + static_cast<std::ptrdiff_t>(at)));
    const bool at_menu = prompt_of(clean.reads[at]).starts_with("MODE #(1-6");
    EXPECT_EQ(ended.outcome, at_menu ? Outcome::end_of_input_at_menu : Outcome::end_of_input_in_run)
        << "end of input " << where;
    EXPECT_TRUE(ended.left_open.empty()) << "end of input " << where;
    for (const auto& [name, bytes] : before) {
      EXPECT_EQ(testing::unexpected_change(name, bytes, ended.files.at(name)), "") << "end of input " << where;
    }
  }
  EXPECT_GT(refused, static_cast<int>(scenario.answers.size())) << "hardly any bad answer was refused";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, BadAnswersTest, ::testing::ValuesIn(test::scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// The error line's question answered with every bad answer before "R": each is refused, the
// line is shown again, and the run goes on as if nothing had failed.
TEST(BadAnswersAtTheErrorLine, AreRefusedAndTheRetryStillWorks) {
  const test::Scenario& scenario = test::scenarios().front();
  const Session clean = run(scenario.answers);
  std::vector<std::string> answers;
  for (const BadAnswer& bad : bad_answers()) answers.push_back(bad.text);
  answers.insert(answers.end(), {"r", "e", "R"});
  answers.insert(answers.end(), scenario.answers.begin(), scenario.answers.end());
  const Session session = run(answers, true);  // the building table refused at start-up
  ASSERT_EQ(session.reads.size(), answers.size());
  for (std::size_t i = 0; i < bad_answers().size() + 3; ++i) {
    EXPECT_EQ(session.reads[i].row_text.substr(14, 43), "FILE IN USE ( 70  1 ) TYPE (R)ETRY OR (E)ND") << i;
  }
  EXPECT_EQ(session.outcome, Outcome::exit_to_menu);
  EXPECT_TRUE(session.printed == clean.printed);
  EXPECT_TRUE(session.files == clean.files);
}

}  // namespace
}  // namespace renewals::app
