// The market-rent run: its dialogue on the screen and its tenant step, with the rents typed
// tenant by tenant.
#include "laser/market_rent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laser_fixture.h"

namespace renewals::laser {
namespace {

using testing::letter_setup;
using testing::plain_tenant;
using testing::TenantEntry;

// Runs the two halves of the market-rent run separately: the dialogue that fills the state, and
// the tenant step that reads it. Tests of the tenant step set the state themselves and select a
// tenant first.
struct MarketRentTest : testing::LaserFixture {
  Mode4State state;

  MarketRentTest() { harness->run.mode = 4; }

  void type(std::initializer_list<std::string_view> answers) { harness->terminal.push_answers(answers); }
  // Counts form feeds, one at the end of each copy, so a tenant who is printed gives 3 and one who
  // is passed gives 0.
  int pages() const {
    return static_cast<int>(std::count(harness->device.bytes().begin(), harness->device.bytes().end(), '\f'));
  }
};

TEST_F(MarketRentTest, DialogueAsksAgainAndStartsOverOnAClearedScreen) {
  // "3" is no valid term and is asked again. "y" repeats just the confirmation, while "N" starts
  // over from the first question, where the answers 1 and 7.25 replace the earlier 2 and 5.
  type({"3", "2", "5", "4.5", "y", "N", "1", "7.25", "Y"});
  ASSERT_TRUE(market_rent_dialogue(harness->answers, harness->printer, state));
  EXPECT_EQ(transcript(),
            "(1) OR (2) YEAR RENEWAL:3\n"
            "(1) OR (2) YEAR RENEWAL:2\n"
            "%-INCREASE (XX.X) FOR 1-YR 0R (99)=STOP:5\n"
            "%-INCREASE (XX.X) FOR 2-YRS:4.5\n"
            "\nABOVE CORRECT (Y-N):y\n"
            "\nABOVE CORRECT (Y-N):N\n"
            "(1) OR (2) YEAR RENEWAL:1\n"
            "%-INCREASE (XX.X) FOR 1-YR 0R (99)=STOP:7.25\n"
            "\nABOVE CORRECT (Y-N):Y\n");
  // The screen was cleared before the last showing of the first question.
  EXPECT_EQ(harness->terminal.row_trimmed(1), "(1) OR (2) YEAR RENEWAL:1");
  EXPECT_EQ(state.renew_years, 1);
  EXPECT_EQ(state.mkt_pct_1yr, 7.25f);
  EXPECT_EQ(state.mkt_pct_2yr, 4.5f);  // not asked again: kept
  // On "Y" the laser letter set-up, and nothing else.
  EXPECT_EQ(printed(), letter_setup);
}

TEST_F(MarketRentTest, RentsTypedPerTenantSkipTheTwoYearPercentage) {
  // The 99 at the one-year percentage means that rents are typed for each tenant, so "Y" already
  // answers the confirmation and no two-year percentage is read.
  type({"2", "99", "Y"});
  ASSERT_TRUE(market_rent_dialogue(harness->answers, harness->printer, state));
  EXPECT_EQ(transcript().find("2-YRS"), std::string::npos);
  EXPECT_EQ(state.renew_years, 2);
  EXPECT_EQ(state.mkt_pct_1yr, 99.0f);
}

TEST_F(MarketRentTest, APercentageRunPrintsTheCopiesWithoutAskingAnything) {
  state.mkt_pct_1yr = 3;
  select(plain_tenant());
  market_rent_tenant_step(harness->answers, harness->printer, harness->run, harness->building, harness->tenant,
                          harness->context.second(), state);
  EXPECT_EQ(pages(), 3);
  // With a percentage the rent comes from the tenant's current one, so the step neither shows the
  // tenant line nor waits for an answer.
  EXPECT_EQ(transcript(), "");
  EXPECT_EQ(state.new_rent_1yr, 1234.50 * static_cast<double>(1.03f));
}

TEST_F(MarketRentTest, TheTenantLineInLightRedAndTheRentQuestionInWhite) {
  state.mkt_pct_1yr = 99;
  state.renew_years = 1;
  select(plain_tenant());
  type({"1300"});
  market_rent_tenant_step(harness->answers, harness->printer, harness->run, harness->building, harness->tenant,
                          harness->context.second(), state);
  const std::string tenant_line = "APT:4A      GARCIA, MARIA             APT-RENT:1,234.50";
  EXPECT_EQ(transcript(), "\n" + tenant_line + "\n\nNEW APT-RENT, 1-YR LEASE (99=PASS TENANT):1300\n");
  // Rows: the empty line, the tenant line, the empty line, the question.
  const auto& term = harness->terminal;
  int row = 0;
  for (int r = 1; r <= 25; ++r) {
    // The row is searched for and not assumed; if the line were absent, row would stay 0 and the
    // check below would end the test before the colours are read.
    if (term.row_trimmed(r) == tenant_line) row = r;
  }
  ASSERT_NE(row, 0);
  // The whole line is checked column by column, blanks between the fields included, so a colour
  // change partway through would be noticed.
  for (int col = 1; col <= static_cast<int>(tenant_line.size()); ++col) {
    ASSERT_EQ(term.colours_at(row, col), (platform::Colours{12, 1})) << col;
  }
  EXPECT_EQ(term.row_trimmed(row + 2), "NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):1300");
  EXPECT_EQ(term.colours_at(row + 2, 1), (platform::Colours{15, 1}));
  EXPECT_EQ(pages(), 3);
}

// The answers given to one tenant step and what it must print. The amounts include their leading
// blanks, eight places in all for those below 1,000.
struct TypedCase {
  std::int16_t renew_years;
  std::vector<std::string_view> answers;
  bool printed;
  std::string one_year;   // printed after "(1) year at the rate of $"
  std::string two_years;  // printed after "(2) years at the rate of $", "" when absent
};

// The rent is compared with 99 as a number, so "99.00" passes the tenant as well, while 98.99 and
// 99.01 are rents. The 99 has this meaning at the one-year question alone: typed as the two-year
// rent it is printed as 99.00.
TEST_F(MarketRentTest, NinetyNinePassesTheTenantAndAnyOtherRentIsPrinted) {
  const TypedCase cases[] = {
      {1, {"99"}, false, "", ""},
      {1, {"99.00"}, false, "", ""},
      {1, {"99.01"}, true, "   99.01", ""},
      {1, {"98.99"}, true, "   98.99", ""},
      {1, {"0"}, true, "    0.00", ""},
      {1, {"1500.005"}, true, "1,500.01", ""},
      // A two-year run asks the second rent only for a tenant not passed.
      {2, {"99"}, false, "", ""},
      {2, {"1500", "1600.5"}, true, "1,500.00", "1,600.50"},
      {2, {"99.01", "99"}, true, "   99.01", "   99.00"},
  };
  // One selection serves all the cases, since they differ only in the term and the typed rents.
  select(plain_tenant());
  state.mkt_pct_1yr = 99;
  for (const TypedCase& c : cases) {
    harness->device.clear();
    state.renew_years = c.renew_years;
    for (const auto answer : c.answers) harness->terminal.push_answer(answer);
    market_rent_tenant_step(harness->answers, harness->printer, harness->run, harness->building, harness->tenant,
                            harness->context.second(), state);
    const std::string label = std::string(c.answers.front());
    // No answer may be left over. An unread one would be taken by the next case as its first rent
    // and upset all that follow.
    EXPECT_EQ(harness->terminal.answers_left(), 0) << label;
    if (!c.printed) {
      EXPECT_EQ(printed(), "") << label;
      // For a passed tenant, that the device stayed empty is the whole check; there is no page to
      // search.
      continue;
    }
    EXPECT_EQ(pages(), 3) << label;
    EXPECT_NE(printed().find("(1) year at the rate of $" + c.one_year + " per month."), std::string::npos) << label;
    EXPECT_EQ(printed().find("(2) years at the rate of $" + c.two_years + " per month.") != std::string::npos,
              !c.two_years.empty())
        << label;
  }
}

TEST_F(MarketRentTest, ANonNumericRentIsAskedAgain) {
  state.mkt_pct_1yr = 99;
  state.renew_years = 1;
  select(plain_tenant());
  // Unlike the garage rent, where text without a number counts as 0, "ABC" is refused here and the
  // question is put again, so 1400 becomes the rent.
  type({"ABC", "1400"});
  market_rent_tenant_step(harness->answers, harness->printer, harness->run, harness->building, harness->tenant,
                          harness->context.second(), state);
  EXPECT_EQ(state.new_rent_1yr, 1400.0);
  EXPECT_EQ(pages(), 3);
}

}  // namespace
}  // namespace renewals::laser
