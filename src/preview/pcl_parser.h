// The syntax of PCL 5 escape sequences: two-character sequences (ESC E) and parameterized
// ones (ESC & l 1 X), whose parameters may be combined (ESC ( s 0p 10h 12v 0s 3b 3T).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace renewals::preview {

inline constexpr char esc = '\x1b';

/// One command of an escape sequence; a combined sequence gives one per parameter.
struct PclCommand {
  char parameterized = 0;  // '&', '(', '*' ... (33 to 47), or 0 for a two-character sequence
  char group = 0;          // 'l', 's', 'p' ... (96 to 126), or 0 when the sequence has none
  char parameter = 0;      // the parameter character in upper case: 'X', 'U', 'E' ...
  std::string value;       // the value field as sent: "0470", "10.00", "+5" or empty

  /// The value field as a number (0 when empty); its magnitude is held at 32767 at most.
  double number() const;
  /// True when the value field starts with a sign: a move relative to the cursor.
  bool relative() const;
  /// The command written out as one sequence, "ESC &l1X".
  std::string text() const;
};

struct EscapeSequence {
  std::size_t length = 0;            // bytes taken from the stream, ESC and any data included
  std::vector<PclCommand> commands;  // in the order sent
  bool complete = false;             // false: the sequence is cut short or malformed
  std::string problem;               // what was wrong when not complete
  std::string sent;                  // the bytes of the sequence (without data), ESC as "ESC "
};

/// Reads the escape sequence that starts with the ESC at bytes[start]. A malformed sequence
/// takes the bytes up to the one that breaks it, which is left to be read as data. Commands
/// that carry binary data (font, raster, pattern and transparent data) take their data too.
EscapeSequence read_escape(std::string_view bytes, std::size_t start);

}  // namespace renewals::preview
