#include "format/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace renewals::format {
namespace {

struct PictureCase {
  double value;
  std::string_view pic;
  std::string_view out;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.value << " with \"" << c.pic << "\""; }

class PictureTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTable, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(picture(c.value, c.pic), c.out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OfficeExamples, PictureTable,
                         ::testing::Values(PictureCase{1234.5, pic_4_2c, "1,234.50"},
                                           PictureCase{45, pic_4_2c, "   45.00"},
                                           PictureCase{0.5, pic_4_2c, "    0.50"}, PictureCase{7, pic_3, "  7"},
                                           PictureCase{12345.678, pic_5_2c, "12,345.68"},
                                           PictureCase{0, pic_4_2c, "    0.00"},
                                           PictureCase{9999.994, pic_4_2c, "9,999.99"},
                                           PictureCase{5.5, pic_3_2, "  5.50"}, PictureCase{1.5, pic_1_2, "1.50"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rounding, PictureTable,
                         ::testing::Values(PictureCase{0.125, pic_1_2, "0.13"},  // exact half: away from zero
                                           PictureCase{2.675, pic_1_2, "2.67"},  // binary value is below the half
                                           PictureCase{0.005, pic_1_2, "0.01"},  // binary value is above the half
                                           PictureCase{0.015, pic_1_2, "0.01"},  // binary value is below the half
                                           PictureCase{-0.125, pic_3_2, " -0.13"},
                                           PictureCase{9.995, pic_1_2, "9.99"},    // binary value is below the half
                                           PictureCase{9.996, pic_1_2, "%10.00"},  // rounds up past the width
                                           PictureCase{0.4, pic_3, "  0"}, PictureCase{0.5, pic_3, "  1"},
                                           PictureCase{2.5, pic_2, " 3"}, PictureCase{-2.5, pic_2, "-3"},
                                           PictureCase{99.5, pic_2, "%100"}, PictureCase{999.994, pic_3_2, "999.99"},
                                           PictureCase{99999.99, pic_5_2c, "99,999.99"},
                                           PictureCase{1000, pic_4_2c, "1,000.00"},
                                           PictureCase{999.999, pic_4_2c, "1,000.00"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Negative, PictureTable,
                         ::testing::Values(PictureCase{-5.5, pic_3_2, " -5.50"}, PictureCase{-99.99, pic_3_2, "-99.99"},
                                           PictureCase{-999.99, pic_3_2, "%-999.99"},
                                           PictureCase{-1234.5, pic_5_2c, "-1,234.50"},
                                           PictureCase{-1234.5, pic_4_2c, "%-1,234.50"},
                                           PictureCase{-0.5, pic_3_2, " -0.50"}, PictureCase{-0.5, pic_1_2, "-.50"},
                                           PictureCase{-5, pic_1_2, "%-5.00"}, PictureCase{-0.001, pic_3_2, "  0.00"},
                                           PictureCase{-0.0, pic_4_2c, "    0.00"}, PictureCase{-0.4, pic_3, "  0"},
                                           PictureCase{-7, pic_3, " -7"}, PictureCase{-99, pic_3, "-99"},
                                           PictureCase{-100, pic_3, "%-100"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Overflow, PictureTable,
                         ::testing::Values(PictureCase{12345.678, pic_4_2c, "%12,345.68"},
                                           PictureCase{10000, pic_4_2c, "%10,000.00"},
                                           PictureCase{1234567.891, pic_4_2c, "%1,234,567.89"},
                                           PictureCase{100000, pic_5_2c, "%100,000.00"},
                                           PictureCase{1000, pic_3_2, "%1000.00"}, PictureCase{10, pic_1_2, "%10.00"},
                                           PictureCase{1000, pic_3, "%1000"}, PictureCase{100, pic_2, "%100"}));
// clang-format on

TEST(Picture, WidthIsThePictureWidthWhenTheValueFits) {
  for (auto pic : {pic_4_2c, pic_5_2c, pic_3_2, pic_1_2, pic_3, pic_2}) {
    for (double v : {0.0, 1.0, 9.99, 0.01, -0.01}) {
      EXPECT_EQ(picture(v, pic).size(), pic.size()) << v << " " << pic;
    }
  }
}

// The amounts rounded from their exact binary value, checked against the exact decimal
// expansion that printf gives (glibc prints every digit of a double): random amounts of
// either sign of every size the pictures hold and beyond, and the doubles next to each half
// cent, where rounding half away from zero decides.
std::string exact_rounded(double value, int decimals) {
  // A double of 2^-20 or more has at most 53 + 20 binary and so decimal places.
  EXPECT_TRUE(value == 0 || value >= std::ldexp(1.0, -20)) << value;
  std::vector<char> buf(200);
  const int len = std::snprintf(buf.data(), buf.size(), "%.80f", value);
  std::string s(buf.data(), static_cast<std::size_t>(len));
  const std::size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(decimals));
  if (s[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    std::size_t i = digits.size();
    for (;;) {
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        break;
      }
      --i;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  const std::size_t int_len = digits.size() - static_cast<std::size_t>(decimals);
  std::string whole = digits.substr(0, int_len);
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  return decimals == 0 ? whole : whole + "." + digits.substr(int_len);
}

// The picture of an amount from its rounded text (no sign): the minus sign before the
// digits, the 0 before the point unless only the minus sign fits there, "%" in front when
// the integer part is wider than the picture's positions left of the point.
std::string laid_out(const std::string& rounded, std::string_view pic, bool negative) {
  const bool commas = pic.find(',') != std::string_view::npos;
  const std::size_t room = std::min(pic.find('.'), pic.size());
  const std::size_t dot = rounded.find('.');
  const std::string whole = rounded.substr(0, dot);
  std::string left = negative ? "-" : "";
  if (whole != "0") {
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (commas && i > 0 && (whole.size() - i) % 3 == 0) left += ',';
      left += whole[i];
    }
  } else if (!negative || room > 1) {
    left += '0';
  }
  const std::string text = left + (dot == std::string::npos ? "" : rounded.substr(dot));
  if (left.size() > room) return "%" + text;
  return std::string(pic.size() > text.size() ? pic.size() - text.size() : 0, ' ') + text;
}

TEST(Picture, RoundsTheExactBinaryValue) {
  struct Range {
    std::string_view pic;
    int decimals;
    double below;  // the largest amount the picture holds
  };
  std::mt19937_64 random(20270630);
  int checked = 0;
  // Besides the letters' pictures, pictures made at run time: three decimals and groups of
  // three, one decimal, and one wider than any letter's field.
  const std::string groups = "###,###,###.###";
  const std::string one_decimal = "####.#";
  const std::string wide = std::string(70, '#') + ".#";
  for (const Range& r : {Range{pic_4_2c, 2, 9999.99}, Range{pic_5_2c, 2, 99999.99}, Range{pic_3_2, 2, 999.99},
                         Range{pic_1_2, 2, 9.99}, Range{pic_3, 0, 999}, Range{pic_2, 0, 99},
                         Range{groups, 3, 999999999.999}, Range{one_decimal, 1, 9999.9}, Range{wide, 1, 1e12}}) {
    SCOPED_TRACE(std::string(r.pic));
    std::uniform_real_distribution<double> amount(0, r.below);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) values.push_back(amount(random));
    // The halves of the last place and the doubles on either side of them.
    const double step = std::pow(10.0, -r.decimals);
    std::uniform_int_distribution<long> place(0, static_cast<long>(r.below / step) - 1);
    for (int i = 0; i < 1000; ++i) {
      const double half = (static_cast<double>(place(random)) + 0.5) * step;
      values.push_back(half);
      values.push_back(std::nextafter(half, 0.0));
      values.push_back(std::nextafter(half, 1e9));
    }
    for (const double exact_half : {0.125, 0.375, 2.5, 0.5, 40.625, 1234.875, 0.005, 0.015, 0.0}) {
      if (exact_half < r.below) values.push_back(exact_half);
    }
    // Beyond what the picture holds, to a hundred times more.
    std::uniform_real_distribution<double> beyond(r.below, r.below * 100);
    for (int i = 0; i < 500; ++i) values.push_back(beyond(random));
    for (const double v : values) {
      const std::string rounded = exact_rounded(v, r.decimals);
      const bool zero = rounded.find_first_not_of("0.") == std::string::npos;
      ASSERT_EQ(picture(v, r.pic), laid_out(rounded, r.pic, false)) << std::hexfloat << v;
      ASSERT_EQ(picture(-v, r.pic), laid_out(rounded, r.pic, !zero)) << std::hexfloat << -v;
      // The figures that the printer takes unlooked-at are the same texts.
      ASSERT_EQ(figure(v, r.pic).view(), picture(v, r.pic)) << std::hexfloat << v;
      ASSERT_EQ(figure_in_full(-v, r.pic).view(), picture_in_full(-v, r.pic)) << std::hexfloat << -v;
      // A letter's picture is laid out by code of its own; the same picture made at run time
      // (its characters elsewhere) goes the general way and must give the same texts.
      const std::string copy(r.pic);
      ASSERT_EQ(figure(-v, copy).view(), picture(-v, r.pic)) << std::hexfloat << -v;
      ASSERT_EQ(figure_in_full(v, copy).view(), picture_in_full(v, r.pic)) << std::hexfloat << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

// An amount a tenant reads: the picture's text when it fits, else the whole amount in the
// comma form of the picture, from the picture's first position on, without a mark.
class InFullTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(InFullTable, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(picture_in_full(c.value, c.pic), c.out);
  EXPECT_EQ(figure_in_full(c.value, c.pic).view(), c.out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fits, InFullTable,
                         ::testing::Values(PictureCase{1234.5, pic_4_2c, "1,234.50"},
                                           PictureCase{45, pic_4_2c, "   45.00"},
                                           PictureCase{999.994, pic_3_2, "999.99"},
                                           PictureCase{9.99, pic_1_2, "9.99"},
                                           PictureCase{99999.99, pic_5_2c, "99,999.99"},
                                           PictureCase{-99.99, pic_3_2, "-99.99"},
                                           PictureCase{-0.5, pic_1_2, "-.50"}, PictureCase{7, pic_3, "  7"}));
INSTANTIATE_TEST_SUITE_P(TooWide, InFullTable,
                         ::testing::Values(PictureCase{1010, pic_3_2, "1,010.00"},
                                           PictureCase{1500, pic_3_2, "1,500.00"},
                                           PictureCase{999.995, pic_3_2, "1,000.00"},  // rounds up past the width
                                           PictureCase{99999.99, pic_3_2, "99,999.99"},
                                           PictureCase{12.5, pic_1_2, "12.50"},
                                           PictureCase{9.996, pic_1_2, "10.00"},
                                           PictureCase{1234.5, pic_1_2, "1,234.50"},
                                           PictureCase{12345.678, pic_4_2c, "12,345.68"},
                                           PictureCase{10000, pic_4_2c, "10,000.00"},
                                           PictureCase{99999.99, pic_4_2c, "99,999.99"},
                                           PictureCase{1234567.891, pic_4_2c, "1,234,567.89"},
                                           PictureCase{100000, pic_5_2c, "100,000.00"},
                                           PictureCase{-999.99, pic_3_2, "-999.99"},
                                           PictureCase{-1500, pic_3_2, "-1,500.00"},
                                           PictureCase{-5, pic_1_2, "-5.00"},
                                           PictureCase{1000, pic_3, "1,000"}, PictureCase{100, pic_2, "100"},
                                           PictureCase{1e20, pic_4_2c, "100,000,000,000,000,000,000.00"},
                                           PictureCase{HUGE_VAL, pic_3_2, "%inf"}));
// clang-format on

// The whole rounded amount in the comma form: sign, digits with commas, the decimals.
std::string in_full(const std::string& rounded, bool negative) {
  const std::size_t dot = rounded.find('.');
  const std::string whole = rounded.substr(0, dot);
  std::string text = negative ? "-" : "";
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  return text + (dot == std::string::npos ? "" : rounded.substr(dot));
}

TEST(Picture, InFullIsThePictureOrTheWholeAmountNeverWiderThanTheMarkedForm) {
  std::mt19937_64 random(20270131);
  int widened = 0;
  for (const auto& [pic, decimals, below] :
       {std::tuple{pic_4_2c, 2, 9999.99}, std::tuple{pic_5_2c, 2, 99999.99}, std::tuple{pic_3_2, 2, 999.99},
        std::tuple{pic_1_2, 2, 9.99}, std::tuple{pic_3, 0, 999.0}, std::tuple{pic_2, 0, 99.0}}) {
    SCOPED_TRACE(std::string(pic));
    std::uniform_real_distribution<double> amount(0, 999999.99);
    for (int i = 0; i < 4000; ++i) {
      const double magnitude = i < 2000 ? amount(random) * below / 999999.99 * 3 : amount(random);
      for (const double v : {magnitude, -magnitude}) {
        const std::string marked = picture(v, pic);
        const std::string full = picture_in_full(v, pic);
        if (marked[0] != '%') {
          ASSERT_EQ(full, marked) << std::hexfloat << v;
          continue;
        }
        const std::string rounded = exact_rounded(std::fabs(v), decimals);
        ASSERT_EQ(full, in_full(rounded, v < 0)) << std::hexfloat << v;
        ASSERT_LE(full.size(), marked.size()) << std::hexfloat << v;
        ++widened;
      }
    }
  }
  EXPECT_GT(widened, 10000);
}

TEST(Picture, AmountsBeyondTheQuickWayAreExactToo) {
  // Below 2^-11, and at 2^64 and beyond: the digits printed by printf.
  EXPECT_EQ(picture(0.0004, pic_1_2), "0.00");
  EXPECT_EQ(picture(0.00049999, pic_3), "  0");
  EXPECT_EQ(picture(std::ldexp(1.0, -12), pic_4_2c), "    0.00");
  EXPECT_EQ(picture(std::ldexp(1.0, 64), pic_3), "%18446744073709551616");
  EXPECT_EQ(picture(std::ldexp(1.0, 64), pic_2), "%18446744073709551616");
  EXPECT_EQ(picture(1e20, pic_4_2c), "%100,000,000,000,000,000,000.00");
  EXPECT_EQ(picture(std::ldexp(1.0, 57) + 64.0, pic_1_2), "%144115188075855936.00");
  EXPECT_EQ(picture(-1e-300, pic_3_2), "  0.00");
}

}  // namespace
}  // namespace renewals::format
