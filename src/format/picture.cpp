#include "format/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace renewals::format {

namespace {

struct Picture {
  int left = 0;      // digit positions left of the point, each "," included
  int decimals = 0;  // "#" after the point
  bool point = false;
  bool commas = false;
};

constexpr Picture parse(std::string_view pic) {
  Picture p;
  for (char c : pic) {
    if (c == '.') {
      p.point = true;
    } else if (c == '#') {
      (p.point ? p.decimals : p.left) += 1;
    } else if (c == ',' && !p.point) {
      p.commas = true;
      p.left += 1;
    }
  }
  return p;
}

// The pictures of the letters, parsed when the program is compiled: one of them is known by
// where its characters are (a picture made at run time never lies there).
constexpr std::string_view known_pictures[] = {pic_4_2c, pic_5_2c, pic_3_2, pic_1_2, pic_3, pic_2};
constexpr std::size_t not_known = std::size(known_pictures);

[[gnu::always_inline]] inline std::size_t known_index(std::string_view pic) {
  for (std::size_t i = 0; i < std::size(known_pictures); ++i) {
    if (pic.data() == known_pictures[i].data() && pic.size() == known_pictures[i].size()) return i;
  }
  return not_known;
}

// The value of magnitude * 10^decimals rounded half away from zero, worked out exactly in
// 64-bit integers: magnitude is mantissa / 2^shift with a 53-bit integer mantissa, so the
// rounded value is (mantissa * 10^decimals) / 2^shift, plus one when the bits shifted out
// are half of 2^shift or more. Every amount of the letters gets here; nothing when the
// numbers do not fit (more than 3 decimals, values at or above 2^64 / 10^decimals, values
// below 2^-11), which the exact printing below handles.
[[gnu::always_inline]] inline std::optional<std::uint64_t> scaled_rounded(double magnitude, int decimals) {
  static constexpr std::uint64_t powers[] = {1, 10, 100, 1000};
  if (decimals < 0 || decimals > 3) return std::nullopt;
  if (magnitude == 0) return 0;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto exponent = static_cast<int>(bits >> 52 & 0x7FF);
  if (exponent == 0) return std::nullopt;  // below the normal range: far below a cent
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const std::uint64_t scaled = mantissa * powers[decimals];  // below 2^63
  const int shift = 1075 - exponent;                         // magnitude = mantissa / 2^shift
  if (shift <= 0) {
    if (-shift >= 64 || scaled > (std::numeric_limits<std::uint64_t>::max() >> -shift)) return std::nullopt;
    return scaled << -shift;
  }
  if (shift >= 64) return std::nullopt;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const bool up = rest >= (std::uint64_t{1} << (shift - 1));
  return (scaled >> shift) + (up ? 1 : 0);
}

// The exact decimal expansion of |value| (glibc prints doubles exactly), rounded to
// `decimals` decimals half away from zero. Returns the integer digits (no leading zeros,
// "" for 0) and the decimal digits.
void rounded_digits(double magnitude, int decimals, std::string& int_digits, std::string& frac_digits) {
  // A double m * 2^e (0.5 <= m < 1) has at most 53 - e fractional binary digits and so at
  // most that many decimal digits: printing that many is exact, with no rounding by printf.
  int e = 0;
  std::frexp(magnitude, &e);
  int precision = std::max(decimals + 1, 53 - e);
  if (precision > 1100) precision = 1100;  // only values far below any cent get here
  char buf[1500];                          // 309 integer digits, the point and 1100 decimals at most
  const int len = std::snprintf(buf, sizeof buf, "%.*f", precision, magnitude);
  const std::string s(buf, static_cast<std::size_t>(len));

  const std::size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(decimals));
  const char next = s[dot + 1 + static_cast<std::size_t>(decimals)];
  if (next >= '5') {  // half or more of the last place: away from zero
    std::size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  const std::size_t int_len = digits.size() - static_cast<std::size_t>(decimals);
  int_digits = digits.substr(0, int_len);
  frac_digits = digits.substr(int_len);
  const std::size_t first = int_digits.find_first_not_of('0');
  int_digits = first == std::string::npos ? std::string() : int_digits.substr(first);
}

/// How a value too wide for its picture is laid out.
enum class Overflow {
  marked,   // "%" and the digits in the picture's own form
  in_full,  // the digits in the picture's comma form, no mark
};

// The text of a value whose digits are known: the sign, the integer digits with their commas
// (or the 0 before the point), the point and the decimals, right-justified in the picture's
// width. When the integer part needs more positions than the picture has: "%" in front, or
// (in full) the comma form with no mark.
std::string laid_out(Picture p, std::size_t width, bool negative, std::string_view int_digits,
                     std::string_view frac_digits, Overflow style) {
  const std::size_t n = int_digits.size();
  const auto left_room = static_cast<std::size_t>(p.left);
  const auto left_size_of = [&](bool commas) { return (negative ? 1 : 0) + n + (commas && n > 0 ? (n - 1) / 3 : 0); };
  const bool overflow = left_size_of(p.commas) > left_room;
  const bool mark = overflow && style == Overflow::marked;
  if (overflow && style == Overflow::in_full) p.commas = true;
  std::size_t left_size = left_size_of(p.commas);
  // The 0 before the point, when there is room for it beside a minus sign.
  const bool zero_before_point = n == 0 && p.left > 0 && (left_size < left_room || !negative);
  if (zero_before_point) ++left_size;
  const std::size_t text_size = left_size + (p.point ? 1 + frac_digits.size() : 0);
  const std::size_t pad = !overflow && text_size < width ? width - text_size : 0;

  // The text is made in place in a string of its final length.
  std::string out((mark ? 1 : 0) + pad + text_size, ' ');
  char* at = out.data();
  if (mark) *at++ = '%';
  at += pad;
  if (negative) *at++ = '-';
  for (std::size_t i = 0; i < n; ++i) {
    if (p.commas && i > 0 && (n - i) % 3 == 0) *at++ = ',';
    *at++ = int_digits[i];
  }
  if (zero_before_point) *at++ = '0';
  if (p.point) {
    *at++ = '.';
    for (const char c : frac_digits) *at++ = c;
  }
  return out;
}

// "000" to "999", three characters each: the digits of a group of three.
constexpr std::array<char, 3000> three_digit_groups = [] {
  std::array<char, 3000> groups{};
  for (std::size_t i = 0; i < 1000; ++i) {
    groups[3 * i] = static_cast<char>('0' + i / 100);
    groups[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
    groups[3 * i + 2] = static_cast<char>('0' + i % 10);
  }
  return groups;
}();

// The last n (1 to 3) digits of the group of three that is value (below 1000), written
// before at; returns the new start. The whole group is copied (a copy of a known size takes
// no call): the 3 - n bytes before the new start are overwritten.
char* group_before(char* at, std::uint64_t value, std::size_t n) {
  std::memcpy(at - 3, three_digit_groups.data() + 3 * value, 3);
  return at - n;
}

// The text of a value that fits its picture, from its rounded value times 10^decimals (at
// most 3 decimals): the same text as laid_out() makes, written from the right so that it
// ends at end, three digits at a time, blanks in front to the picture's width as far as
// begin allows. Returns where it starts, or nullptr when the value needs more positions left
// of the point than the picture has.
[[gnu::always_inline]] inline char* fitted(Picture p, std::size_t width, bool negative, std::uint64_t scaled,
                                           char* begin, char* end) {
  static constexpr std::uint64_t powers[] = {1, 10, 100, 1000};
  char* at = end;
  if (p.decimals > 0) {
    const auto decimals = static_cast<std::size_t>(p.decimals);
    at = group_before(at, scaled % powers[decimals], decimals);
    scaled /= powers[decimals];
  }
  if (p.point) *--at = '.';
  const auto left_room = static_cast<std::size_t>(p.left);
  std::size_t left_size = negative ? 1 : 0;
  if (scaled == 0) {
    // The 0 before the point, when there is room for it beside a minus sign.
    if (p.left > 0 && (left_size < left_room || !negative)) {
      *--at = '0';
      ++left_size;
    }
  } else {
    while (scaled >= 1000) {
      at = group_before(at, scaled % 1000, 3);
      scaled /= 1000;
      left_size += 3;
      if (p.commas) {
        *--at = ',';
        ++left_size;
      }
      if (left_size > left_room) return nullptr;
    }
    const std::size_t n = scaled >= 100 ? 3 : scaled >= 10 ? 2 : 1;
    at = group_before(at, scaled, n);
    left_size += n;
  }
  if (left_size > left_room) return nullptr;
  if (negative) *--at = '-';
  const auto text_size = static_cast<std::size_t>(end - at);
  if (text_size < width) {
    const std::size_t pad = std::min(width - text_size, static_cast<std::size_t>(at - begin));
    static constexpr char blanks[] = "                ";
    constexpr std::size_t few = sizeof blanks - 1;
    if (pad <= few && static_cast<std::size_t>(at - begin) >= few) {
      std::memcpy(at - few, blanks, few);  // as above: the known size, its start counted
    } else {
      std::memset(at - pad, ' ', pad);
    }
    at -= pad;
  }
  return at;
}

// The text of a value that fits known picture I, written to end in [begin, end) (which holds
// any of them): where it starts, or nullptr when the value does not fit (NaN and the
// infinities included).
template <std::size_t I>
[[gnu::always_inline]] inline const char* known_fit(double value, char* begin, char* end) {
  static_assert(I < not_known);
  constexpr Picture p = parse(known_pictures[I]);
  constexpr std::size_t width = known_pictures[I].size();
  const auto scaled = scaled_rounded(std::fabs(value), p.decimals);
  if (!scaled) return nullptr;
  return fitted(p, width, std::signbit(value) && *scaled != 0, *scaled, begin, end);
}

// Every other picture, and every value that does not fit (out of line, so that the known
// pictures' path stays short). Beyond the header: a negative value below 1 whose minus sign
// takes the only digit position left of the point drops the 0 ("-.50" with "#.##"), as the
// old BASIC did. NaN and infinities, which no letter prints, come out as "%" followed by
// "nan", "inf" or "-inf". Text is std::string or Figure: made once from the buffer, with no
// copy after.
template <typename Text>
[[gnu::noinline]] Text any_picture(double value, std::string_view pic, Overflow style) {
  const Picture p = parse(pic);
  const std::size_t width = pic.size();
  if (!std::isfinite(value)) {
    return Text(std::string("%") + (std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf"));
  }

  if (const auto scaled = scaled_rounded(std::fabs(value), p.decimals)) {
    // The text and its blanks in a buffer (a picture wider than it gets the rest of its
    // blanks in front).
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    if (const char* at = fitted(p, width, std::signbit(value) && *scaled != 0, *scaled, buffer, end)) {
      const auto size = static_cast<std::size_t>(end - at);
      if (size >= width) return Text(at, size);
      std::string out(width - size, ' ');
      out.append(at, size);
      return Text(std::move(out));
    }
    static constexpr std::uint64_t powers[] = {1, 10, 100, 1000};
    const std::uint64_t unit = powers[p.decimals];
    const std::uint64_t whole = *scaled / unit;
    std::uint64_t fraction = *scaled % unit;
    char int_digits[24];
    const std::size_t int_len =
        whole == 0 ? 0
                   : static_cast<std::size_t>(std::to_chars(int_digits, int_digits + sizeof int_digits, whole).ptr -
                                              int_digits);
    char frac_digits[3];
    const auto decimals = static_cast<std::size_t>(p.decimals);
    for (std::size_t i = decimals; i > 0; --i, fraction /= 10)
      frac_digits[i - 1] = static_cast<char>('0' + fraction % 10);
    const bool negative = std::signbit(value) && *scaled != 0;
    return Text(laid_out(p, width, negative, std::string_view(int_digits, int_len),
                         std::string_view(frac_digits, decimals), style));
  }

  std::string int_digits, frac_digits;
  rounded_digits(std::fabs(value), p.decimals, int_digits, frac_digits);
  const bool zero = int_digits.empty() && frac_digits.find_first_not_of('0') == std::string::npos;
  const bool negative = std::signbit(value) && !zero;
  return Text(laid_out(p, width, negative, int_digits, frac_digits, style));
}

template <typename Text>
[[gnu::always_inline]] inline Text formatted(double value, std::string_view pic, Overflow style) {
  // One of the letters' pictures, whose value fits it: the picture's form is a constant of
  // the code that lays it out.
  char buffer[64];
  char* const end = buffer + sizeof buffer;
  const char* at = nullptr;
  switch (known_index(pic)) {
    case 0: at = known_fit<0>(value, buffer, end); break;
    case 1: at = known_fit<1>(value, buffer, end); break;
    case 2: at = known_fit<2>(value, buffer, end); break;
    case 3: at = known_fit<3>(value, buffer, end); break;
    case 4: at = known_fit<4>(value, buffer, end); break;
    case 5: at = known_fit<5>(value, buffer, end); break;
    default: break;
  }
  if (at != nullptr) return Text(at, static_cast<std::size_t>(end - at));
  return any_picture<Text>(value, pic, style);
}

}  // namespace

std::string picture(double value, std::string_view pic) { return formatted<std::string>(value, pic, Overflow::marked); }

std::string picture_in_full(double value, std::string_view pic) {
  return formatted<std::string>(value, pic, Overflow::in_full);
}

Figure figure(double value, std::string_view pic) { return formatted<Figure>(value, pic, Overflow::marked); }

Figure figure_in_full(double value, std::string_view pic) { return formatted<Figure>(value, pic, Overflow::in_full); }

}  // namespace renewals::format
