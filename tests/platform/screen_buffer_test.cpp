/*
 * Drives ScreenBuffer, a screen of 25 rows and 80 columns counted from 1, and reads the result
 * back as full-width row text, cell colours and a cursor position. Every test starts from a new
 * screen and acts on it through move_to, put, new_line or clear. Row 25 is the special case: a
 * scroll shifts rows 1 to 24 and leaves it as it was.
 */
#include "platform/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace renewals::platform {
namespace {

// Row text comes back with its trailing blanks, so expected values are filled to the full width. A
// longer text would be cut to that width.
std::string padded(std::string text) {
  text.resize(screen_columns, ' ');
  return text;
}

// Fills row r with "ROW r" for r = 1 to 25.
void label_rows(ScreenBuffer& screen) {
  for (int r = 1; r <= screen_rows; ++r) {
    screen.move_to({r, 1});
    screen.put("ROW " + std::to_string(r));
  }
}

TEST(ScreenBuffer, StartsBlankInWhiteOnBlack) {
  ScreenBuffer screen;
  EXPECT_EQ(screen.cursor(), (Position{1, 1}));
  EXPECT_EQ(screen.colours(), (Colours{7, 0}));
  EXPECT_EQ(screen.row_text(25), padded(""));
  EXPECT_EQ(screen.colours_at(25, 80), (Colours{7, 0}));
}

TEST(ScreenBuffer, PutWritesInTheCurrentColoursAndAdvances) {
  ScreenBuffer screen;
  screen.move_to({3, 5});
  screen.set_colours({14, 1});
  screen.put("AB");
  screen.set_colours({0, 7});
  screen.put("\x01");
  EXPECT_EQ(screen.row_text(3), padded("    AB\x01"));
  EXPECT_EQ(screen.colours_at(3, 5), (Colours{14, 1}));
  EXPECT_EQ(screen.colours_at(3, 7), (Colours{0, 7}));
  // Column 8 was not written, so it keeps its first colours: set_colours affects later output, not
  // cells already there.
  EXPECT_EQ(screen.colours_at(3, 8), (Colours{7, 0}));
  EXPECT_EQ(screen.cursor(), (Position{3, 8}));
}

TEST(ScreenBuffer, PutBeyondColumn80IsDropped) {
  ScreenBuffer screen;
  screen.move_to({2, 78});
  screen.put("WXYZ");
  // W, X and Y take columns 78 to 80 and Z is lost. Index 77 is column 78, since the string counts
  // from 0.
  EXPECT_EQ(screen.row_text(2).substr(77), "WXY");
  EXPECT_EQ(screen.row_text(3), padded(""));
  // Column 81 marks a full row. The cursor waits there and further text is dropped, not wrapped,
  // until it is moved.
  EXPECT_EQ(screen.cursor(), (Position{2, 81}));
  screen.put("more");
  EXPECT_EQ(screen.cursor(), (Position{2, 81}));
  screen.new_line();
  EXPECT_EQ(screen.cursor(), (Position{3, 1}));
}

TEST(ScreenBuffer, MoveToKeepsTheCursorOnTheScreen) {
  ScreenBuffer screen;
  screen.move_to({0, 0});
  EXPECT_EQ(screen.cursor(), (Position{1, 1}));
  // Both coordinates are limited separately, here to 25 and 80; column 81 is reached by writing,
  // not by move_to.
  screen.move_to({26, 81});
  EXPECT_EQ(screen.cursor(), (Position{25, 80}));
}

TEST(ScreenBuffer, NewLineBelowRow24DoesNotScroll) {
  ScreenBuffer screen;
  label_rows(screen);
  screen.move_to({23, 9});
  screen.new_line();
  EXPECT_EQ(screen.cursor(), (Position{24, 1}));
  EXPECT_EQ(screen.row_text(1), padded("ROW 1"));
}

TEST(ScreenBuffer, NewLineFromRow24ScrollsRows1To24Only) {
  ScreenBuffer screen;
  label_rows(screen);
  screen.set_colours({15, 1});
  screen.move_to({24, 3});
  screen.new_line();
  EXPECT_EQ(screen.cursor(), (Position{24, 1}));
  EXPECT_EQ(screen.row_text(1), padded("ROW 2"));
  EXPECT_EQ(screen.row_text(23), padded("ROW 24"));
  EXPECT_EQ(screen.row_text(24), padded(""));
  // The row scrolled in is blank in the current colours, not in the starting 7 on 0.
  EXPECT_EQ(screen.colours_at(24, 1), (Colours{15, 1}));
  EXPECT_EQ(screen.row_text(25), padded("ROW 25"));
}

TEST(ScreenBuffer, NewLineFromRow25ScrollsAndGoesToRow24) {
  ScreenBuffer screen;
  label_rows(screen);
  screen.move_to({25, 15});
  screen.new_line();
  EXPECT_EQ(screen.cursor(), (Position{24, 1}));
  EXPECT_EQ(screen.row_text(1), padded("ROW 2"));
  EXPECT_EQ(screen.row_text(24), padded(""));
  EXPECT_EQ(screen.row_text(25), padded("ROW 25"));
}

TEST(ScreenBuffer, ClearFillsWithTheCurrentColours) {
  ScreenBuffer screen;
  label_rows(screen);
  screen.set_colours({15, 1});
  screen.clear();
  EXPECT_EQ(screen.cursor(), (Position{1, 1}));
  for (int r = 1; r <= screen_rows; ++r) EXPECT_EQ(screen.row_text(r), padded("")) << r;
  EXPECT_EQ(screen.colours_at(1, 1), (Colours{15, 1}));
  EXPECT_EQ(screen.colours_at(25, 80), (Colours{15, 1}));
}

TEST(ScreenBuffer, ReportsTheChangedRows) {
  ScreenBuffer screen;
  // A new screen counts as changed in every row. Taking the set also empties it, so the next call
  // reports none.
  EXPECT_TRUE(screen.take_changed_rows().all());
  EXPECT_TRUE(screen.take_changed_rows().none());
  screen.move_to({5, 1});
  screen.put("x");
  const auto rows = screen.take_changed_rows();
  EXPECT_EQ(rows.count(), 1u);
  // Bits count from 0, so row 5 is bit 4 and row 25 is bit 24.
  EXPECT_TRUE(rows.test(4));
  screen.move_to({25, 1});
  screen.new_line();
  const auto scrolled = screen.take_changed_rows();
  EXPECT_EQ(scrolled.count(), 24u);
  EXPECT_FALSE(scrolled.test(24));
}

}  // namespace
}  // namespace renewals::platform
