// The error recovery: the error line on row 25, "R" and "E", and a printer that fails and
// comes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/error.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::ask {
namespace {

using testing::FaultFileSystem;
using testing::MemoryFileSystem;
using testing::RunHarness;

struct RecoveryFixture : ::testing::Test {
  MemoryFileSystem files;
  RunHarness harness{"office/", files};

  void SetUp() override {
    harness.screen.colours(prompt_colours);
    harness.screen.show("SOME PROMPT:");
  }

  /// An operation that fails `failures` times with code, then succeeds.
  auto failing(int failures, ErrorCode code) {
    return [this, failures, code]() mutable {
      ++calls;
      if (failures-- > 0) throw OperationError(code, "test failure");
      return 42;
    };
  }
  int calls = 0;
};

TEST_F(RecoveryFixture, FileErrorLineThenRetry) {
  harness.terminal.push_answers({"R"});
  const platform::Position before = harness.screen.cursor();
  EXPECT_EQ(harness.recovery.run(Location::read_tenant_record, failing(1, ErrorCode::permission_denied)), 42);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(harness.terminal.reads().size(), 1u);
  const auto& read = harness.terminal.reads()[0];
  EXPECT_EQ(read.cursor.row, 25);
  EXPECT_TRUE(read.in_place);
  EXPECT_EQ(read.row_text.substr(14, 45), "FILE IN USE ( 70  14 ) TYPE (R)ETRY OR (E)ND ");
  EXPECT_EQ(harness.terminal.beeps(), 1);
  // After "R" the line is blanked from column 10 to 69 and the cursor is back.
  EXPECT_EQ(harness.terminal.row_text(25).substr(9, 60), std::string(60, ' '));
  EXPECT_EQ(harness.screen.cursor(), before);
  EXPECT_EQ(harness.screen.colours(), (platform::Colours{15, 1}));
  EXPECT_NE(harness.terminal.transcript().find("FILE IN USE ( 70  14 ) TYPE (R)ETRY OR (E)NDR\n"), std::string::npos);
}

TEST_F(RecoveryFixture, ErrorLineColours) {
  harness.terminal.push_answers({"R"});
  harness.recovery.run(Location::read_tenant_record, failing(1, ErrorCode::file_not_found));
  // The line is blanked by "R"; the colours of its blanks are those of the answer.
  EXPECT_EQ(harness.terminal.colours_at(25, 15), (platform::Colours{15, 1}));
  harness.terminal.push_answers({});
  EXPECT_THROW(harness.recovery.run(Location::read_tenant_record, failing(1, ErrorCode::file_not_found)), EndOfInput);
  EXPECT_EQ(harness.terminal.colours_at(25, 15), (platform::Colours{0, 7}));
  EXPECT_EQ(harness.terminal.row_trimmed(25).substr(14), "FILE IN USE ( 53  14 ) TYPE (R)ETRY OR (E)ND");
}

TEST_F(RecoveryFixture, PrinterErrorsSayCheckPrinter) {
  for (ErrorCode code : {ErrorCode::printer_timeout, ErrorCode::printer_fault, ErrorCode::printer_no_paper}) {
    harness.terminal.push_answers({"R"});
    harness.recovery.run(Location::print_new_york, failing(1, code));
    EXPECT_EQ(harness.terminal.reads().back().row_text.substr(14, 41), "CHECK PRINTER. TYPE (R)ETRY OR (E)ND     ");
  }
}

TEST_F(RecoveryFixture, LowerCaseIsNotAnAnswerAndTheCursorStillComesBack) {
  harness.terminal.push_answers({"r", "e", "X", "R"});
  const platform::Position before = harness.screen.cursor();
  harness.recovery.run(Location::read_second_record, failing(1, ErrorCode::device_io));
  EXPECT_EQ(harness.terminal.reads().size(), 4u);
  EXPECT_EQ(harness.terminal.beeps(), 4);
  EXPECT_EQ(harness.screen.cursor(), before);
  EXPECT_EQ(calls, 2);
}

TEST_F(RecoveryFixture, RetriedUntilItWorks) {
  harness.terminal.push_answers({"R", "R", "R"});
  EXPECT_EQ(harness.recovery.run(Location::read_tenant_record, failing(3, ErrorCode::device_io)), 42);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(harness.recovery.reports(), 3);
}

TEST_F(RecoveryFixture, EndAbandonsTheRun) {
  harness.terminal.push_answers({"E"});
  EXPECT_THROW(harness.recovery.run(Location::read_tenant_record, failing(5, ErrorCode::device_io)), RunAbandoned);
  EXPECT_EQ(calls, 1);
}

TEST_F(RecoveryFixture, InjectedFaultFailsTheChosenOccurrenceOnce) {
  files.put_file("office/A-APT.1", std::vector<std::uint8_t>(256 * 12));
  FaultFileSystem faults(files);
  faults.fail(testing::FileOperation::read, "A-APT.1", ErrorCode::disk_full, 2);
  const auto file = faults.open("office/A-APT.1", 256, platform::OpenMode::shared_read);
  harness.terminal.push_answers({"R"});
  std::vector<std::uint8_t> record(256);
  for (int i = 0; i < 3; ++i) {
    harness.recovery.run(Location::read_tenant_record, [&] {
      file->read(10 + i, record);
      ++calls;  // each read that got through
    });
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(harness.recovery.reports(), 1);
  EXPECT_NE(harness.terminal.transcript().find("FILE IN USE ( 61  14 )"), std::string::npos);
}

TEST_F(RecoveryFixture, PrinterThatFailsThenWorksGetsTheWholePage) {
  harness.printer.text("LINE ONE");
  harness.printer.end_line();
  harness.printer.text("LINE TWO");
  harness.printer.form_feed();
  harness.device.fail_next(2, ErrorCode::printer_timeout);
  harness.terminal.push_answers({"R", "R"});
  harness.printer.send(Location::print_regular_letter);
  EXPECT_EQ(harness.device.bytes(), "LINE ONE\r\nLINE TWO\f");
  EXPECT_EQ(harness.device.writes(), 3);
  EXPECT_EQ(harness.printer.form_feeds(), 1u);
}

// On a real screen, what row 25 showed before the failure (the letter editor's prompt there,
// or a wrong answer to an earlier showing of the error line) does not run on after the
// message, where the operator types the answer.
TEST_F(RecoveryFixture, NothingOfTheRowRunsOnAfterTheMessageOnARealScreen) {
  harness.terminal.set_interactive(true);
  harness.screen.move_to({25, 5});
  harness.screen.show("LN# TO CHANGE ( 1 - 24 ), (P)AGE CHANGE, (K)ILL, (E)ND: 12345678901234");
  harness.terminal.push_answers({"WRONG ANSWER", "R"});
  harness.recovery.run(Location::read_letter_editor, failing(1, ErrorCode::device_io));
  ASSERT_EQ(harness.terminal.reads().size(), 2u);
  for (const auto& read : harness.terminal.reads()) {
    EXPECT_EQ(read.row_text.substr(14), "FILE IN USE ( 57  23 ) TYPE (R)ETRY OR (E)ND" + std::string(22, ' '));
  }
}

// On a real screen row 24 shows the failure's own words while the error line is up, the
// rest of row 25 is blank (no progress text before the message), and after the answer both
// rows show again what they showed, whichever the answer.
TEST_F(RecoveryFixture, RowTwentyFourSaysWhyAndBothRowsComeBackOnARealScreen) {
  harness.terminal.set_interactive(true);
  harness.screen.move_to({24, 1});
  harness.screen.show("ALIGNMENT OK (Y-N):N");
  harness.screen.move_to({25, 1});
  harness.screen.show("BUILDING 1 OF 6   LETTERS 3");
  harness.screen.move_to({24, 21});
  const auto row_24 = harness.terminal.save_row(24);
  const auto row_25 = harness.terminal.save_row(25);
  const auto failing_with = [](const char* words) {
    return [words, failures = 1]() mutable {
      if (failures-- > 0) throw OperationError(ErrorCode::printer_fault, words);
    };
  };
  struct Case {
    const char* answer;
    const char* words;
    int column;  // where the words start on row 24
  };
  const std::string long_words(100, 'x');
  for (const Case& c : {Case{"R", "out/LPT1.PRN: no such folder", 15}, Case{"E", "held by another program", 15},
                        Case{"R", "/a/long/office/folder/name/of/the/printer/file/LPT1.PRN: the disk is full now", 3},
                        Case{"E", long_words.c_str(), 1}}) {
    const std::size_t reads = harness.terminal.reads().size();
    harness.screen.move_to({24, 21});
    harness.terminal.before_read([&](const testing::LineRead&) {
      const std::string words = c.words;
      const std::string shown = words.size() > 79 ? "..." + words.substr(words.size() - 76) : words;
      EXPECT_EQ(harness.terminal.row_trimmed(24), std::string(static_cast<std::size_t>(c.column - 1), ' ') + shown)
          << c.words;
      EXPECT_EQ(harness.terminal.colours_at(24, c.column), (platform::Colours{0, 7}));
      EXPECT_EQ(harness.terminal.row_trimmed(25), std::string(14, ' ') + "CHECK PRINTER. TYPE (R)ETRY OR (E)ND");
    });
    harness.terminal.push_answers({c.answer});
    if (std::string(c.answer) == "E") {
      EXPECT_THROW(harness.recovery.run(Location::print_alignment, failing_with(c.words)), RunAbandoned);
      ASSERT_TRUE(harness.recovery.abandoned().has_value());
      EXPECT_EQ(harness.recovery.abandoned()->words, c.words);
      EXPECT_EQ(harness.recovery.abandoned()->location, Location::print_alignment);
    } else {
      harness.recovery.run(Location::print_alignment, failing_with(c.words));
      EXPECT_EQ(harness.screen.cursor(), (platform::Position{24, 21}));
    }
    EXPECT_EQ(harness.terminal.reads().size(), reads + 1);
    EXPECT_EQ(harness.terminal.save_row(24), row_24) << c.words;
    EXPECT_EQ(harness.terminal.save_row(25), row_25) << c.words;
  }
  EXPECT_TRUE(harness.terminal.diagnostics().empty());
}

// Without a real screen the words go to the diagnostics (standard error of the scripted
// program), once for each failure however often the line is shown, and the screen's text is
// what it always was.
TEST_F(RecoveryFixture, WithoutARealScreenTheWordsGoToTheDiagnosticsOnce) {
  harness.terminal.push_answers({"X", "R"});
  harness.recovery.run(Location::open_building_table, [failures = 1]() mutable {
    if (failures-- > 0) throw OperationError(ErrorCode::file_not_found, "office/A-APT.TAB: no such file");
  });
  EXPECT_EQ(harness.terminal.diagnostics(), std::vector<std::string>{"office/A-APT.TAB: no such file"});
  EXPECT_EQ(harness.terminal.transcript(),
            "SOME PROMPT:FILE IN USE ( 53  1 ) TYPE (R)ETRY OR (E)NDX\n"
            "FILE IN USE ( 53  1 ) TYPE (R)ETRY OR (E)NDR\n" +
                std::string(60, ' '));
  EXPECT_EQ(harness.terminal.row_trimmed(24), "");
}

}  // namespace
}  // namespace renewals::ask
