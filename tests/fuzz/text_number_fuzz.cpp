// Typed text to a number: the text-to-number rule, the number answer and the integer value of
// an answer, over any bytes.
#include <cmath>

#include "ask/answers.h"
#include "format/text_number.h"
#include "fuzz_input.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = format::text_to_number(text);
  if (std::isnan(value)) fuzz::violated("text_to_number gives a number");
  if (const auto answer = format::number_answer_value(text)) {
    if (std::isnan(*answer)) fuzz::violated("a number answer is a number");
  }
  const double rounded = format::round_to_integer(value);
  if (std::isfinite(value) && std::fabs(rounded - value) > 0.5) fuzz::violated("rounding moves by at most a half");
  if (const auto integer = ask::integer_value(text)) {
    if (std::fabs(*integer - value) > 0.5) fuzz::violated("the integer value is the rounded value");
  }
  return 0;
}
