/*
 * Asks the operator questions and repeats each until the answer is usable. All prompts go through
 * one read step, which settles the waits, shows the prompt, takes a line and records it. The
 * numeric forms build on number and add their own range checks.
 */
#include "ask/answers.h"

#include <cfloat>
#include <cmath>

#include "format/text.h"
#include "format/text_number.h"

namespace renewals::ask {

namespace {

std::optional<std::int16_t> fit_int16(double value) {
  const double rounded = format::round_to_integer(value);
  // Tested after rounding and before the cast, which is undefined out of range: 32767.4 fits,
  // 32767.5 does not. The negated form refuses NaN too.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

std::string Answers::read(std::string_view prompt) {
  waits_.before_waiting();
  screen_.show(prompt);
  auto answer = screen_.read_line(false);
  if (!answer) throw EndOfInput();
  // Recorded before any check, so refused answers are in the list as well.
  if (transcript_ != nullptr) transcript_->push_back(*answer);
  return std::move(*answer);
}

void Answers::redo() {
  screen_.show("?Redo from start");
  screen_.end_line();
}

std::string Answers::line(std::string_view prompt) { return read(prompt); }

std::string Answers::item(std::string_view prompt) { return std::string(format::trim(read(prompt))); }

double Answers::number(std::string_view prompt) {
  for (;;) {
    const auto value = format::number_answer_value(read(prompt));
    if (value && std::isfinite(*value)) return *value;
    redo();
  }
}

float Answers::single(std::string_view prompt) {
  for (;;) {
    const double value = number(prompt);
    if (std::fabs(value) <= static_cast<double>(FLT_MAX)) return static_cast<float>(value);
    redo();
  }
}

std::int16_t Answers::integer(std::string_view prompt) {
  for (;;) {
    if (const auto value = fit_int16(number(prompt))) return *value;
    redo();
  }
}

char Answers::letter(std::string_view prompt, std::string_view letters, Read how, Blank blank) {
  for (;;) {
    if (blank == Blank::before) screen_.end_line();
    const std::string answer = how == Read::line ? line(prompt) : item(prompt);
    // A refusal shows no message. Read::line keeps blanks, so " Y" is refused there but accepted
    // as an item.
    if (answer.size() == 1 && letters.find(answer[0]) != std::string_view::npos) return answer[0];
  }
}

bool Answers::yes_no(std::string_view prompt, Read how, Blank blank) { return letter(prompt, "YN", how, blank) == 'Y'; }

// Does not ask again; the caller has to handle an empty result.
std::optional<std::int16_t> integer_value(std::string_view text) { return fit_int16(format::text_to_number(text)); }

}  // namespace renewals::ask
