/*
 * Checks round_to_cents against a table, and separately the single-precision product 0.001 * 5
 * that lies just above 0.005. In the table a half goes up, not away from zero: 12.345 gives 12.35,
 * but -1.235 gives -1.23.
 */
#include "format/round.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace renewals::format {
namespace {

TEST(RoundToCents, HalfIsTheSingleNearestToFiveThousandths) {
  // volatile makes the multiplication happen at run time and each step be stored as a float, with
  // no extra precision kept.
  volatile float thousandth = 0.001f;
  volatile float half = thousandth * 5.0f;
  char buf[64];
  // A float of this size is a multiple of 2^-31, so 31 decimals print it exactly.
  std::snprintf(buf, sizeof buf, "%.31f", static_cast<double>(half));
  EXPECT_EQ(std::string(buf), "0.0050000003539025783538818359375");
}

struct RoundCase {
  double in;
  double out;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.in; }

class RoundToCentsTable : public ::testing::TestWithParam<RoundCase> {};

// The comparison has no tolerance: the result must be the very double that the expected literal
// stands for.
TEST_P(RoundToCentsTable, Rounds) { EXPECT_EQ(round_to_cents(GetParam().in), GetParam().out) << GetParam().in; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(OfficeExamples, RoundToCentsTable,
                         ::testing::Values(RoundCase{0.0, 0.0}, RoundCase{0.004, 0.0}, RoundCase{0.005, 0.01},
                                           RoundCase{99.995, 100.0}, RoundCase{1.1, 1.1}, RoundCase{100.125, 100.13},
                                           RoundCase{12.345, 12.35}, RoundCase{456.7849999, 456.78},
                                           RoundCase{1234.56, 1234.56}, RoundCase{-1.234, -1.23},
                                           RoundCase{-1.236, -1.24}, RoundCase{-1.235, -1.23},
                                           RoundCase{0.0049999, 0.0}));
// clang-format on

}  // namespace
}  // namespace renewals::format
