#include "format/plain.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace renewals::format {

namespace {

// Significant digits (no trailing zeros) and the decimal exponent x of value = d.ddd x 10^x,
// from printf's %.*e with `digits` significant digits.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal to_decimal(double magnitude, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
  Decimal d;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string layout(bool negative, const Decimal& d, int max_exponent, int min_exponent, char letter) {
  std::string out(1, negative ? '-' : ' ');
  const int n = static_cast<int>(d.digits.size());
  if (d.digits == "0") {
    out += '0';
  } else if (d.exponent >= max_exponent || d.exponent < min_exponent) {
    out += d.digits[0];
    if (n > 1) {
      out += '.';
      out.append(d.digits, 1, std::string::npos);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "%c%c%02d", letter, d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    out += exp;
  } else if (d.exponent >= 0) {
    const int int_len = d.exponent + 1;
    if (n <= int_len) {
      out += d.digits;
      out.append(static_cast<std::size_t>(int_len - n), '0');
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(int_len));
      out += '.';
      out.append(d.digits, static_cast<std::size_t>(int_len), std::string::npos);
    }
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
  }
  out += ' ';
  return out;
}

}  // namespace

PlainInt::PlainInt(long value) {
  // The sign's place, the digits of |value| (LONG_MIN safe: to_chars writes its own minus
  // sign, which takes the sign's place), a blank.
  text_[0] = ' ';
  char* const end = std::to_chars(text_ + (value < 0 ? 0 : 1), text_ + sizeof text_ - 1, value).ptr;
  *end = ' ';
  size_ = static_cast<std::size_t>(end + 1 - text_);
}

std::string plain_int(long value) { return std::string(PlainInt(value).view()); }

// Not a number and the infinities (which no stored value holds) print as " nan ", " inf ",
// "-inf ".
std::string plain_single(float value) {
  if (!std::isfinite(value)) {
    return std::isnan(value) ? " nan " : value < 0 ? "-inf " : " inf ";
  }
  const bool negative = value < 0;  // -0 prints as 0
  const float magnitude = std::fabs(value);
  // A whole number below 10^7 (counts, most answers) is its own shortest form: a single
  // holds every whole number there exactly, 1 apart at most, so no form with fewer digits
  // reads back as the same single.
  if (magnitude < 1e7F && magnitude == std::floor(magnitude)) {
    return plain_int(negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude));
  }
  Decimal d;
  for (int digits = 1; digits <= 7; ++digits) {
    d = to_decimal(magnitude, digits);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(magnitude));
    if (std::strtof(buf, nullptr) == magnitude) break;
  }
  return layout(negative, d, 7, -7, 'E');
}

std::string plain_double(double value) {
  if (!std::isfinite(value)) {
    return std::isnan(value) ? " nan " : value < 0 ? "-inf " : " inf ";
  }
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  Decimal d;
  for (int digits = 1; digits <= 16; ++digits) {
    d = to_decimal(magnitude, digits);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, magnitude);
    if (std::strtod(buf, nullptr) == magnitude) break;
  }
  return layout(negative, d, 16, -16, 'D');
}

std::string number_text(long value) {
  std::string text = plain_int(value);
  text.pop_back();
  return text;
}

std::string single_number_text(float value) {
  std::string text = plain_single(value);
  text.pop_back();
  return text;
}

}  // namespace renewals::format
