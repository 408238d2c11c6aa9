// The questions a mode-1 run asks after the common run dialogue: the percentages, the
// minimum-rent override and the confirmation, then the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "newyork/mode1.h"
#include "newyork/options.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

struct QuestionsFixture : ::testing::Test {
  testing::MemoryFileSystem files;
  testing::RunHarness harness{"office/", files};

  /// How many times prompt was shown.
  int shown(const std::string& prompt) const {
    // Searches everything shown since the test began. Part of a prompt counts too, so "YEAR
    // $-AMOUNT OVER-RIDE:" finds both the one-year and the two-year question.
    const std::string text = harness.terminal.transcript();
    int count = 0;
    for (auto at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1)) ++count;
    return count;
  }
};

/// The percentages and the confirmation, with the override of mode 1 or without it (modes 2
/// and 6), the renewal options of the mode replaced by a count.
struct PercentagesFixture : QuestionsFixture {
  // Goes up once for each pass through the questions, so it tells how often the dialogue started
  // over.
  int options_asked = 0;

  void ask(std::initializer_list<std::string_view> answers, bool with_override) {
    harness.terminal.push_answers(answers);
    percentages_and_confirmation(harness.answers, harness.run, [&] {
      if (with_override) minimum_rent_override(harness.answers, harness.run);
      ++options_asked;
    });
    // Answers left over would mean that fewer questions were asked than the test expects.
    EXPECT_EQ(harness.terminal.answers_left(), 0);
  }
};

TEST_F(PercentagesFixture, OverrideRangeAndAmounts) {
  // Set first, so that the check for false below proves that the override cleared it.
  harness.run.min_amt_flag = true;
  // 299 and 1701 are refused and 300 is accepted, which is why the override question appears three
  // times. The next two answers are the dollar amounts for one and two years.
  ask({"3", "4.5", "299", "1701", "300", "25", "30.5", "Y"}, true);
  EXPECT_FLOAT_EQ(harness.run.pct_1yr, 3.0f);
  EXPECT_FLOAT_EQ(harness.run.pct_2yr, 4.5f);
  EXPECT_FLOAT_EQ(harness.run.min_rent_override, 300.0f);
  EXPECT_FLOAT_EQ(harness.run.year_override_amt(1), 25.0f);
  EXPECT_FLOAT_EQ(harness.run.year_override_amt(2), 30.5f);
  EXPECT_FALSE(harness.run.min_amt_flag);  // MIN-AMT-FLAG "N"
  EXPECT_EQ(shown("OVER-RIDE $-AMT ON MINIMUM RENT OF (0=NONE OR XXX):"), 3);
  EXPECT_EQ(shown(" 1 YEAR $-AMOUNT OVER-RIDE:"), 1);
  EXPECT_EQ(shown(" 2 YEAR $-AMOUNT OVER-RIDE:"), 1);
  EXPECT_EQ(options_asked, 1);
}

TEST_F(PercentagesFixture, NoAtTheConfirmationAsksEverythingAgain) {
  // In the first pass the override is 0, so no dollar amounts are asked; the small "y" is refused
  // and "N" starts again from the percentages. The second pass accepts 1700, the upper limit. The
  // confirmation is therefore shown three times and the dollar questions twice in all.
  ask({"3", "0", "0", "y", "N", "4", "5", "1700", "10", "20", "Y"}, true);
  EXPECT_FLOAT_EQ(harness.run.pct_1yr, 4.0f);
  EXPECT_FLOAT_EQ(harness.run.min_rent_override, 1700.0f);
  EXPECT_EQ(options_asked, 2);
  EXPECT_EQ(shown("IS ABOVE CORRECT (Y-N):"), 3);
  EXPECT_EQ(shown("YEAR $-AMOUNT OVER-RIDE:"), 2);
}

TEST_F(PercentagesFixture, WithoutTheOverrideNoneIsAsked) {
  ask({"2", "3", "Y"}, false);
  EXPECT_EQ(shown("OVER-RIDE"), 0);
  EXPECT_FLOAT_EQ(harness.run.pct_2yr, 3.0f);
}

/// Mode 1's printer questions; the laser printer's top-margin dialogue is ended at once.
struct PrinterChoiceFixture : QuestionsFixture {
  printer::LaserState laser;
  // False means that the run was ended at the top margin, true that the printer is ready.
  bool printer_questions(std::initializer_list<std::string_view> answers) {
    harness.run.letter_date = "11/15/26";
    harness.terminal.push_answers(answers);
    return mode1_printer(harness.answers, harness.printer, harness.run, laser);
  }
};

TEST_F(PrinterChoiceFixture, CopiesCommand) {
  struct Case {
    std::vector<std::string> copies_answers;
    const char* chosen;
  };
  int runs = 0;
  for (const Case& c :
       {Case{{"1"}, "&l1X"}, Case{{"2"}, "&l2X"}, Case{{"4", "0", "3"}, "&l3X"}, Case{{"+3", "2.5"}, "&l2X"}}) {
    // Answers are used in the order they are pushed: "X" is refused and "L" chooses the laser
    // printer, then come the copies and last the "E". This is why the printer question is shown
    // twice in each run.
    harness.terminal.push_answers({"X", "L"});
    for (const auto& a : c.copies_answers) harness.terminal.push_answer(a);
    EXPECT_FALSE(printer_questions({"E"}));  // "E" at the top margin ends the run
    ++runs;
    EXPECT_EQ(harness.run.printer, run::PrinterChoice::laser);
    EXPECT_EQ(harness.run.copies_cmd, "&l1X");
    // The last answer of each case is the one accepted: 4, 0 and "+3" are refused, and "2.5"
    // counts as 2. The choice is stored here, while copies_cmd stays at one copy.
    EXPECT_EQ(harness.run.copies_chosen, c.chosen) << c.copies_answers.back();
  }
  // The transcript keeps growing over the cases, so the counts are compared with the number of
  // runs.
  EXPECT_EQ(shown("TOP MARGIN DECIPOINTS (XXX, E=END):"), runs);
  EXPECT_EQ(shown("(L)ASER OR (R)EGULAR PRINTER:"), 2 * runs);
  EXPECT_EQ(harness.device.bytes(), "");
}

TEST_F(PrinterChoiceFixture, AlignmentPatternUntilYes) {
  EXPECT_TRUE(printer_questions({"R", "N", "n", "N", "Y"}));
  EXPECT_EQ(harness.run.printer, run::PrinterChoice::regular);
  const std::string& printed = harness.device.bytes();
  std::string pattern = std::string(58, ' ') + "11/15/26\r\n";
  for (int i = 0; i < 4; ++i) pattern += "  " + std::string(37, 'X') + "\r\n";
  // One date line, four lines of X and 79 empty lines make 84, the length of the form, so the
  // paper stands at the same place after each pattern.
  for (int i = 0; i < 79; ++i) pattern += "\r\n";
  // Each of the two "N" answers prints one pattern. The small "n" only brings the question back,
  // and "Y" ends it, which gives four questions but two patterns.
  EXPECT_EQ(printed, pattern + pattern);
  EXPECT_EQ(shown("ALIGNMENT OK (Y-N):"), 4);
  EXPECT_EQ(shown("TOP MARGIN"), 0);
}

}  // namespace
}  // namespace renewals::newyork
