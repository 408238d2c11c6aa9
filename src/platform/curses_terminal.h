// The operator's terminal through curses: the 80 x 25 screen at the top left of the real
// terminal, in the 16 text colours, with the typed lines read key by key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"
#include "platform/terminal.h"

namespace renewals::platform {

/// Curses started on standard input and output for the lifetime of the object, and the
/// terminal put back as it was on every way out: the destructor (also when a signal unwinds
/// the program, see signals.h) and exit(). One session at a time.
class CursesSession {
 public:
  /// Takes the locale from the environment (a UTF-8 one when it names none). Throws
  /// std::runtime_error, with a message that says what to do, when the terminal cannot be
  /// driven: TERM not set, a type the system does not know, or one that cannot place the
  /// cursor (TERM=dumb). The terminal is then left as it was.
  CursesSession();
  ~CursesSession() { restore(); }
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  /// Puts the terminal back (endwin); does nothing the second time.
  static void restore() noexcept;
};

/// A terminal smaller than 80 x 25 shows "TERMINAL TOO SMALL: 80 X 25 NEEDED" on its first
/// row, and below it its own size and how to get a larger one; the screen comes back when it
/// is made large enough, and read_line takes no key before then. At the start a terminal of
/// the xterm family is first asked for the size (the window-size request, which its user may
/// have allowed); the message shows when it has not answered within a moment.
///
/// read_line echoes the typed characters in the current colours, takes Backspace, refuses
/// (with the beep) a character that would go past the last column allowed, and ends on
/// Enter. Keys come as UTF-8: a byte that is not part of a UTF-8 character is refused with
/// the beep, like any key the answer cannot take. A lone Esc throws EscapeTyped where the
/// limits allow it and is ignored elsewhere; an escape sequence that names no key is dropped
/// whole. End of input (the terminal gone) gives nothing. A read interrupted by an ending
/// signal (handle_ending_signals) throws platform::EndingSignal, as does a read begun after one.
class CursesTerminal final : public Terminal {
 public:
  CursesTerminal();

  void clear() override;
  void set_colours(Colours colours) override { screen_.set_colours(colours); }
  Colours colours() const override { return screen_.colours(); }
  void move_to(Position position) override;
  Position cursor() const override { return screen_.cursor(); }
  void put(std::string_view cp437) override;
  void new_line() override;
  void beep() override;
  using Terminal::read_line;
  std::optional<std::string> read_line(bool in_place, const LineLimits& limits) override;
  ListKey read_list_key() override;
  RowCells save_row(int row) const override { return screen_.row(row); }
  void restore_row(int row, const RowCells& cells) override;
  void flush() override { show(); }
  bool interactive() const override { return true; }

  const ScreenBuffer& screen() const { return screen_; }

 private:
  // Brings the real terminal up to date with the screen model.
  void show();
  // One key as read_line takes it.
  struct Key {
    enum Kind { character, enter, backspace, end_of_input, escape, resize, invalid, ignored, error } kind;
    char32_t typed;  // the character, for Kind::character
  };
  Key read_key();
  // The next key if one comes within a moment (ERR otherwise).
  int next_key_soon();
  // Checks the size of the real terminal; shows the message or the whole screen again. At
  // the start a terminal too small is first asked for a larger window.
  void check_size(bool at_start);
  void ask_for_window_size(int rows, int cols);
  // The curses attributes and colour pair of a cell's colours.
  void attributes_of(Colours colours, unsigned& attributes, short& pair);

  CursesSession session_;
  ScreenBuffer screen_;
  bool too_small_ = false;
  bool show_all_ = true;  ///< every row to be drawn again at the next show
  /// Pair number of each foreground x 16 + background, 0 while not yet set up.
  std::array<short, 256> pairs_{};
  short next_pair_ = 1;
};

}  // namespace renewals::platform
