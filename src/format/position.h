// The 4-digit form of a PCL cursor position.
#pragma once

#include <array>
#include <cstddef>

namespace renewals::format {

namespace position_digits {

// "00" to "99", two characters each.
inline constexpr std::array<char, 200> two_digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace position_digits

/// The decimal digits of p with leading zeros to four digits: 470 gives "0470", 1 gives
/// "0001", 1700 gives "1700". The system only uses positions 0 to 9999; a p outside that
/// range (never sent by the system) is clamped into it, so -5 gives "0000" and
/// 12345 gives "9999", and the result always has exactly four digits. Inline, so that a
/// position the code names is laid out when the program is compiled.
constexpr std::array<char, 4> four_digits(int p) {
  // The two pairs of digits from a table: one division.
  if (p < 0) p = 0;
  if (p > 9999) p = 9999;
  const auto high = static_cast<std::size_t>(p / 100);
  const auto low = static_cast<std::size_t>(p % 100);
  const auto& pairs = position_digits::two_digit_pairs;
  return {pairs[2 * high], pairs[2 * high + 1], pairs[2 * low], pairs[2 * low + 1]};
}

}  // namespace renewals::format
