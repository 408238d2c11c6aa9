/*
 * Checks the conversions between C++ numbers and the little-endian int16 and Microsoft Binary
 * Format (MBF) bytes of the records. The tables of paired values and bytes run both ways through
 * the encoder and the decoder, while the decode-only tables hold bytes that the encoder would not
 * give back or that need a second look. Sweeps over many bit patterns then check that value to
 * bytes to value is exact. What is too small to store becomes all zero bytes, and what is too
 * large, infinite or not a number must throw an overflow error.
 */
#include "data/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/error.h"

namespace renewals::data {
namespace {

using B2 = std::array<std::uint8_t, 2>;
using B4 = std::array<std::uint8_t, 4>;
using B8 = std::array<std::uint8_t, 8>;

// The array's size picks the overload: 4 bytes decode as an MBF single, 8 as an MBF double and 2
// as an int16. The fixed-extent span makes a wrong length a compile error.
float dec(const B4& b) { return decode_mbf_single(std::span<const std::uint8_t, 4>(b)); }
double dec(const B8& b) { return decode_mbf_double(std::span<const std::uint8_t, 8>(b)); }
std::int16_t dec(const B2& b) { return decode_int16(std::span<const std::uint8_t, 2>(b)); }

// Runs f and gives the code of the OperationError it throws. An exception of another type is not
// caught here and fails the test by itself.
template <typename F>
ErrorCode error_of(F f) {
  try {
    f();
  } catch (const OperationError& e) {
    return e.code();
  }
  // Reached only when f threw nothing; the tests compare this 0 with the code they expect.
  return static_cast<ErrorCode>(0);
}

// ---- int16 ------------------------------------------------------------------------------
struct Int16Case {
  std::int16_t value;
  // Low byte first: 998 is 0x03E6 and is stored as E6 03; -2 is 0xFFFE in two's complement and is
  // stored as FE FF.
  B2 bytes;
};
class Int16Test : public ::testing::TestWithParam<Int16Case> {};
TEST_P(Int16Test, EncodesAndDecodes) {
  EXPECT_EQ(encode_int16(GetParam().value), GetParam().bytes);
  EXPECT_EQ(dec(GetParam().bytes), GetParam().value);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Codec, Int16Test,
                         ::testing::Values(Int16Case{0, {0x00, 0x00}}, Int16Case{1, {0x01, 0x00}},
                                           Int16Case{10, {0x0A, 0x00}}, Int16Case{998, {0xE6, 0x03}},
                                           Int16Case{1288, {0x08, 0x05}}, Int16Case{190, {0xBE, 0x00}},
                                           Int16Case{100, {0x64, 0x00}}, Int16Case{-1, {0xFF, 0xFF}},
                                           Int16Case{-2, {0xFE, 0xFF}}, Int16Case{32767, {0xFF, 0x7F}},
                                           Int16Case{-32768, {0x00, 0x80}}, Int16Case{256, {0x00, 0x01}}));
// clang-format on

TEST(Int16, AllValuesRoundTrip) {
  // The counter is an int because an int16 could never exceed 32767, so the loop would have no
  // end.
  for (int v = -32768; v <= 32767; ++v) {
    const auto b = encode_int16(static_cast<std::int16_t>(v));
    ASSERT_EQ(dec(b), v);
  }
}

// ---- MBF single -------------------------------------------------------------------------
struct SingleCase {
  float value;
  // Three fraction bytes, lowest first, then the exponent byte E. The top bit of the third byte is
  // the sign and takes the place of the leading 1, which is not stored. The value is 1.fraction
  // times 2^(E-129): 100 is 1.5625 * 2^6, so E is 135 (0x87) and the third byte is 0.5625 * 128 =
  // 72 (0x48). For -100 the sign bit turns 0x48 into 0xC8.
  B4 bytes;
};
class SingleTest : public ::testing::TestWithParam<SingleCase> {};
TEST_P(SingleTest, EncodesAndDecodes) {
  EXPECT_EQ(encode_mbf_single(GetParam().value), GetParam().bytes);
  // Exact equality is meant: an MBF single and a normal IEEE single both keep 23 fraction bits, so
  // nothing is rounded.
  EXPECT_EQ(dec(GetParam().bytes), GetParam().value);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codec, SingleTest,
    ::testing::Values(SingleCase{100.0f, {0x00, 0x00, 0x48, 0x87}},  // the office's examples
                      SingleCase{300.0f, {0x00, 0x00, 0x16, 0x89}}, SingleCase{1.0f, {0x00, 0x00, 0x00, 0x81}},
                      SingleCase{-1.0f, {0x00, 0x00, 0x80, 0x81}}, SingleCase{0.5f, {0x00, 0x00, 0x00, 0x80}},
                      SingleCase{2.0f, {0x00, 0x00, 0x00, 0x82}}, SingleCase{-100.0f, {0x00, 0x00, 0xC8, 0x87}},
                      SingleCase{12.5f, {0x00, 0x00, 0x48, 0x84}}, SingleCase{0.0f, {0x00, 0x00, 0x00, 0x00}},
                      // largest storable: IEEE biased exponent 253
                      SingleCase{std::bit_cast<float>(0x7EFFFFFFu), {0xFF, 0xFF, 0x7F, 0xFF}},
                      // smallest normal IEEE single
                      SingleCase{std::numeric_limits<float>::min(), {0x00, 0x00, 0x00, 0x03}}));
// clang-format on

struct SingleDecodeCase {
  // E is the IEEE biased exponent plus 2. Bytes with E of 1 or 2 would need an IEEE exponent below
  // 1, outside the normal range, and so they read as zero like E = 0. Zero encodes as four zero
  // bytes, so those rows cannot be checked in the other direction.
  B4 bytes;
  float value;
};
class SingleDecodeTest : public ::testing::TestWithParam<SingleDecodeCase> {};
TEST_P(SingleDecodeTest, Decodes) {
  const float v = dec(GetParam().bytes);
  EXPECT_EQ(v, GetParam().value);
  // -0.0f compares equal to 0.0f, so the comparison above would let a negative zero through. The
  // row with only the sign bit set (0x80 in the third byte) needs this check.
  if (GetParam().value == 0.0f) {
    EXPECT_FALSE(std::signbit(v));
  }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Codec, SingleDecodeTest,
                         ::testing::Values(SingleDecodeCase{{0x12, 0x34, 0xD6, 0x00}, 0.0f},  // E = 0 whatever else
                                           SingleDecodeCase{{0xFF, 0xFF, 0xFF, 0x00}, 0.0f},
                                           SingleDecodeCase{{0x00, 0x00, 0x80, 0x00}, 0.0f},
                                           SingleDecodeCase{{0x00, 0x00, 0x00, 0x01},
                                                            0.0f},  // E = 1, 2: below the normal range
                                           SingleDecodeCase{{0xAB, 0xCD, 0xEF, 0x01}, 0.0f},
                                           SingleDecodeCase{{0xAB, 0xCD, 0xEF, 0x02}, 0.0f},
                                           SingleDecodeCase{{0x00, 0x00, 0x00, 0x02}, 0.0f},
                                           SingleDecodeCase{{0x01, 0x00, 0x00, 0x81}, 1.0f + 0x1p-23f}));
// clang-format on

TEST(MbfSingle, NegativeZeroAndSubnormalsGiveZeroBytes) {
  // MBF has no negative zero, so the sign is dropped too and the bytes are all zero.
  EXPECT_EQ(encode_mbf_single(-0.0f), (B4{0, 0, 0, 0}));
  EXPECT_EQ(encode_mbf_single(std::numeric_limits<float>::denorm_min()), (B4{0, 0, 0, 0}));
  EXPECT_EQ(encode_mbf_single(-std::numeric_limits<float>::denorm_min()), (B4{0, 0, 0, 0}));
  // 0x007FFFFF is the largest subnormal, one step below the smallest normal single, which is
  // stored with E = 3.
  EXPECT_EQ(encode_mbf_single(std::bit_cast<float>(0x007FFFFFu)), (B4{0, 0, 0, 0}));
}

TEST(MbfSingle, WhatCannotBeStoredThrowsOverflow) {
  // 0x7F000000 is 2^127, the first value past the largest storable one: its IEEE exponent 254
  // would need E = 256, which does not fit in a byte.
  const float cases[] = {std::bit_cast<float>(0x7F000000u),      std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),     std::bit_cast<float>(0xFF000000u),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (float f : cases) {
    EXPECT_EQ(error_of([&] { encode_mbf_single(f); }), ErrorCode::overflow) << f;
  }
}

TEST(MbfSingle, ManyValuesRoundTrip) {
  std::vector<float> values = {0.01f, 0.1f,  1.0f / 3.0f,    3.14159f,  99.99f,    1234.56f,    1e-30f,
                               1e30f, 1e38f, 1.1754944e-38f, 0x1p-125f, 0x1p+126f, 123456789.0f};
  // Steps through the bit patterns of the normal singles, from the smallest up to those with IEEE
  // exponent 253. The step is no power of two, so the low fraction bits vary along with the
  // exponent.
  for (std::uint32_t bits = 0x00800000u; bits < 0x7F000000u; bits += 0x00012345u) {
    values.push_back(std::bit_cast<float>(bits));
  }
  for (float v : values) {
    for (float s : {v, -v}) {
      const B4 b = encode_mbf_single(s);
      ASSERT_EQ(dec(b), s) << s;
      // Encoding the decoded value again must give the same bytes, so reading a field and writing
      // it back does not alter the record.
      ASSERT_EQ(encode_mbf_single(dec(b)), b);
    }
  }
}

TEST(MbfSingle, EveryExponentByteAtLeast3RoundTripsBytes) {
  // Starts at 3 because lower exponent bytes decode to zero and would come back as four zero
  // bytes.
  for (int e = 3; e <= 255; ++e) {
    // Odd exponents get the sign bit (0x9E), even ones do not (0x1E), so both signs are covered
    // with the same fraction.
    const B4 b{0x5A, 0xC3, static_cast<std::uint8_t>(e & 1 ? 0x9E : 0x1E), static_cast<std::uint8_t>(e)};
    ASSERT_EQ(encode_mbf_single(dec(b)), b) << e;
  }
}

// ---- MBF double -------------------------------------------------------------------------
B8 double_bytes(std::uint64_t fraction55, unsigned e, bool negative = false) {
  B8 b{};
  // Spreads the fraction over bytes 0 to 6, lowest byte first.
  for (std::size_t i = 0; i < 7; ++i) b[i] = static_cast<std::uint8_t>((fraction55 >> (8 * i)) & 0xFF);
  // Bit 55 belongs to the sign and not to the fraction, so it is cleared before the sign is put
  // in.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x7F) | (negative ? 0x80 : 0));
  b[7] = static_cast<std::uint8_t>(e);
  return b;
}

struct DoubleCase {
  double value;
  // Seven fraction bytes with the sign in the top bit of the seventh, then E, with the same
  // exponent rule as the single. The fraction has 55 bits against 52 in an IEEE double, so
  // encoding shifts it left by 3 and loses nothing.
  B8 bytes;
};
class DoubleTest : public ::testing::TestWithParam<DoubleCase> {};
TEST_P(DoubleTest, EncodesAndDecodes) {
  EXPECT_EQ(encode_mbf_double(GetParam().value), GetParam().bytes);
  EXPECT_EQ(dec(GetParam().bytes), GetParam().value);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codec, DoubleTest,
    ::testing::Values(DoubleCase{100.0, {0, 0, 0, 0, 0, 0, 0x48, 0x87}},
                      DoubleCase{300.0, {0, 0, 0, 0, 0, 0, 0x16, 0x89}},
                      DoubleCase{1.0, {0, 0, 0, 0, 0, 0, 0x00, 0x81}}, DoubleCase{-1.0, {0, 0, 0, 0, 0, 0, 0x80, 0x81}},
                      DoubleCase{1250.75, {0, 0, 0, 0, 0, 0x58, 0x1C, 0x8B}}, DoubleCase{0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
                      // 1 + 2^-52: lowest fraction bit of IEEE is bit 3 of the MBF fraction
                      DoubleCase{1.0 + 0x1p-52, {0x08, 0, 0, 0, 0, 0, 0x00, 0x81}},
                      // largest storable: E = 255, all fraction bits
                      DoubleCase{std::bit_cast<double>((std::uint64_t{255 + 894} << 52) | 0xFFFFFFFFFFFFFull),
                                 {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}},
                      // smallest storable: E = 1
                      DoubleCase{0x1p-128, {0, 0, 0, 0, 0, 0, 0x00, 0x01}}));
// clang-format on

struct DoubleDecodeCase {
  const char* name;
  // Decoding must drop the lowest 3 of the 55 fraction bits, rounding to nearest with ties to
  // even. In 0b0100 the dropped bits are 100, a tie, and the kept bit is 0, so it stays at 1.0; in
  // 0b1100 the kept bit is 1, so it goes up to 2 * 2^-52. A fraction of all ones carries into the
  // exponent: with E = 0x81 it becomes 2.0.
  B8 bytes;
  double value;
};
class DoubleDecodeTest : public ::testing::TestWithParam<DoubleDecodeCase> {};
TEST_P(DoubleDecodeTest, Decodes) { EXPECT_EQ(dec(GetParam().bytes), GetParam().value) << GetParam().name; }
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codec, DoubleDecodeTest,
    ::testing::Values(
        DoubleDecodeCase{"E=0 with other bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 0.0},
        DoubleDecodeCase{"E=0 sign only", {0, 0, 0, 0, 0, 0, 0x80, 0x00}, 0.0},
        DoubleDecodeCase{"dropped 001 rounds down", double_bytes(0b001, 0x81), 1.0},
        DoubleDecodeCase{"dropped 011 rounds down", double_bytes(0b011, 0x81), 1.0},
        DoubleDecodeCase{"dropped 101 rounds up", double_bytes(0b101, 0x81), 1.0 + 0x1p-52},
        DoubleDecodeCase{"dropped 111 rounds up", double_bytes(0b111, 0x81), 1.0 + 0x1p-52},
        DoubleDecodeCase{"tie to even (down)", double_bytes(0b0100, 0x81), 1.0},
        DoubleDecodeCase{"tie to even (up)", double_bytes(0b1100, 0x81), 1.0 + 2 * 0x1p-52},
        DoubleDecodeCase{"tie negative", double_bytes(0b1100, 0x81, true), -(1.0 + 2 * 0x1p-52)},
        DoubleDecodeCase{"carry into exponent", double_bytes((std::uint64_t{1} << 55) - 1, 0x81), 2.0},
        DoubleDecodeCase{"carry, negative", double_bytes((std::uint64_t{1} << 55) - 1, 0x87, true), -128.0},
        DoubleDecodeCase{"carry at top exponent", double_bytes((std::uint64_t{1} << 55) - 1, 0xFF), 0x1p+127},
        DoubleDecodeCase{"all ones below tie no carry", double_bytes((std::uint64_t{1} << 55) - 5, 0x81),
                         2.0 - 0x1p-52}));
// clang-format on

TEST(MbfDouble, TooSmallGivesZeroBytes) {
  // 2^-129 would need E = 0, which means zero, so it is stored as zero and no error is raised.
  EXPECT_EQ(encode_mbf_double(0x1p-129), B8{});
  EXPECT_EQ(encode_mbf_double(-0x1p-129), B8{});
  EXPECT_EQ(encode_mbf_double(1e-300), B8{});
  EXPECT_EQ(encode_mbf_double(-0.0), B8{});
  EXPECT_EQ(encode_mbf_double(std::numeric_limits<double>::denorm_min()), B8{});
}

TEST(MbfDouble, WhatCannotBeStoredThrowsOverflow) {
  const double cases[] = {0x1p+127 * 2.0,
                          -0x1p+128,
                          1e300,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double d : cases) {
    EXPECT_EQ(error_of([&] { encode_mbf_double(d); }), ErrorCode::overflow) << d;
  }
}

TEST(MbfDouble, ManyValuesRoundTrip) {
  std::vector<double> values = {0.01, 0.1, 1.0 / 3.0, 1234.56, 99999.99, 1e-38, 1e38, 0x1p-128, 1750.25};
  // E is the IEEE biased exponent minus 894, so 895 up to but not including 1150 covers E from 1
  // to 255. The step is about a fourteenth of one exponent, so each is met several times.
  for (std::uint64_t bits = std::uint64_t{895} << 52; bits < (std::uint64_t{1150} << 52);
       bits += 0x0001234567890ABCull) {
    values.push_back(std::bit_cast<double>(bits));
  }
  for (double v : values) {
    for (double s : {v, -v}) {
      const B8 b = encode_mbf_double(s);
      // Holds without a tolerance because the 3 extra fraction bits of an encoded double are zero,
      // so decoding has nothing to round.
      ASSERT_EQ(dec(b), s) << s;
      ASSERT_EQ(encode_mbf_double(dec(b)), b);
    }
  }
}

TEST(MbfDouble, SinglesOfMoneyAreExact) {
  for (int cents = -100000; cents <= 100000; cents += 7) {
    // Most amounts, such as 0.07, have no exact binary form; the test asks that the nearest double
    // survives storage unchanged, not that the cents do.
    const double v = cents / 100.0;
    ASSERT_EQ(dec(encode_mbf_double(v)), v);
  }
}

}  // namespace
}  // namespace renewals::data
