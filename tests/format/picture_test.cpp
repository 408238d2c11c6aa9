#include "format/picture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace renewals::format {
namespace {

struct PictureCase {
  double value;
  std::string_view pic;
  std::string_view out;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.value << " with \"" << c.pic << "\"";
}

class PictureTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTable, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(picture(c.value, c.pic), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    OfficeExamples, PictureTable,
    ::testing::Values(PictureCase{1234.5, pic_4_2c, "1,234.50"},
                      PictureCase{45, pic_4_2c, "   45.00"},
                      PictureCase{0.5, pic_4_2c, "    0.50"},
                      PictureCase{7, pic_3, "  7"},
                      PictureCase{12345.678, pic_5_2c, "12,345.68"},
                      PictureCase{0, pic_4_2c, "    0.00"},
                      PictureCase{9999.994, pic_4_2c, "9,999.99"},
                      PictureCase{5.5, pic_3_2, "  5.50"},
                      PictureCase{1.5, pic_1_2, "1.50"}));

INSTANTIATE_TEST_SUITE_P(
    Rounding, PictureTable,
    ::testing::Values(PictureCase{0.125, pic_1_2, "0.13"},    // exact half: away from zero
                      PictureCase{2.675, pic_1_2, "2.67"},    // binary value is below the half
                      PictureCase{0.005, pic_1_2, "0.01"},    // binary value is above the half
                      PictureCase{0.015, pic_1_2, "0.01"},    // binary value is below the half
                      PictureCase{-0.125, pic_3_2, " -0.13"},
                      PictureCase{9.995, pic_1_2, "9.99"},    // binary value is below the half
                      PictureCase{9.996, pic_1_2, "%10.00"},  // rounds up past the width
                      PictureCase{0.4, pic_3, "  0"},
                      PictureCase{0.5, pic_3, "  1"},
                      PictureCase{2.5, pic_2, " 3"},
                      PictureCase{-2.5, pic_2, "-3"},
                      PictureCase{99.5, pic_2, "%100"},
                      PictureCase{999.994, pic_3_2, "999.99"},
                      PictureCase{99999.99, pic_5_2c, "99,999.99"},
                      PictureCase{1000, pic_4_2c, "1,000.00"},
                      PictureCase{999.999, pic_4_2c, "1,000.00"}));

INSTANTIATE_TEST_SUITE_P(
    Negative, PictureTable,
    ::testing::Values(PictureCase{-5.5, pic_3_2, " -5.50"},
                      PictureCase{-99.99, pic_3_2, "-99.99"},
                      PictureCase{-999.99, pic_3_2, "%-999.99"},
                      PictureCase{-1234.5, pic_5_2c, "-1,234.50"},
                      PictureCase{-1234.5, pic_4_2c, "%-1,234.50"},
                      PictureCase{-0.5, pic_3_2, " -0.50"},
                      PictureCase{-0.5, pic_1_2, "-.50"},
                      PictureCase{-5, pic_1_2, "%-5.00"},
                      PictureCase{-0.001, pic_3_2, "  0.00"},
                      PictureCase{-0.0, pic_4_2c, "    0.00"},
                      PictureCase{-0.4, pic_3, "  0"},
                      PictureCase{-7, pic_3, " -7"},
                      PictureCase{-99, pic_3, "-99"},
                      PictureCase{-100, pic_3, "%-100"}));

INSTANTIATE_TEST_SUITE_P(
    Overflow, PictureTable,
    ::testing::Values(PictureCase{12345.678, pic_4_2c, "%12,345.68"},
                      PictureCase{10000, pic_4_2c, "%10,000.00"},
                      PictureCase{1234567.891, pic_4_2c, "%1,234,567.89"},
                      PictureCase{100000, pic_5_2c, "%100,000.00"},
                      PictureCase{1000, pic_3_2, "%1000.00"},
                      PictureCase{10, pic_1_2, "%10.00"},
                      PictureCase{1000, pic_3, "%1000"},
                      PictureCase{100, pic_2, "%100"}));

TEST(Picture, WidthIsThePictureWidthWhenTheValueFits) {
  for (auto pic : {pic_4_2c, pic_5_2c, pic_3_2, pic_1_2, pic_3, pic_2}) {
    for (double v : {0.0, 1.0, 9.99, 0.01, -0.01}) {
      EXPECT_EQ(picture(v, pic).size(), pic.size()) << v << " " << pic;
    }
  }
}

}  // namespace
}  // namespace renewals::format
