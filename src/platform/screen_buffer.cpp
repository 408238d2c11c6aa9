/*
 * Models the screen as a grid of coloured bytes plus one changed bit per row. Rows and columns
 * count from 1 in the calls and from 0 in the arrays. Text lands at the cursor in the current
 * colours, the writing methods mark the rows they touch, and take_changed_rows hands over the
 * marks and clears them.
 */
#include "platform/screen_buffer.h"

#include <algorithm>
#include <cassert>

namespace renewals::platform {

ScreenBuffer::ScreenBuffer() { clear(); }

void ScreenBuffer::clear() {
  for (auto& row : cells_) row.fill(Cell{' ', colours_});
  cursor_ = Position{1, 1};
  // Every row counts as changed, so the first take after construction reports all 25.
  changed_.set();
}

void ScreenBuffer::move_to(Position position) {
  cursor_.row = std::clamp(position.row, 1, screen_rows);
  cursor_.col = std::clamp(position.col, 1, screen_columns);
}

void ScreenBuffer::put(std::string_view cp437) {
  Row& row = row_cells(cursor_.row);
  for (const char ch : cp437) {
    // With the cursor at column 79, "ABC" fills columns 79 and 80, leaves the cursor at 81 and
    // drops the C.
    if (cursor_.col > screen_columns) break;
    row[static_cast<std::size_t>(cursor_.col - 1)] = Cell{static_cast<unsigned char>(ch), colours_};
    ++cursor_.col;
  }
  if (!cp437.empty()) changed_.set(static_cast<std::size_t>(cursor_.row - 1));
}

void ScreenBuffer::new_line() {
  cursor_.col = 1;
  if (cursor_.row < screen_rows - 1) {
    ++cursor_.row;
    return;
  }
  // Rows 1 to 24 move up by one; row 25 keeps what it shows.
  const int last_scrolling = screen_rows - 1;
  // Indices 1 to 23 go to 0 to 22; a forward move suits this overlap because the destination
  // starts before the source.
  std::move(cells_.begin() + 1, cells_.begin() + last_scrolling, cells_.begin());
  row_cells(last_scrolling).fill(Cell{' ', colours_});
  for (int r = 0; r < last_scrolling; ++r) changed_.set(static_cast<std::size_t>(r));
  cursor_.row = last_scrolling;
}

const Cell& ScreenBuffer::cell(int row, int col) const {
  // Unlike move_to and set_row, the reading methods do not clamp: the caller must name a place on
  // the screen.
  assert(row >= 1 && row <= screen_rows && col >= 1 && col <= screen_columns && "cell off screen");
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

std::string ScreenBuffer::row_text(int row) const {
  assert(row >= 1 && row <= screen_rows && "row off screen");
  std::string text;
  text.reserve(screen_columns);
  for (const Cell& c : cells_[static_cast<std::size_t>(row - 1)]) text += static_cast<char>(c.byte);
  return text;
}

const RowCells& ScreenBuffer::row(int row) const {
  assert(row >= 1 && row <= screen_rows && "row off screen");
  return cells_[static_cast<std::size_t>(row - 1)];
}

void ScreenBuffer::set_row(int row, const RowCells& cells) {
  row_cells(std::clamp(row, 1, screen_rows)) = cells;
  changed_.set(static_cast<std::size_t>(std::clamp(row, 1, screen_rows) - 1));
}

std::bitset<screen_rows> ScreenBuffer::take_changed_rows() {
  const auto rows = changed_;
  changed_.reset();
  return rows;
}

}  // namespace renewals::platform
