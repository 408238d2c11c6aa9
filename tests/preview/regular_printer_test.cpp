#include "preview/regular_printer.h"

#include <gtest/gtest.h>

#include <string>

namespace renewals::preview {
namespace {

constexpr double pt = 72.0;  // points per inch

/// The line'th line (from 1) of the text: spaces up to column, then the text.
std::string at_column(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

/// The run that holds the given text, or nullptr.
const TextRun* run_with(const Page& page, const std::string& text) {
  for (const TextRun& run : page.runs) {
    if (run.text.find(text) != std::string::npos) return &run;
  }
  return nullptr;
}

/// x of the first character of text within its run.
double x_of(const Page& page, const std::string& text) {
  const TextRun* run = run_with(page, text);
  return run == nullptr ? -1 : run->x + static_cast<double>(run->text.find(text)) * run->advance;
}

struct Placement {
  int line;
  int column;
  double x_inch;         // worked out by hand: (column - 1) / 10
  double baseline_inch;  // (line - 1) / 6 + 3/4 of a line
  int lines_per_page = 66;
};

class RegularPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(RegularPlacement, ColumnAtTenthsOfAnInchAndLineAtSixthsWithItsBaselineThreeQuartersDown) {
  const Placement p = GetParam();
  std::string stream;
  for (int line = 1; line < p.line; ++line) stream += "\r\n";
  stream += at_column(p.column, "W") + "\r\n";

  const Interpretation out = interpret_regular(stream, p.lines_per_page);
  ASSERT_EQ(out.pages.size(), 1u);
  ASSERT_EQ(out.pages[0].runs.size(), 1u);
  const TextRun& run = out.pages[0].runs[0];
  EXPECT_EQ(run.text, std::string(p.column - 1, ' ') + "W");
  EXPECT_NEAR(x_of(out.pages[0], "W"), p.x_inch * pt, 1e-9);
  EXPECT_NEAR(run.baseline, p.baseline_inch * pt, 1e-9);
  EXPECT_NEAR(run.advance, 0.1 * pt, 1e-9);
  EXPECT_EQ(run.font.face, Face::courier);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Columns, RegularPlacement,
                         ::testing::Values(Placement{1, 1, 0.0, 0.125},          // 0.75 / 6
                                           Placement{1, 59, 5.8, 0.125},         // the New York form's date
                                           Placement{26, 10, 0.9, 25.75 / 6},    // building and account
                                           Placement{66, 132, 13.1, 65.75 / 6},  // the last column of the last line
                                           Placement{68, 20, 1.9, 67.75 / 6,
                                                     84}),  // line 68 of the 84-line New York form
                         [](const ::testing::TestParamInfo<Placement>& info) {
                           return "Line" + std::to_string(info.param.line) + "Column" +
                                  std::to_string(info.param.column);
                         });
// clang-format on

TEST(RegularPrinter, SheetIsFourteenAndSevenEighthsWideAndLinesPerPageOverSixTall) {
  const Interpretation standard = interpret_regular("X\r\n", 66);
  ASSERT_EQ(standard.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(standard.pages[0].width, 14.875 * pt);
  EXPECT_DOUBLE_EQ(standard.pages[0].height, 11 * pt);
  const Interpretation form = interpret_regular("X\r\n", 84);
  EXPECT_DOUBLE_EQ(form.pages[0].height, 14 * pt);
}

TEST(RegularPrinter, FormFeedEndsTheSheetAndReturnsTheCarriage) {
  // "A" on line 1; form feed in the middle of line 2 ("BC" then FF); "D" then goes to line 1,
  // column 1 of the next sheet.
  const Interpretation out = interpret_regular("A\r\nBC\fD\r\n");
  ASSERT_EQ(out.pages.size(), 2u);
  ASSERT_NE(run_with(out.pages[1], "D"), nullptr);
  EXPECT_DOUBLE_EQ(x_of(out.pages[1], "D"), 0.0);
  EXPECT_DOUBLE_EQ(run_with(out.pages[1], "D")->baseline, 0.125 * pt);
  EXPECT_EQ(out.problem_count(), 0u);
}

TEST(RegularPrinter, SheetEndsAfterLinesPerPageLineFeeds) {
  // 84 lines of one form each starting with its number: with 84 lines per sheet two forms
  // make two sheets; with 66 the second sheet starts at form line 67.
  std::string two_forms;
  for (int form = 0; form < 2; ++form) {
    for (int line = 1; line <= 84; ++line) two_forms += "L" + std::to_string(line) + "\r\n";
  }
  const Interpretation eighty_four = interpret_regular(two_forms, 84);
  ASSERT_EQ(eighty_four.pages.size(), 2u);
  EXPECT_DOUBLE_EQ(run_with(eighty_four.pages[1], "L1")->baseline, 0.125 * pt);
  EXPECT_DOUBLE_EQ(run_with(eighty_four.pages[1], "L84")->baseline, 83.75 / 6 * pt);

  const Interpretation sixty_six = interpret_regular(two_forms, 66);
  EXPECT_EQ(interpret_regular(two_forms).pages.size(), 2u);  // the stationery of the New York form by default
  ASSERT_EQ(sixty_six.pages.size(), 3u);                     // 168 lines: 66 + 66 + 36
  EXPECT_EQ(sixty_six.pages[0].runs.back().text, "L66");
  EXPECT_EQ(sixty_six.pages[1].runs.front().text, "L67");
  EXPECT_DOUBLE_EQ(sixty_six.pages[1].runs.front().baseline, 0.125 * pt);
}

TEST(RegularPrinter, WhichSheetsAreShown) {
  struct Case {
    const char* stream;
    std::size_t sheets;
  };
  const Case cases[] = {
      {"", 0},        {"A", 1},        // the last sheet needs no form feed
      {"A\f", 1},     {"A\f\r\n", 1},  // a letter's closing form feed and line end: nothing printed after it
      {"\f\f", 2},                     // a form feed on an empty sheet still feeds a blank sheet
      {"   \r\n", 0},                  // blanks print nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interpret_regular(c.stream, 66).pages.size(), c.sheets) << "stream: " << c.stream;
  }
  std::string sixty_six_empty_lines;
  for (int i = 0; i < 66; ++i) sixty_six_empty_lines += "\r\n";
  EXPECT_EQ(interpret_regular(sixty_six_empty_lines + "A", 66).pages.size(), 2u);
}

TEST(RegularPrinter, LineFeedAloneKeepsTheColumn) {
  const Interpretation out = interpret_regular("ABC\nD");
  EXPECT_DOUBLE_EQ(x_of(out.pages[0], "D"), 0.3 * pt);
  EXPECT_DOUBLE_EQ(run_with(out.pages[0], "D")->baseline, 1.75 / 6 * pt);
}

TEST(RegularPrinter, OneHundredThirtyThirdCharacterWrapsToTheNextLine) {
  const Interpretation out = interpret_regular(std::string(132, 'A') + "BC");
  ASSERT_EQ(out.pages.size(), 1u);
  ASSERT_EQ(out.pages[0].runs.size(), 2u);
  EXPECT_EQ(out.pages[0].runs[0].text, std::string(132, 'A'));
  EXPECT_EQ(out.pages[0].runs[1].text, "BC");
  EXPECT_DOUBLE_EQ(out.pages[0].runs[1].x, 0.0);
  EXPECT_DOUBLE_EQ(out.pages[0].runs[1].baseline, 1.75 / 6 * pt);
  EXPECT_EQ(out.problem_count(), 0u);
  EXPECT_EQ(out.diagnostics.size(), 1u);  // a note
}

TEST(RegularPrinter, OtherControlBytesAreReportedWithTheirOffsetAndPrintNothing) {
  const Interpretation out = interpret_regular(
      "AB\tC\x1b"
      "E\r\n");
  ASSERT_EQ(out.problem_count(), 2u);
  EXPECT_EQ(out.diagnostics[0].offset, 2u);
  EXPECT_NE(out.diagnostics[0].message.find("control character 9"), std::string::npos);
  EXPECT_EQ(out.diagnostics[1].offset, 4u);
  EXPECT_NE(out.diagnostics[1].message.find("control character 27"), std::string::npos);
  // A line printer prints the letters of an escape sequence as text.
  ASSERT_EQ(out.pages[0].runs.size(), 1u);
  EXPECT_EQ(out.pages[0].runs[0].text, "ABCE");
}

TEST(RegularPrinter, LinesPerPageOutsideItsRangeIsHeldAndNoted) {
  const Interpretation out = interpret_regular("A\r\nB\r\n", 0);
  EXPECT_EQ(out.pages.size(), 2u);  // one line per sheet
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0].severity, Severity::note);
}

}  // namespace
}  // namespace renewals::preview
