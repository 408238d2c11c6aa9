/*
 * Pins down two ways of reading a number from text, and rounding to a whole number. text_to_number
 * skips leading blanks, takes the number the text begins with and gives 0 where none begins;
 * number_answer_value takes the whole text, blanks around it aside, or refuses it. Both read D as
 * well as E before an exponent and give 0 for blank text. The tables compare values, while the
 * random test compares bits with std::from_chars.
 */
#include "format/text_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>

namespace renewals::format {
namespace {

struct TextCase {
  std::string_view text;
  double value;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TextToNumberTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToNumberTable, Converts) {
  // 0.0 and -0.0 compare equal here, so the rows that expect 0 say nothing about its sign.
  EXPECT_EQ(text_to_number(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(OfficeExamples, TextToNumberTable,
                         ::testing::Values(TextCase{"12.5%", 12.5}, TextCase{"E", 0}, TextCase{" 7", 7},
                                           TextCase{"", 0}, TextCase{"-3.5e2x", -350}));

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    More, TextToNumberTable,
    ::testing::Values(TextCase{"1D3", 1000}, TextCase{"1d3", 1000}, TextCase{"2E-1", 0.2}, TextCase{"1E", 1},
                      TextCase{"1e+", 1}, TextCase{"1E+x", 1}, TextCase{".5", 0.5}, TextCase{"5.", 5}, TextCase{".", 0},
                      TextCase{"-", 0}, TextCase{"+4", 4}, TextCase{"+-4", 0}, TextCase{"0x1A", 0}, TextCase{"inf", 0},
                      TextCase{"nan", 0}, TextCase{"INFINITY", 0}, TextCase{"1e40", 1e40}, TextCase{"1e400", HUGE_VAL},
                      TextCase{"-1e400", -HUGE_VAL}, TextCase{"1e-400", 0}, TextCase{"  -2.5", -2.5},
                      TextCase{"\t3", 3}, TextCase{"12 34", 12}, TextCase{"1,5", 1}, TextCase{"100000e-5", 1},
                      TextCase{"0.001e3", 1}, TextCase{"007", 7}, TextCase{"12/31/88", 12}, TextCase{"X12", 0}));
// clang-format on

TEST(TextToNumber, HugeMantissaOverflows) {
  // 400 nines lie beyond the largest double, about 1.8e308, and give infinity; the 1 after 400
  // zeros below is under the smallest double and gives 0.
  EXPECT_EQ(text_to_number(std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(text_to_number("0." + std::string(400, '0') + "1"), 0.0);
}

// Plain decimals of every length up to 20 digits, the point anywhere or nowhere, leading
// zeros and signs: the nearest double, as the standard library's correctly rounded
// conversion gives it, bit for bit.
TEST(TextToNumber, PlainDecimalsAreTheNearestDouble) {
  // The fixed seed repeats the same texts from run to run, so a failure can be reproduced.
  std::mt19937_64 random(20270630);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 20);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    for (int n = length(random); n > 0; --n) digits += static_cast<char>('0' + digit(random));
    // For the digits 123, 0 gives .123, 3 gives 123. with the point last, and 4, one past the end,
    // leaves the point out.
    const std::size_t point = std::uniform_int_distribution<std::size_t>(0, digits.size() + 1)(random);
    std::string text = digits;
    if (point <= digits.size()) text.insert(point, ".");
    // The expected value is taken before the sign goes in, because std::from_chars does not accept
    // a leading plus.
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    // A blank here stands for no sign, so a third of the texts stay unsigned.
    const char sign = "+- "[i % 3];
    if (sign != ' ') {
      text.insert(0, 1, sign);
      if (sign == '-') expected = -expected;
    }
    const double value = text_to_number(text);
    // Comparing bits tells -0.0 from 0.0 and allows no difference in the last place.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
        << '"' << text << "\" gives " << std::hexfloat << value << " for " << expected;
  }
  EXPECT_TRUE(std::signbit(text_to_number("-0.00")));
  EXPECT_EQ(text_to_number("123456789012345.6"), 123456789012345.6);
  EXPECT_EQ(text_to_number("0.1234567890123456789"), 0.1234567890123456789);
}

TEST(NumberAnswerValue, Accepted) {
  struct Case {
    std::string_view text;
    double value;
  };
  for (const Case& c : {Case{"", 0}, Case{"   ", 0}, Case{" 12 ", 12}, Case{"-3.5E2", -350}, Case{"+7", 7},
                        Case{"1e40", 1e40}, Case{".5", 0.5}, Case{"5.", 5}, Case{"1D2", 100}, Case{"\t8\t", 8}}) {
    const auto v = number_answer_value(c.text);
    // ASSERT leaves the test on an empty result, so the next line never dereferences one.
    ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
  }
}

TEST(NumberAnswerValue, Refused) {
  // Several of these begin with a number that text_to_number would take, such as 1,5 (1) and 12.5%
  // (12.5); here the leftover characters refuse the whole answer.
  for (std::string_view text :
       {"12X", "1,5", "1E", "1e+", "0x1A", "inf", "nan", "E", ".", "-", "1 2", "12.5%", "--1", "A"}) {
    EXPECT_FALSE(number_answer_value(text).has_value()) << '"' << text << '"';
  }
}

TEST(RoundToInteger, HalfAwayFromZero) {
  struct Case {
    double in, out;
  };
  // Unlike round_to_cents, a negative half goes down: -2.5 gives -3. 1.4999999999999998 is the
  // double just below 1.5 and must still give 1.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}, Case{0.5, 1}, Case{-0.5, -1},
                        Case{1.4999999999999998, 1}, Case{0, 0}, Case{7, 7}, Case{9.6, 10}}) {
    EXPECT_EQ(round_to_integer(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace renewals::format
