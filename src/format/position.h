// The 4-digit form of a PCL cursor position.
#pragma once

#include <array>

namespace renewals::format {

/// The decimal digits of p with leading zeros to four digits: 470 gives "0470", 1 gives
/// "0001", 1700 gives "1700". The system only uses positions 0 to 9999; a p outside that
/// range (never sent by the system) is clamped into it, so -5 gives "0000" and
/// 12345 gives "9999", and the result always has exactly four digits.
std::array<char, 4> four_digits(int p);

}  // namespace renewals::format
