#include "preview/pcl_interpreter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "streams.h"

namespace renewals::preview {
namespace {

using streams::laser_form_setup;
using streams::laser_letter_setup;
using streams::laser_page_setup;
using streams::pitch10_font;
using streams::reset;

// Expected positions are worked out by hand from PCL units: one unit is 1/300 inch, so
// 0.24 point. The logical page starts 75 units in from the paper's left edge, the default top
// margin is 150 units and 6 lines per inch make 50 units per line.
constexpr double unit = 72.0 / 300.0;

struct Found {
  const TextRun* run = nullptr;
  double x = 0;  // left edge of the text's first cell
};

Found find(const Page& page, const std::string& text) {
  for (const TextRun& run : page.runs) {
    const auto at = run.text.find(text);
    if (at != std::string::npos) return Found{&run, run.x + static_cast<double>(at) * run.advance};
  }
  return {};
}

struct Placement {
  const char* what;
  std::string stream;  // ends with the text "W"
  double x_units;      // from the paper's left edge
  double baseline_units;
};

class LaserPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(LaserPlacement, TextLandsAtTheCursorWithTheCursorAsItsBaseline) {
  const Placement& p = GetParam();
  const Interpretation out = interpret_pcl(p.stream);
  ASSERT_EQ(out.pages.size(), 1u) << p.what;
  const Found w = find(out.pages[0], "W");
  ASSERT_NE(w.run, nullptr) << p.what;
  EXPECT_NEAR(w.x, p.x_units * unit, 1e-9) << p.what;
  EXPECT_NEAR(w.run->baseline, p.baseline_units * unit, 1e-9) << p.what;
  EXPECT_EQ(out.problem_count(), 0u) << p.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Positions, LaserPlacement, ::testing::Values(
    // First line: top margin 150 + 0.75 x 50; left edge of the logical page.
    Placement{"after reset", reset() + "W", 75, 187.5},
    // The New York State sheet's date: 470 below the top margin, 1700 right of the logical
    // page's left edge.
    Placement{"vertical 470, horizontal 1700", reset() + "\x1b*p0470Y\x1b*p1700XW", 75 + 1700, 150 + 470},
    Placement{"same with top margin 0", reset() + "\x1b&l0E\x1b*p0470Y\x1b*p1700XW", 75 + 1700, 470},
    // Mode 1's top margin of one line (50) and TOP-MARGIN 100, then POS-X 1.
    Placement{"top margin 1 line", reset() + "\x1b&l1E\x1b*p0100Y\x1b*p0001XW", 75 + 1, 50 + 100},
    Placement{"line feed adds a line", reset() + "A\r\nW", 75, 237.5},
    Placement{"left margin column 10 at 10 pitch", reset() + "\x1b&a10L\rW", 75 + 300, 187.5},
    Placement{"13.5 pitch: 22 units a character", reset() + "\x1b(s13.5HAW", 75 + 22, 187.5},
    Placement{"9 pitch: 33 units a character", reset() + "\x1b(s9HAW", 75 + 33, 187.5},
    Placement{"8 lines per inch", reset() + "\x1b&l8D\nW", 75, 187.5 + 37.5},
    Placement{"relative moves", reset() + "\x1b*p1000X\x1b*p+30X\x1b*p-20YW", 75 + 1030, 167.5},
    Placement{"held at the page's bottom and right", reset() + "\x1b*p9999Y\x1b*p3000X\x1b*p-30XW", 75 + 2370, 3300},
    Placement{"cursor can sit above the top margin", reset() + "\x1b*p-300YW", 75, 0}),
    [](const ::testing::TestParamInfo<Placement>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });
// clang-format on

TEST(LaserPrinter, TestPageOfTheTopMarginDialogue) {
  // Page set-up (top margin 1 line = 50), pitch-10 font, TOP-MARGIN 100 and POS-X 1, a line
  // end, then "--XX/XX/XX" at column 70: the two position commands counted 14 columns, so
  // the line model ended the line and sent 69 blanks.
  const std::string stream = laser_page_setup("&l1X") + pitch10_font() + "\x1b*p0100Y\x1b*p0001X" + "\r\n" +
                             std::string(69, ' ') + "--XX/XX/XX\r\n" + "\f";
  const Interpretation out = interpret_pcl(stream);
  ASSERT_EQ(out.pages.size(), 1u);
  const Found date = find(out.pages[0], "--XX/XX/XX");
  ASSERT_NE(date.run, nullptr);
  EXPECT_NEAR(date.x, (75 + 69 * 30) * unit, 1e-9);               // 514.8 points
  EXPECT_NEAR(date.run->baseline, (50 + 100 + 50) * unit, 1e-9);  // 48 points
  EXPECT_EQ(date.run->font.face, Face::courier);
  EXPECT_TRUE(date.run->font.bold);
  EXPECT_DOUBLE_EQ(date.run->font.size, 12);
  EXPECT_EQ(out.problem_count(), 0u);
}

TEST(LaserPrinter, NewYorkStateSheetStart) {
  const std::string stream =
      laser_form_setup() + "\x1b*p0470Y\x1b*p1700X" + "12/01/26\r\n" + std::string(9, ' ') + "JOHN SMITH\r\n";
  const Interpretation out = interpret_pcl(stream);
  ASSERT_EQ(out.pages.size(), 1u);
  const Found date = find(out.pages[0], "12/01/26");
  ASSERT_NE(date.run, nullptr);
  EXPECT_NEAR(date.x, 426.0, 1e-9);              // (75 + 1700) x 0.24
  EXPECT_NEAR(date.run->baseline, 148.8, 1e-9);  // (150 + 470) x 0.24
  EXPECT_DOUBLE_EQ(date.run->font.size, 9);
  const Found name = find(out.pages[0], "JOHN SMITH");
  ASSERT_NE(name.run, nullptr);
  EXPECT_NEAR(name.x, (75 + 9 * 30) * unit, 1e-9);  // printed column 10
  EXPECT_NEAR(name.run->baseline, (620 + 50) * unit, 1e-9);
}

TEST(LaserPrinter, RenewalLeaseFormTitleAndBodyFonts) {
  const std::string stream = laser_letter_setup() + "\r\n" + "\x1b(10U\x1b(s0p9.00h12.00v0s3b4T" +
                             "RENEWAL LEASE FORM\r\n" + "\x1b(10U\x1b(s0p13.50h10.5v0s3b3T\r\n" + "12/01/26\r\n\f";
  const Interpretation out = interpret_pcl(stream);
  ASSERT_EQ(out.pages.size(), 1u);
  // Left margin at column 10 of the 10-pitch font in force after the reset: 300 units.
  const Found title = find(out.pages[0], "RENEWAL LEASE FORM");
  ASSERT_NE(title.run, nullptr);
  EXPECT_NEAR(title.x, 375 * unit, 1e-9);
  EXPECT_NEAR(title.run->baseline, 237.5 * unit, 1e-9);
  EXPECT_NEAR(title.run->advance, 33 * unit, 1e-9);  // 300 / 9, rounded to a unit
  EXPECT_EQ(title.run->font.face, Face::helvetica);
  EXPECT_TRUE(title.run->font.bold);
  EXPECT_DOUBLE_EQ(title.run->font.size, 12);

  const Found date = find(out.pages[0], "12/01/26");
  ASSERT_NE(date.run, nullptr);
  EXPECT_NEAR(date.x, 375 * unit, 1e-9);
  EXPECT_NEAR(date.run->baseline, 337.5 * unit, 1e-9);
  EXPECT_NEAR(date.run->advance, 22 * unit, 1e-9);  // 300 / 13.5, rounded to a unit
  EXPECT_EQ(date.run->font.face, Face::courier);
  EXPECT_DOUBLE_EQ(date.run->font.size, 10.5);
  EXPECT_FALSE(date.run->font.italic);
}

TEST(LaserPrinter, CopiesAreTheCountInForceWhenThePageIsEjected) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<int> copies;
  };
  const Case cases[] = {
      {"three copies", reset() + "\x1b&l3XPAGE\f", {3}},
      {"for every page after it", reset() + "\x1b&l3XONE\fTWO\f", {3, 3}},
      {"reset brings back one", reset() + "\x1b&l3XONE\f" + reset() + "TWO\f", {3, 1}},
      {"sent after the text of the page", reset() + "ONE\x1b&l2X\f", {2}},
      {"mode 1: test page once, letters three times",
       laser_page_setup("&l1X") + "TEST\f" + laser_page_setup("&l3X") + "LETTER\f\x1b*p0100Y\x1b*p0001X" + "LETTER\f" +
           reset(),
       {1, 3, 3}},
  };
  for (const Case& c : cases) {
    const Interpretation out = interpret_pcl(c.stream);
    std::vector<int> copies;
    std::size_t sheets = 0;
    for (const Page& page : out.pages) {
      copies.push_back(page.copies);
      sheets += static_cast<std::size_t>(page.copies);
    }
    EXPECT_EQ(copies, c.copies) << c.what;
    EXPECT_EQ(out.sheet_count(), sheets) << c.what;
  }
  EXPECT_EQ(interpret_pcl(reset() + "\x1b&l3XPAGE\f").sheet_count(), 3u);
}

TEST(LaserPrinter, UnderlineSpans) {
  struct Span {
    double x0, x1, baseline;  // units: from the paper's left edge, baseline from the top
  };
  struct Case {
    const char* what;
    std::string stream;
    std::vector<Span> spans;
  };
  const Case cases[] = {
      {"between on and off", reset() + "AB\x1b&d0DCDE\x1b&d@F", {{75 + 60, 75 + 150, 187.5}}},
      {"the line end breaks it into one span a line",
       reset() + "\x1b&d0DAB\r\nCD\x1b&d@",
       {{75, 135, 187.5}, {75, 135, 237.5}}},
      {"a move to the right is underlined", reset() + "\x1b&d0DA\x1b*p+60XB\x1b&d@", {{75, 75 + 120, 187.5}}},
      {"a move to the left breaks it", reset() + "\x1b&d0DABC\x1b*p0XD\x1b&d@", {{75, 165, 187.5}, {75, 105, 187.5}}},
      {"floating underline too", reset() + "\x1b&d3DAB\x1b&d@", {{75, 135, 187.5}}},
      {"off without on", reset() + "\x1b&d@AB", {}},
      {"still on at the form feed", reset() + "\x1b&d0DAB\f", {{75, 135, 187.5}}},
  };
  for (const Case& c : cases) {
    const Interpretation out = interpret_pcl(c.stream);
    ASSERT_EQ(out.pages.size(), 1u) << c.what;
    const auto& lines = out.pages[0].underlines;
    ASSERT_EQ(lines.size(), c.spans.size()) << c.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].x0, c.spans[i].x0 * unit, 1e-9) << c.what << " span " << i;
      EXPECT_NEAR(lines[i].x1, c.spans[i].x1 * unit, 1e-9) << c.what << " span " << i;
      // 5 units below the baseline, 3 thick: the centre line 6.5 below.
      EXPECT_NEAR(lines[i].y, (c.spans[i].baseline + 6.5) * unit, 1e-9) << c.what << " span " << i;
      EXPECT_NEAR(lines[i].thickness, 3 * unit, 1e-9) << c.what;
    }
  }
  // Underline switched on and off with nothing between marks no page.
  EXPECT_TRUE(interpret_pcl(reset() + "\x1b&d0D\x1b&d@").pages.empty());
}

TEST(LaserPrinter, WhichPagesComeOut) {
  struct Case {
    const char* what;
    std::string stream;
    std::size_t pages;
  };
  const std::string lf59(59, '\n');
  const Case cases[] = {
      {"nothing", "", 0},
      {"reset only", reset() + reset(), 0},
      {"the last page needs no form feed", reset() + "A", 1},
      {"a form feed ejects even a blank page", reset() + "A\f\f", 2},
      {"reset ejects a marked page", reset() + "A" + reset() + "B", 2},
      {"positioning for the next page prints nothing", reset() + "A\f\x1b*p0100Y\x1b*p0001X" + reset(), 1},
      {"blanks mark nothing", reset() + "   \f", 1},
      {"page length ejects a marked page", reset() + "A\x1b&l66PB", 2},
      // Perforation skip on: the text area is 60 lines (11 in less two 1/2 in margins); the
      // 60th line feed from the first line goes past it.
      {"59 line feeds stay on the page", reset() + "A" + lf59 + "B", 1},
      {"the 60th goes to the next page", reset() + "A" + lf59 + "\nB", 2},
      // Perforation skip off: down to the bottom of the page, 62 lines below the first.
      {"62 line feeds without perforation skip", reset() + "\x1b&l0LA" + std::string(62, '\n') + "B", 1},
      {"63 line feeds without perforation skip", reset() + "\x1b&l0LA" + std::string(63, '\n') + "B", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interpret_pcl(c.stream).pages.size(), c.pages) << c.what;
  }
}

TEST(LaserPrinter, WhereTheNextPageStarts) {
  // After a form feed: the first line below the top margin, same column.
  const Interpretation ff = interpret_pcl(reset() + "AB\fC");
  ASSERT_EQ(ff.pages.size(), 2u);
  EXPECT_NEAR(find(ff.pages[1], "C").x, (75 + 60) * unit, 1e-9);
  EXPECT_NEAR(find(ff.pages[1], "C").run->baseline, 187.5 * unit, 1e-9);
  // After running off the bottom without perforation skip: 3/4 of a line below the top of
  // the page.
  const Interpretation off = interpret_pcl(reset() + "\x1b&l0LA" + std::string(63, '\n') + "B");
  ASSERT_EQ(off.pages.size(), 2u);
  EXPECT_NEAR(find(off.pages[1], "B").run->baseline, 37.5 * unit, 1e-9);
  EXPECT_NEAR(find(off.pages[0], "A").run->baseline, 187.5 * unit, 1e-9);
}

TEST(LaserPrinter, UnknownAndMalformedSequencesAreReportedWithTheirOffset) {
  // Offsets: ESC E 0-1, "A" 2, ESC &k2G 3-7, "B" 8, the font command 9-25, ESC )s3T 26-30.
  const Interpretation out =
      interpret_pcl(reset() + "A\x1b&k2GB\x1b(s0p10h12v0s3b3T\x1b)s3TC\x1b*p04\rD\tE\x1b(8UF\x1b");
  std::vector<std::pair<std::size_t, std::string>> problems;
  for (const Diagnostic& d : out.diagnostics) {
    if (d.severity == Severity::problem) problems.emplace_back(d.offset, d.message);
  }
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems[0], std::make_pair(std::size_t{3}, std::string("unknown PCL sequence ESC &k2G")));
  EXPECT_EQ(problems[1], std::make_pair(std::size_t{26}, std::string("unknown PCL sequence ESC )s3T")));
  EXPECT_EQ(problems[2].first, 32u);  // ESC *p04 broken by CR
  EXPECT_NE(problems[2].second.find("malformed PCL sequence ESC *p04"), std::string::npos);
  EXPECT_EQ(problems[3].first, 39u);  // the tab
  EXPECT_NE(problems[3].second.find("control character 9"), std::string::npos);
  EXPECT_EQ(problems[4].first, 41u);
  EXPECT_NE(problems[4].second.find("ESC (8U"), std::string::npos);
  EXPECT_EQ(problems[5].first, 46u);  // ESC at the end
  // Everything else still prints, C in the bold of the font command; the CR took D back to
  // the left margin.
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_NE(find(out.pages[0], "AB").run, nullptr);
  ASSERT_NE(find(out.pages[0], "C").run, nullptr);
  EXPECT_TRUE(find(out.pages[0], "C").run->font.bold);
  EXPECT_NEAR(find(out.pages[0], "C").x, (75 + 60) * unit, 1e-9);
  EXPECT_NEAR(find(out.pages[0], "DEF").x, 75 * unit, 1e-9);
}

TEST(LaserPrinter, SettingsThePrinterIgnoresAreNotedNotProblems) {
  struct Case {
    const char* what;
    std::string stream;
    std::size_t notes;
  };
  const Case cases[] = {
      {"text length 66 below a 1/2 inch top margin", reset() + "\x1b&l66F", 1},
      {"text length 60 fits", reset() + "\x1b&l60F", 0},
      {"line spacing 5", reset() + "\x1b&l5D", 1},
      {"page length of 14 inches", reset() + "\x1b&l84P", 1},
      {"typeface 5", reset() + "\x1b(s5T", 1},
      {"proportional spacing", reset() + "\x1b(s1P", 1},
      {"every sequence of the set-ups", laser_page_setup("&l3X") + pitch10_font() + laser_letter_setup(), 2},
  };
  for (const Case& c : cases) {
    const Interpretation out = interpret_pcl(c.stream);
    EXPECT_EQ(out.problem_count(), 0u) << c.what;
    EXPECT_EQ(out.diagnostics.size(), c.notes) << c.what;
  }
}

TEST(LaserPrinter, IgnoredTextLengthKeepsTheDefault) {
  // The letter set-up's text length of 66 lines does not fit below the 1/2 inch top margin,
  // so the text area stays 60 lines; with perforation skip on the 60th line feed turns the
  // page.
  const Interpretation out = interpret_pcl(reset() + "\x1b&l66FA" + std::string(60, '\n') + "B");
  EXPECT_EQ(out.pages.size(), 2u);
}

TEST(LaserPrinter, CharactersPastTheRightMarginAreNotPrinted) {
  // Right margin at the right edge of column 9: 300 units; ten characters of 30 fit.
  const Interpretation out = interpret_pcl(reset() + "\x1b&a9MABCDEFGHIJKL\r\nM");
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].runs[0].text, "ABCDEFGHIJ");
  EXPECT_NE(find(out.pages[0], "M").run, nullptr);
  EXPECT_EQ(out.problem_count(), 0u);
}

TEST(LaserPrinter, FontCharacteristics) {
  const Interpretation out = interpret_pcl(reset() +
                                           "A\x1b(s1S"
                                           "B\x1b(s0s-3b4T"
                                           "C\x1b(s3B"
                                           "D");
  ASSERT_EQ(out.pages.size(), 1u);
  const auto& runs = out.pages[0].runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FALSE(runs[0].font.italic);  // after reset: Courier, medium, upright, 12 point
  EXPECT_FALSE(runs[0].font.bold);
  EXPECT_DOUBLE_EQ(runs[0].font.size, 12);
  EXPECT_TRUE(runs[1].font.italic);
  EXPECT_EQ(runs[2].font.face, Face::helvetica);
  EXPECT_FALSE(runs[2].font.italic);
  EXPECT_FALSE(runs[2].font.bold);  // light
  EXPECT_TRUE(runs[3].font.bold);
  EXPECT_EQ(runs[3].font.face, Face::helvetica);
}

TEST(LaserPrinter, SheetLimitStopsTheRest) {
  // Pages of 999 copies up to the limit of a million sheets: 1001 of them make 999,999; the
  // 1002nd would pass it.
  static_assert(max_sheets == 1000000);
  std::string stream = reset() + "\x1b&l999X";
  for (int i = 0; i < 1003; ++i) stream += "A\f";
  const Interpretation out = interpret_pcl(stream);
  EXPECT_EQ(out.pages.size(), 1001u);
  EXPECT_EQ(out.sheet_count(), 999999u);
  EXPECT_EQ(out.problem_count(), 1u);
}

}  // namespace
}  // namespace renewals::preview
