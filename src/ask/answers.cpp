#include "ask/answers.h"

#include <cfloat>
#include <cmath>

#include "format/text_number.h"

namespace renewals::ask {

namespace {

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::optional<std::int16_t> fit_int16(double value) {
  const double rounded = format::round_to_integer(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

std::string Answers::read(std::string_view prompt) {
  screen_.show(prompt);
  auto answer = screen_.read_line(false);
  if (!answer) throw EndOfInput();
  return std::move(*answer);
}

void Answers::redo() {
  screen_.show("?Redo from start");
  screen_.end_line();
}

std::string Answers::line(std::string_view prompt) { return read(prompt); }

std::string Answers::item(std::string_view prompt) { return std::string(trim_blanks(read(prompt))); }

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

std::optional<std::int16_t> integer_value(std::string_view text) { return fit_int16(format::text_to_number(text)); }

}  // namespace renewals::ask
