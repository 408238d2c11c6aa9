/*
 * Checks that one typed expiry date gives the codes for the leases' end, the same month a year
 * later and the month after the end, and that a malformed answer gives nothing. The month and year
 * that expiry_codes returns then go on to commence_date.
 */
#include "run/expiry.h"

#include <gtest/gtest.h>

namespace renewals::run {
namespace {

// A code is the month times 100 plus the two-digit year. 12/31/99 gives 1299; a year later wraps
// to 1200, and the next month is 1 of year 0, so the start code is 100.
struct ExpiryCase {
  const char* answer;
  std::int16_t exp_code, renew_exp_code, next_month, next_year, renew_start_code;
  const char* commence;
};

class ExpiryCodesTable : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(ExpiryCodesTable, CodesAndCommencementDate) {
  const ExpiryCase& c = GetParam();
  const auto codes = expiry_codes(c.answer);
  // Stops the case here, since the lines below dereference codes.
  ASSERT_TRUE(codes.has_value()) << c.answer;
  EXPECT_EQ(codes->exp_code, c.exp_code);
  EXPECT_EQ(codes->renew_exp_code, c.renew_exp_code);
  EXPECT_EQ(codes->next_month, c.next_month);
  EXPECT_EQ(codes->next_year, c.next_year);
  EXPECT_EQ(codes->renew_start_code, c.renew_start_code);
  EXPECT_EQ(commence_date(codes->next_month, codes->next_year), c.commence);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(OfficeExamples, ExpiryCodesTable,
                         ::testing::Values(ExpiryCase{"12/31/88", 1288, 1289, 1, 89, 189, " 1/01/89"},
                                           ExpiryCase{"06/30/99", 699, 600, 7, 99, 799, " 7/01/99"},
                                           ExpiryCase{"12/31/99", 1299, 1200, 1, 0, 100, " 1/01/00"},
                                           ExpiryCase{"01/31/90", 190, 191, 2, 90, 290, " 2/01/90"},
                                           ExpiryCase{"11/30/08", 1108, 1109, 12, 8, 1208, "12/01/08"},
                                           ExpiryCase{"01/31/27", 127, 128, 2, 27, 227, " 2/01/27"},
                                           // The day is neither checked nor used.
                                           ExpiryCase{"06/xx/89", 689, 690, 7, 89, 789, " 7/01/89"}));
// clang-format on

TEST(ExpiryCodes, RefusedAnswers) {
  // Among these are months outside 01 to 12, dashes for slashes and a missing year.
  for (const char* answer : {"12-31-88", "13/01/88", "00/01/88", "", "1/1/88", "12/31", "AB/CD/EF"}) {
    EXPECT_FALSE(expiry_codes(answer).has_value()) << answer;
  }
}

}  // namespace
}  // namespace renewals::run
