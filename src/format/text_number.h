// How typed text becomes a number.
#pragma once

#include <optional>
#include <string_view>

namespace renewals::format {

/// Leading blanks (spaces and tabs) are skipped and the longest leading part that forms a
/// number (optional sign, digits, optional point and digits, at least one digit in all,
/// optional exponent: the letter "E", "e", "D" or "d", an optional sign and at least one
/// digit; a letter without digits is not part of the number, so "1E" gives 1) is converted;
/// text that does not begin with a number gives 0. "12.5%" gives 12.5, "E" gives 0, " 7"
/// gives 7. Hexadecimal, "inf" and "nan" texts are not numbers ("0x1A" gives 0, "inf" 0).
/// A value beyond the range of a double gives +-HUGE_VAL; callers decide about ranges.
double text_to_number(std::string_view text);

/// The answer to a number prompt: blanks around it are ignored, an empty answer is 0, and the
/// whole remaining text must be one number; anything else (such as "12X", "1,5", "1E",
/// "0x1A" or "inf") is refused with no value.
std::optional<double> number_answer_value(std::string_view text);

/// Rounds to the nearest integer, an exact half away from zero (2.5 gives 3, -2.5 gives -3).
double round_to_integer(double value);

}  // namespace renewals::format
