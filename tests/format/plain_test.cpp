/*
 * Checks the text given for numbers printed without a picture: a minus sign or a blank in front,
 * the digits, and one blank behind. Tables pin the values where plain digits give way to exponent
 * form, and a sweep of whole singles is compared with std::to_chars. The tests share no state, so
 * their order does not matter.
 */
#include "format/plain.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace renewals::format {
namespace {

TEST(PlainInt, Table) {
  struct Case {
    long value;
    const char* out;
  };
  for (const Case& c : {Case{0, " 0 "}, Case{7, " 7 "}, Case{-12, "-12 "}, Case{32767, " 32767 "},
                        Case{-32768, "-32768 "}, Case{1234567890, " 1234567890 "}}) {
    EXPECT_EQ(plain_int(c.value), c.out) << c.value;
    EXPECT_EQ(PlainInt(c.value).view(), c.out) << c.value;
  }
  // The magnitude of LONG_MIN does not fit in a long, so negating it would overflow; the expected
  // text is therefore cut from its decimal string.
  EXPECT_EQ(plain_int(LONG_MIN), "-" + std::to_string(LONG_MIN).substr(1) + " ");
  EXPECT_EQ(PlainInt(LONG_MIN).view(), plain_int(LONG_MIN));
  EXPECT_EQ(PlainInt(LONG_MAX).view(), " " + std::to_string(LONG_MAX) + " ");
}

TEST(PlainSingle, Table) {
  struct Case {
    float value;
    const char* out;
  };
  // Seven digits are the limit: 9999999 stays as digits while 1e7 becomes 1E+07, and .0000001
  // fills seven places while 1.5e-8 needs the exponent. Negative zero prints without its sign.
  for (const Case& c : {
           Case{12.25f, " 12.25 "},
           Case{7.5f, " 7.5 "},
           Case{0.5f, " .5 "},
           Case{3.0f, " 3 "},
           Case{0.0f, " 0 "},
           Case{-0.0f, " 0 "},
           Case{-0.5f, "-.5 "},
           Case{-12.0f, "-12 "},
           Case{0.1f, " .1 "},
           Case{100.13f, " 100.13 "},
           Case{1.0f / 3.0f, " .3333333 "},
           Case{2.0f / 3.0f, " .6666667 "},
           Case{123456.7f, " 123456.7 "},
           Case{9999999.0f, " 9999999 "},
           Case{1e7f, " 1E+07 "},
           Case{1.5e8f, " 1.5E+08 "},
           Case{-1.5e8f, "-1.5E+08 "},
           Case{1e-7f, " .0000001 "},
           Case{1.5e-8f, " 1.5E-08 "},
           Case{0.05f, " .05 "},
           Case{1.1f, " 1.1 "},
           Case{3e38f, " 3E+38 "},
       }) {
    EXPECT_EQ(plain_single(c.value), c.out) << c.value;
  }
}

// A whole number below 10^7 prints as its digits: the shortest fixed form that reads back as
// the same single, which to_chars finds by its own means.
TEST(PlainSingle, WholeNumbersBelowTenMillionAreTheirDigits) {
  std::mt19937 random(27);
  std::uniform_int_distribution<long> whole(0, 9999999);
  std::vector<long> values;
  for (long v = 0; v <= 20000; ++v) values.push_back(v);
  for (int i = 0; i < 20000; ++i) values.push_back(whole(random));
  for (const long v : values) {
    for (const long signed_value : {v, -v}) {
      // The cast is exact, since a float holds every whole number up to 2^24 = 16777216.
      const auto single = static_cast<float>(signed_value);
      char buf[64];
      const auto end = std::to_chars(buf, buf + sizeof buf, single, std::chars_format::fixed).ptr;
      std::string expected(buf, end);
      // to_chars writes a minus sign but nothing for a positive number, so the leading blank is
      // added here.
      expected = (expected[0] == '-' ? "" : " ") + expected + " ";
      if (signed_value == 0) expected = " 0 ";
      ASSERT_EQ(plain_single(single), expected) << signed_value;
    }
  }
}

TEST(PlainDouble, Table) {
  struct Case {
    double value;
    const char* out;
  };
  // Sixteen digits are the limit, and the exponent letter is D. The sum 0.1 + 0.2 is
  // 0.30000000000000004 at seventeen digits, so it prints as .3.
  for (const Case& c : {
           Case{0.1, " .1 "},
           Case{0.0, " 0 "},
           Case{7.0, " 7 "},
           Case{-12.5, "-12.5 "},
           Case{100.13, " 100.13 "},
           Case{1.0 / 3.0, " .3333333333333333 "},
           Case{0.1 + 0.2, " .3 "},  // 16 digits at most
           Case{1234567890123456.0, " 1234567890123456 "},
           Case{1e16, " 1D+16 "},
           Case{1.5e17, " 1.5D+17 "},
           Case{1e-16, " .0000000000000001 "},
           Case{1e-17, " 1D-17 "},
           Case{1e300, " 1D+300 "},
           Case{-2.5e-200, "-2.5D-200 "},
       }) {
    EXPECT_EQ(plain_double(c.value), c.out) << c.value;
  }
}

}  // namespace
}  // namespace renewals::format
