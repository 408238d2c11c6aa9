#include "platform/curses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "platform/signals.h"
#include "platform/terminal_type.h"

namespace renewals::platform {

namespace {

constexpr const char* too_small_message = "TERMINAL TOO SMALL: 80 X 25 NEEDED";

// Whether a session holds the terminal.
bool session_active = false;

// Reads of a key that fail one after the other before the terminal counts as gone.
constexpr int errors_at_end_of_input = 50;

// How long the keys of one escape sequence or the bytes of one UTF-8 character may be
// apart, and how long a terminal asked for a larger window is given to answer, in ms.
constexpr int same_keystroke_ms = 30;
constexpr int window_answer_ms = 400;
// How long a lone Esc is waited for (curses waits this long for the rest of a sequence).
constexpr int escape_delay_ms = 100;

constexpr int escape_key = 27;

// Curses colour numbers of the eight base colours of the text palette, in palette order.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void restore_at_exit() { CursesSession::restore(); }

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// What to do about a terminal the program cannot drive, after the reason.
constexpr const char* terminal_advice =
    ": set TERM to the type of this terminal (such as xterm-256color), or run the program scripted, "
    "with its answers on standard input";

std::string term_name() {
  const char* term = std::getenv("TERM");
  return term == nullptr ? std::string() : std::string(term);
}

// Terminals of the xterm family take the window-size request (CSI 8 ; rows ; cols t) where
// their user allows it; others are not sent it.
bool takes_window_size_request() { return term_name().rfind("xterm", 0) == 0; }

// The text wrapped into lines of at most width characters, at blanks where it can be.
void wrap(const std::string& text, int width, std::vector<std::string>& lines) {
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  std::string rest = text;
  while (rest.size() > w) {
    std::size_t cut = rest.rfind(' ', w);
    if (cut == std::string::npos || cut == 0) cut = w;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  lines.push_back(rest);
}

// The screen of a terminal smaller than 80 x 25: what is needed, what it is, and how to get
// the rest.
std::vector<std::string> too_small_lines(int rows, int cols) {
  std::vector<std::string> lines{too_small_message, ""};
  wrap("THIS TERMINAL IS " + std::to_string(cols) + " X " + std::to_string(rows) + ".", cols, lines);
  wrap(
      "MAKE THE WINDOW LARGER (DRAG ITS EDGE, OR MAKE ITS FONT SMALLER), OR START THE PROGRAM IN A "
      "TERMINAL OF 80 X 25, SUCH AS ONE OPENED WITH: xterm -geometry 80x25",
      cols, lines);
  wrap("THE PROGRAM GOES ON BY ITSELF ONCE THE TERMINAL IS LARGE ENOUGH.", cols, lines);
  return lines;
}

// The size of the real terminal, asked of the system: a resize that curses has not told of.
bool system_size(int& rows, int& cols) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

// The length of the UTF-8 character that begins with lead, 0 for a byte that begins none.
int utf8_length(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

CursesSession::CursesSession() {
  if (session_active) throw std::runtime_error("the terminal is already in use");
  std::setlocale(LC_ALL, "");
  if (!locale_is_utf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  const std::string term = term_name();
  if (term.empty()) throw std::runtime_error(std::string("cannot use the terminal: TERM is not set") + terminal_advice);
  // Asked of terminfo first: a newterm that fails cannot be undone whole.
  switch (terminal_type()) {
    case TerminalType::usable: break;
    case TerminalType::unknown:
      throw std::runtime_error("cannot use the terminal: TERM=" + escape_controls(term) +
                               " is not a terminal type known here" + terminal_advice);
    case TerminalType::cannot_address:
      throw std::runtime_error("cannot use the terminal: TERM=" + escape_controls(term) +
                               " cannot place the cursor on the screen" + terminal_advice);
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw std::runtime_error("cannot use the terminal: TERM=" + escape_controls(term) +
                             " is not a terminal type known here" + terminal_advice);
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(escape_delay_ms);
  session_active = true;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit(restore_at_exit);
  }
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (has_colors()) start_color();
  curs_set(1);
}

void CursesSession::restore() noexcept {
  if (!session_active) return;
  endwin();
  session_active = false;
}

CursesTerminal::CursesTerminal() {
  erase();
  check_size(true);
}

void CursesTerminal::clear() {
  screen_.clear();
  show();
}

void CursesTerminal::move_to(Position position) {
  screen_.move_to(position);
  show();
}

void CursesTerminal::put(std::string_view cp437) {
  screen_.put(cp437);
  show();
}

void CursesTerminal::new_line() {
  screen_.new_line();
  show();
}

void CursesTerminal::beep() {
  ::beep();
  show();
}

void CursesTerminal::restore_row(int row, const RowCells& cells) {
  screen_.set_row(row, cells);
  show();
}

void CursesTerminal::attributes_of(Colours colours, unsigned& attributes, short& pair) {
  const int fg = colours.fg & 15;
  const int bg = colours.bg & 15;
  attributes = A_NORMAL;
  pair = 0;
  if (!has_colors()) {
    if (bg == 7 || bg == 15) attributes |= A_REVERSE;
    if (fg >= 8) attributes |= A_BOLD;
    return;
  }
  // With 16 colours the bright ones are colours 8 to 15; with 8, bold brightens the
  // foreground and a bright background shows as its base colour.
  const bool sixteen = COLORS >= 16;
  if (fg >= 8 && !sixteen) attributes |= A_BOLD;
  short& slot = pairs_[static_cast<std::size_t>(fg * 16 + bg)];
  if (slot == 0 && next_pair_ < COLOR_PAIRS) {
    const auto index = [&](int c) { return static_cast<short>(curses_colour[c & 7] + (c >= 8 && sixteen ? 8 : 0)); };
    if (init_pair(next_pair_, index(fg), index(bg)) == OK) slot = next_pair_++;
  }
  pair = slot;
}

void CursesTerminal::ask_for_window_size(int rows, int cols) {
  std::fprintf(stdout, "\x1b[8;%d;%dt", std::max(rows, screen_rows), std::max(cols, screen_columns));
  std::fflush(stdout);
  // Keys typed meanwhile are kept for the reads after.
  std::vector<int> typed;
  wtimeout(stdscr, window_answer_ms);
  for (;;) {
    const int key = wgetch(stdscr);
    if (key == ERR || key == KEY_RESIZE) break;
    typed.push_back(key);
  }
  wtimeout(stdscr, -1);
  for (auto k = typed.rbegin(); k != typed.rend(); ++k) ungetch(*k);
}

void CursesTerminal::check_size(bool at_start) {
  int rows = 0;
  int cols = 0;
  int real_rows = 0;
  int real_cols = 0;
  getmaxyx(stdscr, rows, cols);
  // A resize that curses missed (it came while curses waited for the rest of an escape
  // sequence) is taken from the system.
  if (system_size(real_rows, real_cols) && (real_rows != rows || real_cols != cols)) {
    resizeterm(real_rows, real_cols);
    getmaxyx(stdscr, rows, cols);
  }
  too_small_ = rows < screen_rows || cols < screen_columns;
  if (too_small_ && at_start && takes_window_size_request()) {
    ask_for_window_size(rows, cols);
    getmaxyx(stdscr, rows, cols);
    too_small_ = rows < screen_rows || cols < screen_columns;
  }
  erase();
  if (too_small_) {
    attrset(A_NORMAL);
    const std::vector<std::string> lines = too_small_lines(rows, cols);
    for (std::size_t r = 0; r < lines.size() && static_cast<int>(r) < rows; ++r) {
      mvaddnstr(static_cast<int>(r), 0, lines[r].c_str(), cols);
    }
    refresh();
    return;
  }
  show_all_ = true;
  show();
}

void CursesTerminal::show() {
  if (too_small_) return;
  auto rows = screen_.take_changed_rows();
  if (show_all_) rows.set();
  show_all_ = false;
  for (int r = 1; r <= screen_rows; ++r) {
    if (!rows.test(static_cast<std::size_t>(r - 1))) continue;
    for (int c = 1; c <= screen_columns; ++c) {
      const Cell& cell = screen_.cell(r, c);
      unsigned attributes = 0;
      short pair = 0;
      attributes_of(cell.colours, attributes, pair);
      const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_glyph(cell.byte)), L'\0'};
      cchar_t shown;
      setcchar(&shown, glyph, attributes, pair, nullptr);
      // The last cell of the screen may report ERR (no room to advance); it is written.
      mvadd_wch(r - 1, c - 1, &shown);
    }
  }
  const Position at = screen_.cursor();
  move(at.row - 1, std::min(at.col, screen_columns) - 1);
  refresh();
}

int CursesTerminal::next_key_soon() {
  wtimeout(stdscr, same_keystroke_ms);
  const int key = wgetch(stdscr);
  wtimeout(stdscr, -1);
  return key;
}

CursesTerminal::Key CursesTerminal::read_key() {
  for (;;) {
    const int key = wgetch(stdscr);
    if (key == ERR) return {Key::error, 0};
    if (key == KEY_RESIZE) return {Key::resize, 0};
    if (key == KEY_ENTER) return {Key::enter, 0};
    if (key == KEY_BACKSPACE) return {Key::backspace, 0};
    if (key >= KEY_MIN) return {Key::ignored, 0};
    if (key == '\r' || key == '\n') return {Key::enter, 0};
    if (key == 127 || key == '\b') return {Key::backspace, 0};
    if (key == 0x04) return {Key::end_of_input, 0};
    if (key == escape_key) {
      // A lone Esc, or the start of a sequence that curses does not know, dropped whole: a
      // control sequence (ESC [ or ESC O, up to its final byte) or Alt and a key.
      const int next = next_key_soon();
      if (next == ERR) return {Key::escape, 0};
      if (next == KEY_RESIZE) return {Key::resize, 0};
      if (next != '[' && next != 'O') return {Key::ignored, 0};
      for (int more = next_key_soon(); more != ERR; more = next_key_soon()) {
        if (more == KEY_RESIZE) return {Key::resize, 0};
        if (more >= 0x40 && more <= 0x7E && !(next == '[' && more == '[')) break;
      }
      return {Key::ignored, 0};
    }
    if (key < 0x20) return {Key::ignored, 0};
    if (key < 0x80) return {Key::character, static_cast<char32_t>(key)};
    // The bytes of one UTF-8 character; a byte that is not part of one is refused.
    const int length = utf8_length(key);
    if (length == 0) return {Key::invalid, 0};
    std::string bytes(1, static_cast<char>(key));
    while (static_cast<int>(bytes.size()) < length) {
      const int more = next_key_soon();
      if (more == ERR) return {Key::invalid, 0};
      if (more >= 0x100 || (more & 0xC0) != 0x80) {
        ungetch(more);  // the next key, read on its own
        return {Key::invalid, 0};
      }
      bytes += static_cast<char>(more);
    }
    char32_t c = 0;
    if (decode_utf8(bytes, c) != bytes.size()) return {Key::invalid, 0};
    return {Key::character, c};
  }
}

std::optional<std::string> CursesTerminal::read_line(bool in_place, const LineLimits& limits) {
  std::string typed;
  show();
  int errors = 0;
  for (;;) {
    throw_if_ending_signal();  // also a signal that interrupted the read (ERR)
    const Key key = read_key();
    if (key.kind == Key::error) {
      if (++errors >= errors_at_end_of_input) return std::nullopt;
      continue;
    }
    errors = 0;
    if (key.kind == Key::resize) {
      check_size(false);
      continue;
    }
    if (too_small_) {
      // Any key: the size is looked at again, for a resize that curses did not report.
      check_size(false);
      continue;
    }
    if (key.kind == Key::enter) break;
    switch (key.kind) {
      case Key::end_of_input:
        // Ctrl-D on an empty answer ends the input, as it does for a program reading a
        // terminal line by line.
        if (typed.empty()) return std::nullopt;
        continue;
      case Key::escape:
        if (limits.escape_leaves) throw EscapeTyped();
        continue;
      case Key::invalid: ::beep(); continue;
      case Key::backspace: {
        if (typed.empty()) continue;
        typed.pop_back();
        Position at = screen_.cursor();
        at.col -= 1;
        screen_.move_to(at);
        screen_.put(" ");
        screen_.move_to(at);
        show();
        continue;
      }
      case Key::character: {
        if (screen_.cursor().col > std::min(limits.last_column, screen_columns)) {
          ::beep();
          continue;
        }
        const char byte = cp437_byte(key.typed);
        typed += byte;
        screen_.put(std::string_view(&byte, 1));
        show();
        continue;
      }
      case Key::ignored:
      case Key::error:
      case Key::resize:
      case Key::enter: continue;
    }
  }
  if (!in_place) screen_.new_line();
  show();
  return typed;
}

ListKey CursesTerminal::read_list_key() {
  show();
  int errors = 0;
  for (;;) {
    throw_if_ending_signal();
    const int key = wgetch(stdscr);
    if (key == ERR) {
      if (++errors >= errors_at_end_of_input) return ListKey::end_of_input;
      continue;
    }
    errors = 0;
    if (key == KEY_RESIZE || too_small_) {
      check_size(false);
      continue;
    }
    switch (key) {
      case KEY_UP: return ListKey::up;
      case KEY_DOWN: return ListKey::down;
      case KEY_PPAGE: return ListKey::page_up;
      case KEY_NPAGE: return ListKey::page_down;
      case KEY_HOME: return ListKey::home;
      case KEY_END: return ListKey::end;
      case KEY_ENTER:
      case '\r':
      case '\n': return ListKey::enter;
      case 0x04: return ListKey::end_of_input;
      default: break;
    }
    if (key != escape_key) return ListKey::other;
    // A lone Esc, or a sequence that the terminal's description does not name: the forms
    // that terminals send for these keys (tmux and the VT220 family send Home as ESC [ 1 ~),
    // any other dropped whole.
    const int next = next_key_soon();
    if (next == ERR) return ListKey::escape;
    if (next != '[' && next != 'O') return ListKey::other;
    std::string sequence;
    for (int more = next_key_soon(); more != ERR; more = next_key_soon()) {
      if (more >= 0x100) break;
      sequence += static_cast<char>(more);
      if (more >= 0x40 && more <= 0x7E && !(next == '[' && more == '[')) break;
    }
    if (sequence == "A") return ListKey::up;
    if (sequence == "B") return ListKey::down;
    if (sequence == "H" || sequence == "1~" || sequence == "7~") return ListKey::home;
    if (sequence == "F" || sequence == "4~" || sequence == "8~") return ListKey::end;
    if (sequence == "5~") return ListKey::page_up;
    if (sequence == "6~") return ListKey::page_down;
    return ListKey::other;
  }
}

}  // namespace renewals::platform
