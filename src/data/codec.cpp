/*
 * Converts record fields between their stored bytes, lowest byte first, and native numbers: 16-bit
 * integers and MBF floating point. MBF keeps the exponent in the last byte and the sign in the top
 * bit of the byte before it, so the conversions move those bits and shift the exponent bias, by 2
 * for singles and 894 for doubles. Encoders throw OperationError for a value too large or not
 * finite and store zero for one too small.
 */
#include "data/codec.h"

#include <bit>
#include <cmath>
#include <string>

#include "platform/error.h"

namespace renewals::data {

namespace {

[[noreturn]] void overflow(const char* what, double value) {
  throw OperationError(ErrorCode::overflow, std::string(what) + ": " + std::to_string(value) + " cannot be stored");
}

}  // namespace

std::int16_t decode_int16(std::span<const std::uint8_t, 2> bytes) {
  // The bytes FE FF give 0xFFFE, which is -2 once taken as signed.
  const auto u = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  return static_cast<std::int16_t>(u);
}

std::array<std::uint8_t, 2> encode_int16(std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
}

float decode_mbf_single(std::span<const std::uint8_t, 4> bytes) {
  const unsigned e = bytes[3];
  if (e < 3) return 0.0f;  // E = 0 is zero; E = 1, 2 lie below the IEEE normal range
  const std::uint32_t sign = bytes[2] >> 7;
  const std::uint32_t fraction =
      (static_cast<std::uint32_t>(bytes[2] & 0x7F) << 16) | (static_cast<std::uint32_t>(bytes[1]) << 8) | bytes[0];
  // 1.0 is stored as 00 00 81 in its upper bytes: exponent 129 becomes 127, the IEEE exponent of
  // 1.0.
  const std::uint32_t bits = (sign << 31) | ((e - 2) << 23) | fraction;
  return std::bit_cast<float>(bits);
}

std::array<std::uint8_t, 4> encode_mbf_single(float value) {
  if (!std::isfinite(value)) overflow("MBF single", value);
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  if (exponent == 0) return {0, 0, 0, 0};  // zero of either sign, subnormal values
  // 253 + 2 fills the exponent byte at 255. 254 would wrap to 0 and read back as zero, so values
  // from 2^127 up are refused.
  if (exponent > 253) overflow("MBF single", value);
  const std::uint32_t sign = bits >> 31;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  return {static_cast<std::uint8_t>(fraction & 0xFF), static_cast<std::uint8_t>((fraction >> 8) & 0xFF),
          static_cast<std::uint8_t>(((fraction >> 16) & 0x7F) | (sign << 7)), static_cast<std::uint8_t>(exponent + 2)};
}

double decode_mbf_double(std::span<const std::uint8_t, 8> bytes) {
  const std::uint64_t e = bytes[7];
  if (e == 0) return 0.0;
  const std::uint64_t sign = bytes[6] >> 7;
  std::uint64_t fraction55 = bytes[6] & 0x7F;
  for (int i = 5; i >= 0; --i) fraction55 = (fraction55 << 8) | bytes[static_cast<std::size_t>(i)];
  // MBF has 55 fraction bits and a double 52, so three are dropped, rounding to nearest with ties
  // to even: a dropped 5 rounds up, 3 down, and 4 only when the kept fraction is odd.
  std::uint64_t fraction = fraction55 >> 3;
  const std::uint64_t dropped = fraction55 & 7;
  if (dropped > 4 || (dropped == 4 && (fraction & 1) != 0)) ++fraction;
  std::uint64_t exponent = e + 894;
  // A fraction of all ones that rounds up becomes 2^52, which would overlap the exponent bits; the
  // value is then the next power of two with an empty fraction.
  if (fraction == (std::uint64_t{1} << 52)) {  // carry out of the fraction
    fraction = 0;
    ++exponent;
  }
  return std::bit_cast<double>((sign << 63) | (exponent << 52) | fraction);
}

std::array<std::uint8_t, 8> encode_mbf_double(double value) {
  if (!std::isfinite(value)) overflow("MBF double", value);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto exponent = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
  const std::int64_t e = exponent - 894;
  // 2^-128 gives e = 1, the smallest stored; 2^-129 gives 0 and becomes zero without an error.
  if (exponent == 0 || e < 1) return {};  // zero, subnormal or too small for MBF
  if (e > 255) overflow("MBF double", value);
  const std::uint64_t sign = bits >> 63;
  // The three added low bits are zero, so nothing is rounded and decoding gives back the same
  // double.
  const std::uint64_t fraction55 = (bits & ((std::uint64_t{1} << 52) - 1)) << 3;
  std::array<std::uint8_t, 8> out{};
  for (std::size_t i = 0; i < 7; ++i) out[i] = static_cast<std::uint8_t>((fraction55 >> (8 * i)) & 0xFF);
  out[6] = static_cast<std::uint8_t>((out[6] & 0x7F) | (sign << 7));
  out[7] = static_cast<std::uint8_t>(e);
  return out;
}

}  // namespace renewals::data
