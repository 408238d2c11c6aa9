// The garage-only run: the tax of the run's garage rent and the dialogue that asks it.
#include "laser/garage_only.h"

#include <gtest/gtest.h>

#include <string>

#include "laser/lease_form.h"
#include "laser_fixture.h"

namespace renewals::laser {
namespace {

using testing::letter_setup;

// The rate is held in single precision, a hair above 0.1825, and that excess can decide a cent.
// 5244.63 times 0.1825 is 957.144975, which alone would round to 957.14; the excess adds about
// 0.000025, carries the product just past 957.145 and makes the tax 957.15.
TEST(GarageTax, TheSinglePrecisionRateRoundedToCents) {
  EXPECT_EQ(static_cast<double>(garage_tax_rate), 0.18250000476837158);
  struct Case {
    double rent;
    double tax;
  };
  const Case cases[] = {
      {150, 27.38},  // 27.375 and a little: rounded up
      {100, 18.25},
      {0, 0},
      {200, 36.50},
      // The widened single is a little above 0.1825: this rent's tax goes up a cent.
      {5244.63, 957.15},
      {-20, -3.65},
  };
  // The comparison is exact, so garage_tax must return the very double that the two-decimal
  // literal gives, not an unrounded product close to it.
  for (const Case& c : cases) EXPECT_EQ(garage_tax(c.rent), c.tax) << c.rent;
}

// Each test starts with its own office and state, but calls of dialogue within one test share
// both: printed bytes, transcript and rent carry over from one call to the next.
struct GarageOnlyTest : testing::LaserFixture {
  Mode5State state;

  GarageOnlyTest() { harness->run.mode = 5; }
  bool dialogue(std::initializer_list<std::string_view> answers, std::string_view phone = "(212) 555-0100") {
    harness->terminal.push_answers(answers);
    return garage_only_dialogue(harness->answers, harness->printer, state, phone);
  }
};

TEST_F(GarageOnlyTest, TheRentAndTheTaxOfTheRun) {
  ASSERT_TRUE(dialogue({"150", "Y"}));
  EXPECT_EQ(state.garage_rent, 150);
  EXPECT_EQ(state.garage_tax, 27.38);
  EXPECT_EQ(transcript(), "NEW GARAGE RENT (XXX.XX, E=END):150\n\nIS ABOVE CORRECT (Y-N):Y\n");
  EXPECT_EQ(printed(), letter_setup);
}

TEST_F(GarageOnlyTest, EEndsTheRunAndALowerCaseEIsARentOfZero) {
  EXPECT_FALSE(dialogue({"E"}));
  // This check has to come before the second dialogue, because a confirmed rent sends the letter
  // set-up to the same printer.
  EXPECT_EQ(printed(), "");
  ASSERT_TRUE(dialogue({"e", "Y"}));
  EXPECT_EQ(state.garage_rent, 0);
  EXPECT_EQ(state.garage_tax, 0);
}

TEST_F(GarageOnlyTest, AnyTextIsARentByItsLeadingNumber) {
  struct Case {
    std::string_view answer;
    double rent;
  };
  const Case cases[] = {{"-20", -20}, {"175.50 DOLLARS", 175.5}, {"ABC", 0}, {"", 0}, {" 12.5%", 12.5}};
  // The state is not reset between cases, so "ABC" after 175.50 also shows that text without a
  // number overwrites the earlier rent with 0.
  for (const Case& c : cases) {
    ASSERT_TRUE(dialogue({c.answer, "Y"})) << c.answer;
    EXPECT_EQ(state.garage_rent, c.rent) << c.answer;
    EXPECT_EQ(state.garage_tax, garage_tax(c.rent)) << c.answer;
  }
}

TEST_F(GarageOnlyTest, NAsksTheRentAgainOnAClearedScreenAndOnlyCapitalsConfirm) {
  // "y" and "YES" repeat just the confirmation; "N" goes back to the rent question, which then
  // takes the 100.
  ASSERT_TRUE(dialogue({"150", "y", "YES", "N", "100", "Y"}));
  EXPECT_EQ(transcript(),
            "NEW GARAGE RENT (XXX.XX, E=END):150\n"
            "\nIS ABOVE CORRECT (Y-N):y\n"
            "\nIS ABOVE CORRECT (Y-N):YES\n"
            "\nIS ABOVE CORRECT (Y-N):N\n"
            "NEW GARAGE RENT (XXX.XX, E=END):100\n"
            "\nIS ABOVE CORRECT (Y-N):Y\n");
  // The transcript keeps everything ever shown, so the clearing is visible only here: the second
  // rent question stands in the first row.
  EXPECT_EQ(harness->terminal.row_trimmed(1), "NEW GARAGE RENT (XXX.XX, E=END):100");
  EXPECT_EQ(state.garage_rent, 100);
  EXPECT_EQ(state.garage_tax, 18.25);
  EXPECT_EQ(printed(), letter_setup);
}

TEST_F(GarageOnlyTest, WithoutTheOfficeTelephoneNothingIsAskedOrPrinted) {
  harness->terminal.push_answers({"150", "Y"});
  // The empty telephone number is refused before any answer is read, which is why both queued
  // answers are still there afterwards.
  EXPECT_FALSE(garage_only_dialogue(harness->answers, harness->printer, state, ""));
  EXPECT_EQ(transcript(), "OFFICE TELEPHONE NUMBER NOT SET: USE --phone OR phone = IN THE SETTINGS FILE\n");
  EXPECT_EQ(harness->terminal.answers_left(), 2);
  EXPECT_EQ(printed(), "");
}

struct GarageFigures {
  const char* answer;
  const char* offer;  // the first offer line after "(1) year at the rate of $"
  const char* total;
};

TEST_F(GarageOnlyTest, TheFormPrintsTheRentTheTaxAndTheirSum) {
  const GarageFigures cases[] = {
      {"150", "150.00 plus $ 27.38", "177.38"},
      {"100", "100.00 plus $ 18.25", "118.25"},
      {"0", "  0.00 plus $  0.00", "  0.00"},
      // 1,000.00 or more does not fit "###.##": the amount is printed in full, with its comma.
      {"1000", "1,000.00 plus $182.50", "1,182.50"},
      {"6000", "6,000.00 plus $1,095.00", "7,095.00"},
      {"80000", "80,000.00 plus $14,600.00", "94,600.00"},
      {"-1500", "-1,500.00 plus $-273.75", "-1,773.75"},
      // A rent beyond any double still prints, as the mark of a value that does not fit.
      {"1E400", "%inf plus $%inf", "%inf"},
  };
  testing::TenantEntry tenant = testing::plain_tenant();
  tenant.status_code = "G";
  tenant.park_spot = 14;
  select(tenant);
  for (const GarageFigures& c : cases) {
    ASSERT_TRUE(dialogue({c.answer, "Y"}));
    // The dialogue has just sent the letter set-up and the previous case has left its copies;
    // clearing leaves only this case's pages to search.
    harness->device.clear();
    garage_lease_copies(harness->printer, harness->run, harness->building, harness->tenant, harness->context.second(),
                        state, "(212) 555-0100");
    // The closing line end anchors the match: nothing may follow the tax on the offer line.
    EXPECT_NE(printed().find(std::string("(1) year at the rate of $") + c.offer + "\r\n"), std::string::npos)
        << c.answer;
    EXPECT_NE(printed().find(std::string("(18.25% tax) for a total of $") + c.total + " per month."), std::string::npos)
        << c.answer;
    EXPECT_NE(printed().find(std::string("lease at a monthly rate of $") + c.total + ". This renewal"),
              std::string::npos)
        << c.answer;
  }
}

}  // namespace
}  // namespace renewals::laser
