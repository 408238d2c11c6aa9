#include "format/text_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace renewals::format {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The length of the longest leading part of text that forms a number: optional sign, digits,
// optional point and digits (at least one digit in all), optional exponent letter E, e, D or
// d with optional sign and at least one digit. 0 when text does not begin with a number.
// Hexadecimal forms, "inf" and "nan" are not numbers ("0x1A" scans as "0").
std::size_t scan_number(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa_digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++mantissa_digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// A number of at most 15 digits with no exponent (every amount of a record or a letter) is
// its digits as an integer, exact in a double, divided by a power of ten that is exact too:
// one correctly rounded division, so the same double as from_chars gives. Nothing otherwise.
std::optional<double> plain_decimal(std::string_view number) {
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;  // digits after the point, -1 before it
  for (const char c : number) {
    if (c == '.') {
      if (decimals >= 0) return std::nullopt;
      decimals = 0;
      continue;
    }
    if (!is_digit(c) || ++count > 15) return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  const double whole = static_cast<double>(digits);
  return decimals > 0 ? whole / powers[decimals] : whole;
}

// Converts a part accepted by scan_number. Locale-independent (std::from_chars).
double convert(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  if (const auto value = plain_decimal(number)) return negative ? -*value : *value;
  std::string s(number);
  for (char& c : s) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Overflow or underflow: decide by the decimal exponent of the first non-zero digit.
    long exponent = 0;
    bool seen_point = false, seen_nonzero = false;
    std::size_t k = 0;
    for (; k < s.size() && s[k] != 'e'; ++k) {
      if (s[k] == '.') {
        seen_point = true;
      } else if (!seen_nonzero) {
        if (s[k] != '0') {
          seen_nonzero = true;
        } else if (seen_point) {
          --exponent;
        }
      } else if (!seen_point) {
        ++exponent;
      }
    }
    if (k < s.size()) {
      // The explicit exponent, saturated well beyond any double's range.
      long e = 0;
      bool e_negative = false;
      std::size_t m = k + 1;
      if (m < s.size() && (s[m] == '+' || s[m] == '-')) e_negative = s[m++] == '-';
      for (; m < s.size(); ++m) e = std::min(e * 10 + (s[m] - '0'), 100000L);
      exponent += e_negative ? -e : e;
    }
    value = exponent > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

double text_to_number(std::string_view text) {
  text = skip_blanks(text);
  const std::size_t len = scan_number(text);
  if (len == 0) return 0.0;
  return convert(text.substr(0, len));
}

std::optional<double> number_answer_value(std::string_view text) {
  text = skip_blanks(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return 0.0;
  const std::size_t len = scan_number(text);
  if (len == 0 || len != text.size()) return std::nullopt;
  return convert(text);
}

double round_to_integer(double value) { return std::round(value); }

}  // namespace renewals::format
