// The operator's terminal: 80 columns by 25 rows with the 16 text colours.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace renewals::platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

/// Row and column, both counted from 1.
struct Position {
  int row = 1;
  int col = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

/// The text colours: foreground and background numbers of the 16-colour text palette
/// (0 black, 1 blue, 7 white, 12 light red, 14 yellow, 15 bright white).
struct Colours {
  int fg = 7;
  int bg = 0;
  friend bool operator==(const Colours&, const Colours&) = default;
};

/// One character cell of the screen: a code page 437 byte in its colours.
struct Cell {
  unsigned char byte = ' ';
  Colours colours;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The 80 cells of a screen row.
using RowCells = std::array<Cell, screen_columns>;

/// What a line read may take beyond the typed characters and Enter.
struct LineLimits {
  /// The last column that typing may reach; a character beyond it is refused with the beep.
  int last_column = screen_columns;
  /// Whether a lone Esc ends the read by throwing EscapeTyped (only a real screen has keys).
  bool escape_leaves = false;
};

/// The operator typed a lone Esc at a read that LineLimits::escape_leaves allowed.
class EscapeTyped : public std::exception {
 public:
  const char* what() const noexcept override { return "escape typed"; }
};

/// The keys of a list screen.
enum class ListKey { up, down, page_up, page_down, home, end, enter, escape, end_of_input, other };

class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Fills the screen with blanks in the current colours and puts the cursor at row 1, col 1.
  virtual void clear() = 0;
  virtual void set_colours(Colours colours) = 0;
  virtual Colours colours() const = 0;
  virtual void move_to(Position position) = 0;
  virtual Position cursor() const = 0;

  /// Shows characters of code page 437 at the cursor in the current colours and advances the
  /// cursor; every byte is shown as its glyph (control bytes included), none moves the
  /// cursor otherwise. The caller keeps lines within 80 columns.
  virtual void put(std::string_view cp437) = 0;

  /// Moves the cursor to column 1 of the next row. From row 24 rows 1 to 24 scroll up by one
  /// (row 25 never scrolls); from row 25 the cursor goes to row 24 after the scroll.
  virtual void new_line() = 0;

  virtual void beep() = 0;

  /// Reads one typed line with Backspace editing, shown at the cursor as it is typed; returns
  /// it without its line end, in code page 437. After Enter the cursor goes to the next line,
  /// or with in_place stays on the row, just after the typed text. Returns nothing at end of
  /// input.
  virtual std::optional<std::string> read_line(bool in_place, const LineLimits& limits) = 0;
  std::optional<std::string> read_line(bool in_place) { return read_line(in_place, LineLimits{}); }

  /// Waits for one key of a list screen. A terminal without keys gives enter at once (its
  /// list has been written whole).
  virtual ListKey read_list_key() { return ListKey::enter; }

  /// The cells of a row (1 to 25), and the same cells put back as they were, cursor and
  /// colours unchanged: a message shown over a row for a while. Nothing is written to a
  /// transcript.
  virtual RowCells save_row(int row) const = 0;
  virtual void restore_row(int row, const RowCells& cells) = 0;

  /// A line for the operator that is no part of the screen (the words of a failure, say): a
  /// terminal without a real screen writes it to its diagnostics (standard error); a real
  /// screen shows such words itself and drops the line.
  virtual void diagnostic(std::string_view line) { (void)line; }

  /// Writes everything shown so far to the real device (a no-op where nothing is buffered).
  virtual void flush() {}

  /// A real screen that the operator watches: progress lines are shown on row 25. Scripted
  /// and test terminals are not, so that transcripts stay as the answers make them.
  virtual bool interactive() const { return false; }
};

}  // namespace renewals::platform
