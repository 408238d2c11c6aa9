/*
 * Passes shown text through the line model, which reaches the terminal through the private sink
 * methods. Calls that move the cursor directly set the model's column too, or later tabs and
 * wrapping would go wrong.
 */
#include "ask/screen.h"

#include <utility>

namespace renewals::ask {

Screen::Screen(platform::Terminal& terminal) : terminal_(terminal), line_(platform::screen_columns, *this) {}

void Screen::show(std::string_view text) { line_.text(text); }

void Screen::end_line() { line_.end_line(); }

void Screen::tab(int column) { line_.tab(column); }

void Screen::colours(platform::Colours colours) { terminal_.set_colours(colours); }

platform::Colours Screen::colours() const { return terminal_.colours(); }

void Screen::clear() {
  terminal_.clear();
  line_.set_column(1);
}

void Screen::move_to(platform::Position position) {
  terminal_.move_to(position);
  line_.set_column(position.col);
}

platform::Position Screen::cursor() const { return terminal_.cursor(); }

void Screen::beep() { terminal_.beep(); }

std::optional<std::string> Screen::read_line(bool in_place) { return read_line(in_place, platform::screen_columns); }

std::optional<std::string> Screen::read_line(bool in_place, int last_column, bool escape) {
  platform::LineLimits limits;
  limits.last_column = last_column;
  // Emptiness is tested before the call, since calling an empty std::function throws; the
  // condition is evaluated once, before typing starts.
  limits.escape_leaves = escape && escape_condition_ && escape_condition_();
  auto answer = terminal_.read_line(in_place, limits);
  // In place, the typed text has moved the cursor, so the column is read back from the terminal.
  line_.set_column(in_place ? terminal_.cursor().col : 1);
  return answer;
}

void Screen::notice(std::string_view text) {
  show(text);
  end_line();
  // Overwrites a notice not yet taken.
  notice_ = text;
}

std::string Screen::take_notice() { return std::exchange(notice_, std::string()); }

void Screen::bytes(std::string_view text) { terminal_.put(text); }

void Screen::line_end() { terminal_.new_line(); }

void Screen::form_feed() {}

}  // namespace renewals::ask
