// The three ways an answer is read: as a line, as an item and as a number.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/before_wait.h"
#include "ask/screen.h"

namespace renewals::ask {

/// The answer 99 at a percentage, a multiplier or a rent: STOP, the amount is typed in tenant
/// by tenant (or, at a tenant's own rent, the tenant is passed).
inline constexpr float stop_answer = 99;

/// How an answer is read: the whole line as typed, or one item without its surrounding
/// blanks.
enum class Read { line, item };

/// Whether an empty line is shown before every showing of a prompt.
enum class Blank { none, before };

/// Standard input ended while an answer was awaited. Unwinds to the program's entry.
class EndOfInput : public std::exception {
 public:
  const char* what() const noexcept override { return "end of input"; }
};

/// The answer primitives. A prompt is shown at the cursor and the answer is typed right
/// after it; no question mark is added. Every refused answer shows its prompt again. Before
/// each prompt what the waits settle is settled (Waits::before_waiting).
class Answers {
 public:
  Answers(Screen& screen, Waits& waits) : screen_(screen), waits_(waits) {}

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

  /// A letter answer: the prompt is shown (after an empty line with Blank::before) until the
  /// answer is exactly one of the capital letters given; returns that letter. "y" is not "Y".
  char letter(std::string_view prompt, std::string_view letters, Read how = Read::item, Blank blank = Blank::none);

  /// letter(prompt, "YN", ...) == 'Y'.
  bool yes_no(std::string_view prompt, Read how = Read::item, Blank blank = Blank::none);

  Screen& screen() { return screen_; }

  /// While given a list, every answer read is appended to it as typed (the answers of a
  /// run's dialogue, for its history); nullptr stops it.
  void transcribe(std::vector<std::string>* transcript) { transcript_ = transcript; }

 private:
  std::string read(std::string_view prompt);
  void redo();

  Screen& screen_;
  Waits& waits_;
  std::vector<std::string>* transcript_ = nullptr;
};

/// The text-to-number value of an answer rounded to the nearest integer, or nothing when it
/// does not fit 16 bits. Used where the value of a line or item answer is taken ("MODE",
/// "FROM BUILDING").
std::optional<std::int16_t> integer_value(std::string_view text);

}  // namespace renewals::ask
