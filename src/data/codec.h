// The number encodings of the shared record files: int16 and Microsoft Binary Format.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace renewals::data {

/// Two bytes, two's complement, least significant byte first.
std::int16_t decode_int16(std::span<const std::uint8_t, 2> bytes);
std::array<std::uint8_t, 2> encode_int16(std::int16_t value);

/// MBF single, 4 bytes: byte 3 the exponent E, bit 7 of byte 2 the sign, 23 fraction bits.
/// E = 0 is 0 whatever the other bytes hold; E below 3 is below the IEEE normal range and
/// decodes to 0; otherwise the IEEE biased exponent is E - 2 and the fraction is copied.
float decode_mbf_single(std::span<const std::uint8_t, 4> bytes);

/// Zero of either sign and values below the IEEE normal range give four zero bytes.
/// Throws OperationError(ErrorCode::overflow) for a value that MBF cannot hold (IEEE biased
/// exponent above 253, infinities and NaN): never a silently wrong number.
std::array<std::uint8_t, 4> encode_mbf_single(float value);

/// MBF double, 8 bytes: byte 7 the exponent E, bit 7 of byte 6 the sign, 55 fraction bits.
/// E = 0 is 0; otherwise the IEEE biased exponent is E + 894 and the top 52 fraction bits are
/// kept, rounded to the nearest on the 3 bits dropped (a tie goes to the even fraction); a
/// carry out of the fraction raises the exponent.
double decode_mbf_double(std::span<const std::uint8_t, 8> bytes);

/// E = IEEE biased exponent - 894, the 52 fraction bits followed by three 0 bits. Zero and any
/// value with E below 1 give eight zero bytes. Throws OperationError(ErrorCode::overflow) when
/// E would exceed 255, and for infinities and NaN.
std::array<std::uint8_t, 8> encode_mbf_double(double value);

}  // namespace renewals::data
