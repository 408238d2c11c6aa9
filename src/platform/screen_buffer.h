// The model of the 80 x 25 text screen: what every cell shows and where the cursor stands.
// The terminals keep one and show it on their device; the tests read it.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace renewals::platform {

/// The screen with the rules of Terminal: put writes at the cursor and advances it, a put
/// beyond column 80 is dropped (the cursor then stands at column 81 until it is moved), and
/// new_line scrolls rows 1 to 24 only. Starts blank in colours 7/0 with the cursor at 1,1.
class ScreenBuffer {
 public:
  ScreenBuffer();

  /// Fills every cell with a blank in the current colours; cursor to row 1, column 1.
  void clear();
  void set_colours(Colours colours) { colours_ = colours; }
  Colours colours() const { return colours_; }

  /// Moves the cursor; a row outside 1 to 25 or a column outside 1 to 80 is brought to the
  /// nearest one.
  void move_to(Position position);
  /// Row 1 to 25 and column 1 to 81 (81 after a character was put in column 80).
  Position cursor() const { return cursor_; }

  /// Writes the bytes at the cursor in the current colours, advancing the cursor; the bytes
  /// that would go past column 80 are dropped.
  void put(std::string_view cp437);

  /// Column 1 of the next row. From row 24 or 25 rows 1 to 24 scroll up by one (the new row
  /// 24 blank in the current colours) and the cursor goes to row 24; row 25 never scrolls.
  void new_line();

  /// The cell at row, col (both from 1).
  const Cell& cell(int row, int col) const;
  Colours colours_at(int row, int col) const { return cell(row, col).colours; }
  /// The 80 bytes of a row, trailing blanks included.
  std::string row_text(int row) const;
  /// The cells of a row, and the row set to them again (the cursor and colours unchanged).
  const RowCells& row(int row) const;
  void set_row(int row, const RowCells& cells);

  /// Which rows changed since the last call (bit row - 1), and forgets them.
  std::bitset<screen_rows> take_changed_rows();

 private:
  using Row = RowCells;
  Row& row_cells(int row) { return cells_[static_cast<std::size_t>(row - 1)]; }

  std::array<Row, screen_rows> cells_;
  Colours colours_;
  Position cursor_;
  std::bitset<screen_rows> changed_;
};

}  // namespace renewals::platform
