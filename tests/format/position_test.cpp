/*
 * Checks that four_digits gives a position as exactly four characters, first by a table with
 * values outside the range, then for every value from 0 to 9999 against printf.
 */
#include "format/position.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace renewals::format {
namespace {

TEST(FourDigit, Table) {
  struct Case {
    int p;
    const char* out;
  };
  // Values outside the range go to its nearest end: -5 gives 0000 and 10000 gives 9999.
  for (const Case& c : {Case{470, "0470"}, Case{1, "0001"}, Case{1700, "1700"}, Case{0, "0000"}, Case{9999, "9999"},
                        Case{55, "0055"}, Case{-5, "0000"}, Case{10000, "9999"}, Case{123456, "9999"}}) {
    const std::array<char, 4> digits = four_digits(c.p);
    // The array has no terminating zero, so the string is built from its two ends.
    EXPECT_EQ(std::string(digits.begin(), digits.end()), c.out) << c.p;
  }
}

// Every position the system can send: its four digits with leading zeros.
TEST(FourDigit, EveryPositionIsItsDecimalDigits) {
  for (int p = 0; p <= 9999; ++p) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04d", p);
    const std::array<char, 4> digits = four_digits(p);
    ASSERT_EQ(std::string(digits.begin(), digits.end()), expected) << p;
  }
}

}  // namespace
}  // namespace renewals::format
