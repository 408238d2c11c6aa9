#include "platform/curses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <signal.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/signals.h"

namespace renewals::platform {

namespace {

constexpr const char* too_small_message = "TERMINAL TOO SMALL: 80 X 25 NEEDED";

// Whether a session holds the terminal; read by the signal handler.
volatile std::sig_atomic_t session_active = 0;

// Reads of a key that fail one after the other before the terminal counts as gone.
constexpr int errors_at_end_of_input = 50;

// Curses colour numbers of the eight base colours of the text palette, in palette order.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void restore_at_exit() { CursesSession::restore(); }

void restore_on_signal() noexcept {
  if (session_active) {
    endwin();
    session_active = 0;
  }
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

CursesSession::CursesSession() {
  if (session_active) throw std::runtime_error("the terminal is already in use");
  std::setlocale(LC_ALL, "");
  if (!locale_is_utf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw std::runtime_error("cannot use the terminal (is TERM set?)");
  }
  session_active = 1;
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
  session_active = 0;
}

void install_terminal_restore_on_signals() { handle_ending_signals(restore_on_signal); }

CursesTerminal::CursesTerminal() {
  erase();
  check_size();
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

void CursesTerminal::check_size() {
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  too_small_ = rows < screen_rows || cols < screen_columns;
  erase();
  if (too_small_) {
    attrset(A_NORMAL);
    mvaddnstr(0, 0, too_small_message, cols);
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

std::optional<std::string> CursesTerminal::read_line(bool in_place) {
  std::string typed;
  show();
  int errors = 0;
  for (;;) {
    wint_t key = 0;
    const int kind = get_wch(&key);
    if (kind == ERR) {
      if (++errors >= errors_at_end_of_input) return std::nullopt;
      continue;
    }
    errors = 0;
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      check_size();
      continue;
    }
    if (too_small_) continue;
    const bool enter = kind == KEY_CODE_YES ? key == KEY_ENTER : key == L'\r' || key == L'\n';
    const bool backspace = kind == KEY_CODE_YES ? key == KEY_BACKSPACE : key == 127 || key == L'\b';
    if (enter) break;
    // Ctrl-D on an empty answer ends the input, as it does for a program reading a terminal
    // line by line.
    if (kind != KEY_CODE_YES && key == 0x04 && typed.empty()) return std::nullopt;
    if (backspace) {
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
    if (kind == KEY_CODE_YES || key < 0x20 || key == 0x7F) continue;
    if (screen_.cursor().col > screen_columns) {
      ::beep();
      continue;
    }
    const char byte = cp437_byte(static_cast<char32_t>(key));
    typed += byte;
    screen_.put(std::string_view(&byte, 1));
    show();
  }
  if (!in_place) screen_.new_line();
  show();
  return typed;
}

}  // namespace renewals::platform
