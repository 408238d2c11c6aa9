// The plain number form: numbers printed without a picture, on the screen and the printer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace renewals::format {

/// A blank (or "-" for a negative value), all the digits, a trailing blank: 7 gives " 7 ".
std::string plain_int(long value);

/// plain_int(value)'s text held in place, with no string: for numbers printed side by side.
class PlainInt {
 public:
  explicit PlainInt(long value);
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[24];  // a sign's place, up to 19 digits, a blank
  std::size_t size_;
};

/// A single: at most 7 significant digits in the shortest form, no trailing zeros, no point
/// for an integral value, no 0 before the point below 1: 7.5 gives " 7.5 ", 0.5 gives " .5 ".
/// Values of 10^7 or more, or below 10^-7 in magnitude (other than 0), are written in
/// exponent notation, "E" with a sign and two digits: 1.5E+08.
std::string plain_single(float value);

/// A double likewise with at most 16 significant digits, exponent notation from 10^16 and
/// below 10^-16, written with "D" as the old BASIC wrote doubles: 1.5D+17.
std::string plain_double(double value);

/// The number text of an integer: its plain number form without the trailing blank, " 7",
/// "12", "-3".
std::string number_text(long value);

/// The number text of a single: its plain number form without the trailing blank, " 9",
/// " 100", " 7.5".
std::string single_number_text(float value);

}  // namespace renewals::format
