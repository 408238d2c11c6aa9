// The three ways an answer is read: as a line, as an item and as a number.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "ask/screen.h"

namespace renewals::ask {

/// Standard input ended while an answer was awaited. Unwinds to the program's entry.
class EndOfInput : public std::exception {
 public:
  const char* what() const noexcept override { return "end of input"; }
};

/// The answer primitives. A prompt is shown at the cursor and the answer is typed right
/// after it; no question mark is added. Every refused answer shows its prompt again.
class Answers {
 public:
  explicit Answers(Screen& screen) : screen_(screen) {}

  /// The whole line as typed, blanks kept.
  std::string line(std::string_view prompt);

  /// One text item: the line without its leading and trailing blanks.
  std::string item(std::string_view prompt);

  /// A number: an empty answer is 0; an answer that is not a number shows "?Redo from start"
  /// on a line of its own and the prompt again.
  double number(std::string_view prompt);

  /// A number held in single precision. A value beyond the range of a single is refused
  /// like a non-number.
  float single(std::string_view prompt);

  /// A number rounded to the nearest integer (an exact half away from zero). A value that does
  /// not fit a 16-bit signed integer (40000, say) is refused like a non-number.
  std::int16_t integer(std::string_view prompt);

  Screen& screen() { return screen_; }

 private:
  std::string read(std::string_view prompt);
  void redo();

  Screen& screen_;
};

/// The text-to-number value of an answer rounded to the nearest integer, or nothing when it
/// does not fit 16 bits. Used where the value of a line or item answer is taken ("MODE",
/// "FROM BUILDING").
std::optional<std::int16_t> integer_value(std::string_view text);

}  // namespace renewals::ask
