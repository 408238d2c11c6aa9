// The top-margin dialogue of a mode-1 laser run and its test page, byte for byte.
#include "printer/top_margin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "printer/pcl.h"
#include "printer/printer.h"
#include "printer/printer_rig.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::printer {
namespace {

/// n blanks.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
/// ESC followed by body: the bytes of one PCL sequence.
std::string esc(std::string_view body) { return "\x1b" + std::string(body); }

/// The laser page set-up with the copies command body, as the printer must receive it.
std::string page_setup(const std::string& copies) {
  return esc("E") + esc(copies) + esc("&l6D") + esc("&l66P") + esc("&l66F") + esc("&l0L") + esc("&l1E") + "\r\n";
}

/// The pitch-10 font and the positions of the top left corner at top margin margin.
std::string font_and_corner(const std::string& margin4) {
  return esc("(11U") + esc("(s0p10h12v0s3b3T") + esc("*p" + margin4 + "Y") + esc("*p0001X");
}

/// The test page at the given top margin (in its 4-digit form), written out from the layout:
/// after the corner a line end; 69 blanks and the date mask at column 70; 15 empty lines;
/// "X" at column 2, the amount masks at columns 9 and 71; a line end and the form feed.
std::string test_page(const std::string& margin4) {
  std::string page = page_setup("&l1X") + font_and_corner(margin4) + "\r\n";
  page += blanks(69) + "--XX/XX/XX\r\n";
  for (int i = 0; i < 15; ++i) page += "\r\n";
  page += " X" + blanks(6) + "XX,XXX.XX" + blanks(71 - 18) + "XX,XXX.XX\r\n";
  page += "\f";
  return page;
}

struct TopMarginTest : ::testing::Test, PrinterRig {
  std::string copies_cmd;     // COPIES-CMD
  std::string copies_chosen;  // COPIES-CHOSEN
  LaserState laser;

  void SetUp() override {
    copies_cmd = "&l1X";
    copies_chosen = "&l1X";
  }

  bool dialogue(const std::vector<std::string>& typed) {
    for (const auto& t : typed) terminal.push_answer(t);
    const bool go_on = top_margin_dialogue(answers, out, copies_chosen, copies_cmd, laser);
    out.send(ask::Location::print_laser_setup);
    return go_on;
  }
};

TEST_F(TopMarginTest, TheTestPageIsTheLayoutByteForByte) {
  print_test_page(out, laser);
  laser.top_margin = 470;
  device.clear();
  print_test_page(out, laser);
  EXPECT_EQ(device.bytes(), test_page("0470"));
  EXPECT_EQ(laser.pos_y, 470);
  EXPECT_EQ(laser.pos_x, 1);
}

TEST_F(TopMarginTest, TheTestPageAlwaysCarriesOneCopyAndTheRunItsChosenCopies) {
  copies_chosen = "&l3X";
  ASSERT_TRUE(dialogue({"470", "Y", "470", "N"}));
  EXPECT_EQ(device.bytes(), test_page("0470") + page_setup("&l3X") + font_and_corner("0470"));
  EXPECT_EQ(copies_cmd, "&l3X");
  EXPECT_EQ(laser.top_margin, 470);
}

TEST_F(TopMarginTest, TheTestPageHasOneCopyEvenWhenTheCopiesCommandWasLeftAtThree) {
  // A run that chose 3 copies leaves COPIES-CMD at "&l3X"; the next run's test page still
  // prints once.
  copies_cmd = "&l3X";
  copies_chosen = "&l2X";
  ASSERT_TRUE(dialogue({"300", "Y", "300", "N"}));
  EXPECT_EQ(device.bytes(), test_page("0300") + page_setup("&l2X") + font_and_corner("0300"));
}

TEST_F(TopMarginTest, TwoTestPatternsPrintTwoPagesEachWithAFullSetup) {
  ASSERT_TRUE(dialogue({"200", "Y", "250", "Y", "250", "N"}));
  EXPECT_EQ(device.bytes(), test_page("0200") + test_page("0250") + page_setup("&l1X") + font_and_corner("0250"));
}

TEST_F(TopMarginTest, MarginsBelowTenAreAskedAgainAndTenIsAccepted) {
  ASSERT_TRUE(dialogue({"9", "9.4", "X", "10", "N"}));
  EXPECT_EQ(laser.top_margin, 10);
  EXPECT_EQ(device.bytes(), page_setup("&l1X") + font_and_corner("0010"));
  const std::string prompt = "\nTOP MARGIN DECIPOINTS (XXX, E=END):";
  EXPECT_EQ(terminal.transcript(),
            prompt + "9\n" + prompt + "9.4\n" + prompt + "X\n" + prompt + "10\n" + "TEST PATTERN (Y-N):N\n");
}

TEST_F(TopMarginTest, AMarginIsRoundedToTheNearestInteger) {
  ASSERT_TRUE(dialogue({" 470.6 ", "N"}));
  EXPECT_EQ(laser.top_margin, 471);
  EXPECT_EQ(device.bytes(), page_setup("&l1X") + font_and_corner("0471"));
}

TEST_F(TopMarginTest, AMarginBeyondTheFourDigitCommandIsAskedAgain) {
  ASSERT_TRUE(dialogue({"10000", "99999", "9999", "N"}));
  EXPECT_EQ(laser.top_margin, 9999);
  EXPECT_EQ(device.bytes(), page_setup("&l1X") + font_and_corner("9999"));
}

TEST_F(TopMarginTest, EEndsTheRunWithoutPrinting) {
  EXPECT_FALSE(dialogue({"E"}));
  EXPECT_EQ(device.bytes(), "");
  // A lower-case e is a margin of 0: asked again.
  EXPECT_FALSE(dialogue({"e", "E"}));
  EXPECT_EQ(device.bytes(), "");
  // "E" after a test page ends the run too; only the test page was printed.
  EXPECT_FALSE(dialogue({"100", "Y", "E"}));
  EXPECT_EQ(device.bytes(), test_page("0100"));
}

TEST_F(TopMarginTest, OnlyCapitalYOrNAnswerTheTestPatternQuestion) {
  ASSERT_TRUE(dialogue({"100", "y", "n", "YES", "N"}));
  EXPECT_EQ(device.bytes(), page_setup("&l1X") + font_and_corner("0100"));
  EXPECT_EQ(terminal.transcript(),
            "\nTOP MARGIN DECIPOINTS (XXX, E=END):100\nTEST PATTERN (Y-N):y\n"
            "TEST PATTERN (Y-N):n\nTEST PATTERN (Y-N):YES\nTEST PATTERN (Y-N):N\n");
}

TEST_F(TopMarginTest, APrinterFailureDuringTheTestPageIsRetriedAndThePageComesOutOnce) {
  device.fail_next(1, ErrorCode::printer_timeout);
  ASSERT_TRUE(dialogue({"470", "Y", "R", "470", "N"}));
  EXPECT_EQ(device.bytes(), test_page("0470") + page_setup("&l1X") + font_and_corner("0470"));
  EXPECT_NE(terminal.transcript().find("CHECK PRINTER."), std::string::npos);
}

}  // namespace
}  // namespace renewals::printer
