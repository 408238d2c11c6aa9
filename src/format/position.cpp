#include "format/position.h"

#include <cstddef>

namespace renewals::format {

namespace {

// "00" to "99", two characters each.
constexpr std::array<char, 200> two_digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace

// The two pairs of digits from a table: one division.
std::array<char, 4> four_digits(int p) {
  if (p < 0) p = 0;
  if (p > 9999) p = 9999;
  const auto high = static_cast<std::size_t>(p / 100);
  const auto low = static_cast<std::size_t>(p % 100);
  return {two_digit_pairs[2 * high], two_digit_pairs[2 * high + 1], two_digit_pairs[2 * low],
          two_digit_pairs[2 * low + 1]};
}

}  // namespace renewals::format
