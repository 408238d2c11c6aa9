// The New York letter of mode 1 on the laser printer: pages against the golden files, the
// century rule, the security places and the position of the next page.
#include "laser/new_york_laser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "laser_fixture.h"

namespace renewals::laser {
namespace {

using testing::blanks;
using testing::esc;
using testing::field;
using testing::plain_tenant;
using testing::printed_lines;
using testing::TenantEntry;

struct LaserLetterTest : testing::LaserFixture {
  newyork::RenewalOptions options;
  newyork::RenewalDates dates{" 2/01/27", "01/31/28", "01/31/29"};
  printer::LaserState laser;

  LaserLetterTest() {
    run::RunParameters& run = harness->run;
    run.mode = 1;
    run.printer = run::PrinterChoice::laser;
    run.pct_1yr = 3;
    run.pct_2yr = 4.5f;
    run.min_rent_override = 0;
    run.min_amt_flag = false;
    options.include_garage = true;
    options.lawful_provisions = 2;
    options.written_agreements = 1;
    laser.top_margin = 470;
  }

  std::vector<std::string> letter(const TenantEntry& tenant, newyork::RunLines* run_lines = nullptr) {
    harness->device.clear();
    select(tenant);
    laser_new_york_letter(harness->printer, harness->run, harness->building, harness->tenant, harness->context.second(),
                          options, dates, laser, nullptr, run_lines);
    return printed_lines(printed());
  }

  /// The mailing tenant with parking: the SM rule's note and a parking base rent.
  static TenantEntry mailing_tenant() {
    // The namespace is needed here: without it the name would find this member function, which
    // would call itself without end.
    TenantEntry tenant = testing::mailing_tenant();
    tenant.status_code = "B";
    tenant.apt_rent = 980.50;
    tenant.cur_sec = 900.00;
    tenant.park_rent1 = 150.00f;
    tenant.park_base_rent = 40.00f;
    tenant.park_spot = 12;
    tenant.rent_note = "SM    12.50";
    return tenant;
  }
};

TEST_F(LaserLetterTest, PageOfATenantWithoutASecondName) {
  letter(plain_tenant());
  testing::golden.expect("mode1-laser-no-second-name", printed());
}

TEST_F(LaserLetterTest, PageOfATenantWithASecondNameWrittenToAtItsMailingAddress) {
  letter(mailing_tenant());
  testing::golden.expect("mode1-laser-second-name-mailing", printed());
}

TEST_F(LaserLetterTest, PageOfAGarageTenantWithOneTermAndNoSecurity) {
  // A two-year percentage of 0 means that only the one-year term is offered.
  harness->run.pct_2yr = 0;
  letter(testing::garage_tenant());
  testing::golden.expect("mode1-laser-garage-one-year", printed());
}

TEST_F(LaserLetterTest, TheLaserColumnsOfTheTermLinesAndTheShift) {
  // Starts from 0 to show that printing the page itself sets the shift to 3.
  harness->run.column_shift = 0;
  const auto lines = letter(plain_tenant());
  EXPECT_EQ(harness->run.column_shift, 3);
  // Rent at 10, percentage at 22, increase at 30, total at 71.
  EXPECT_EQ(lines.at(17), blanks(9) + "1,234.50" + blanks(4) + "3.00" + blanks(4) + " 37.03" + blanks(35) + "1,271.53");
  // The second term does not repeat the rent, so its line begins with the percentage at column 22.
  // 4.5 % of 1,234.50 is 55.5525, printed as 55.55, and the total is 1,290.05.
  EXPECT_EQ(lines.at(18), blanks(21) + "4.50" + blanks(4) + " 55.55" + blanks(35) + "1,290.05");
}

TEST_F(LaserLetterTest, TheCenturyOfTheExpiryYear) {
  struct Case {
    const char* expire_date;
    const char* century;
  };
  // The rule changes between 80 and 81: years 00 to 80 belong to 20xx and years 81 to 99 to 19xx.
  // Both sides of the change and both ends of the range are listed.
  const Case cases[] = {{"01/31/80", "20"}, {"01/31/81", "19"}, {"12/31/99", "19"},
                        {"01/31/00", "20"}, {"01/31/27", "20"}, {"01/31/79", "20"}};
  for (const Case& c : cases) EXPECT_EQ(newyork::expiry_century(c.expire_date), c.century) << c.expire_date;
  harness->run.expire_date = "06/30/81";
  EXPECT_EQ(letter(plain_tenant()).at(9), blanks(45) + "06" + blanks(3) + "30" + blanks(3) + "1981");
  harness->run.expire_date = "06/30/80";
  EXPECT_EQ(letter(plain_tenant()).at(9), blanks(45) + "06" + blanks(3) + "30" + blanks(3) + "2080");
}

TEST_F(LaserLetterTest, SecurityDifferencesAndTheEmptyTwoYearLine) {
  struct Case {
    const char* what;
    float pct_2yr;
    double sec;
    std::string line;  // the security line
  };
  const std::string current = blanks(10);
  // The rent of 1,234.50 gives totals of 1,271.53 and 1,290.05, and each place shows its total
  // less the current security. With 1,280 the first difference is negative, so its eight columns
  // stay blank and the second, 10.05, keeps its place. The one-term lines fit a two-year total of
  // 0: less 1,200 it is negative and left out, less 0 it prints as 0.00.
  const Case cases[] = {
      {"both terms", 4.5f, 1200, current + "1,200.00" + blanks(23) + "   71.53" + blanks(9) + "   90.05"},
      {"one term", 0, 1200, current + "1,200.00" + blanks(23) + "   71.53"},
      {"one term, no security: 0.00 on the two-year place", 0, 0,
       current + "    0.00" + blanks(23) + "1,271.53" + blanks(9) + "    0.00"},
      {"security above both totals", 4.5f, 1300, current + "1,300.00" + blanks(23)},
      {"security between the totals", 4.5f, 1280,
       current + "1,280.00" + blanks(23) + blanks(8) + blanks(9) + "   10.05"},
  };
  for (const Case& c : cases) {
    harness->run.pct_2yr = c.pct_2yr;
    TenantEntry tenant = plain_tenant();
    tenant.cur_sec = c.sec;
    const auto lines = letter(tenant);
    EXPECT_EQ(lines.at(28), c.line) << c.what;
    if (c.pct_2yr == 0) {
      // The line of the term that is not offered is empty but still present, which keeps the
      // security line at index 28.
      EXPECT_EQ(lines.at(18), "") << c.what;
    }
  }
}

TEST_F(LaserLetterTest, TheParkingAmountOfTheSmRuleAndTheCurrentGarage) {
  // Garage rent not included: the SM rule renews the parking amount and the page shows the
  // current amount; the current garage line stays empty.
  options.include_garage = false;
  auto lines = letter(mailing_tenant());
  EXPECT_EQ(lines.at(30), blanks(6) + " 40.00");
  EXPECT_EQ(lines.at(31), "");
  // The note's 12.50 is added once for the first term and twice for the second: 40.00 + 12.50 =
  // 52.50 and 40.00 + 25.00 = 65.00.
  EXPECT_NE(lines.at(17).find("   52.50"), std::string::npos);
  EXPECT_NE(lines.at(18).find("   65.00"), std::string::npos);
  // Included: the renewed garage rent in the term lines and the current one on its line.
  options.include_garage = true;
  lines = letter(mailing_tenant());
  EXPECT_EQ(lines.at(30), "");
  EXPECT_EQ(lines.at(31), blanks(28) + "GARAGE" + blanks(13) + "150.00");
}

/// A printer line of texts at their columns (counted from 1).
std::string at_columns(std::initializer_list<std::pair<int, const char*>> items) {
  std::string text;
  for (const auto& [column, item] : items) {
    // Pads with blanks up to the item's column. Items must come in ascending order and each must
    // end before the next one's column, because resize would otherwise cut off text already
    // placed. Columns start at 1; a 0 would turn into a huge size.
    text.resize(static_cast<std::size_t>(column - 1), ' ');
    text += item;
  }
  return text;
}

// Amounts too wide for their pictures are printed in full from the first column of their
// picture, without a mark: up to 99,999.99 (and percentages up to 999.99) each ends before the
// next item's column, so every item of the pre-printed sheet stays where it is printed and the
// page keeps its lines.
TEST_F(LaserLetterTest, WideAmountsKeepEveryItemInItsColumn) {
  struct Case {
    const char* what;
    double apt_rent, cur_sec;
    float park_rent1, park_base_rent;
    const char* status_code;
    const char* rent_note;
    float pct_1yr, pct_2yr;
    bool include_garage;
    std::string term1, term2, security, parking, garage;  // lines 18, 19, 29, 31 and 32
  };
  // In the first case 12.5 % of 80,000 is 10,000 and the garage rent of 8,000 becomes 9,000, which
  // makes a total of 99,000; less the security of 12,000 that leaves 87,000. In the SM case
  // 12,345.50 + 12.50 = 12,358.00 is added to the renewed rent of 1,040.00 for 13,398.00. The
  // garage tenant has no apartment rent, so columns 10 and 30 stay empty while the percentage is
  // still printed.
  const Case cases[] = {
      {"rent, increase, total, security and differences of 10,000 or more; garage rent of 1,000 or more", 80000, 12000,
       8000, 0, "A", "", 12.5f, 6, true,
       at_columns({{10, "80,000.00"}, {22, "12.50"}, {30, "10,000.00"}, {60, "9,000.00"}, {71, "99,000.00"}}),
       at_columns({{22, "6.00"}, {30, "4,800.00"}, {60, "8,480.00"}, {71, "93,280.00"}}),
       at_columns({{11, "12,000.00"}, {42, "87,000.00"}, {59, "81,280.00"}}), "",
       at_columns({{29, "GARAGE"}, {48, "8,000.00"}})},
      {"garage tenant: renewed garage rent, totals and current garage rent of 10,000 or more", 0, 0, 50000, 0, "G", "",
       12.5f, 6, true, at_columns({{22, "12.50"}, {60, "56,250.00"}, {71, "56,250.00"}}),
       at_columns({{22, "6.00"}, {60, "53,000.00"}, {71, "53,000.00"}}),
       at_columns({{11, "    0.00"}, {42, "56,250.00"}, {59, "53,000.00"}}), "",
       at_columns({{29, "GARAGE"}, {48, "50,000.00"}})},
      {"SM rule: current and renewed parking amounts of 10,000 or more", 1000, 950, 40, 12345.5f, "A", "SM    12.50", 4,
       6, false, at_columns({{10, "1,000.00"}, {22, "4.00"}, {30, " 40.00"}, {60, "12,358.00"}, {71, "13,398.00"}}),
       at_columns({{22, "6.00"}, {30, " 60.00"}, {60, "12,370.50"}, {71, "13,430.50"}}),
       at_columns({{11, "  950.00"}, {42, "12,448.00"}, {59, "12,480.50"}}), at_columns({{7, "12,345.50"}}), ""},
      {"percentages up to 999.99", 10, 0, 0, 0, "A", "", 999.99f, 100, true,
       at_columns({{10, "   10.00"}, {22, "999.99"}, {30, "100.00"}, {71, "  110.00"}}),
       at_columns({{22, "100.00"}, {30, " 10.00"}, {71, "   20.00"}}),
       at_columns({{11, "    0.00"}, {42, "  110.00"}, {59, "   20.00"}}), "", ""},
  };
  // The length of an ordinary page, taken before the loop changes any setting, is the measure for
  // every wide page.
  const std::size_t page_lines = letter(plain_tenant()).size();
  for (const Case& c : cases) {
    harness->run.pct_1yr = c.pct_1yr;
    harness->run.pct_2yr = c.pct_2yr;
    options.include_garage = c.include_garage;
    TenantEntry tenant = plain_tenant();
    tenant.apt_rent = c.apt_rent;
    tenant.cur_sec = c.cur_sec;
    tenant.park_rent1 = c.park_rent1;
    tenant.park_base_rent = c.park_base_rent;
    tenant.status_code = c.status_code;
    tenant.rent_note = c.rent_note;
    const auto lines = letter(tenant);
    // Stops the test here when the length differs, since the indexes below would then point at
    // other lines.
    ASSERT_EQ(lines.size(), page_lines) << c.what;
    EXPECT_EQ(lines.at(17), c.term1) << c.what;
    EXPECT_EQ(lines.at(18), c.term2) << c.what;
    EXPECT_EQ(lines.at(28), c.security) << c.what;
    EXPECT_EQ(lines.at(30), c.parking) << c.what;
    EXPECT_EQ(lines.at(31), c.garage) << c.what;
    // Percentages are printed as bare numbers, so a percent sign anywhere on the page could only
    // be an overflow mark.
    EXPECT_EQ(printed().find('%'), std::string::npos) << c.what;
  }
}

TEST_F(LaserLetterTest, TheBuildingAddressBesideTheAccountOnlyForAMailingAddress) {
  auto lines = letter(mailing_tenant());
  EXPECT_EQ(lines.at(24),
            blanks(9) + " 1 - 12 " + blanks(7) + field("100 RIVERSIDE DRIVE", 22) + " APT:" + field("5C", 6));
  // The 24 blanks are the 9, 8 and 7 columns before the street in the line above, so the city
  // stands directly under it.
  EXPECT_EQ(lines.at(25), blanks(24) + field("NEW YORK, NY 10024", 22));
  lines = letter(plain_tenant());
  EXPECT_EQ(lines.at(24), blanks(9) + " 1 - 10 ");
  EXPECT_EQ(lines.at(25), "");
  // The lines below stand at the same height in both cases.
  EXPECT_EQ(lines.at(28).substr(0, 18), blanks(10) + "1,200.00");
}

TEST_F(LaserLetterTest, TheLandlordBlockWithAndWithoutASecondName) {
  const std::string landlord1 = field("RIVERSIDE MGMT. CORP.", 22) + " AAF";
  const std::string owner = field("RIVERSIDE OWNERS LLC", 22);
  const std::string landlord2 = field("250 WEST 57TH STREET", 22);
  const std::string landlord3 = field("NEW YORK, NY 10107", 22);
  auto lines = letter(plain_tenant());
  // The left part of each line adds up to 48 columns, here 7 + 24 + 17 and with an apartment 7 +
  // 22 + 5 + 6 + 8, so the landlord block always starts at column 49. A change to one field's
  // width needs the opposite change in the blanks after it.
  EXPECT_EQ(lines.at(4), blanks(7) + field("GARCIA, MARIA", 24) + blanks(17) + landlord1);
  EXPECT_EQ(lines.at(5), blanks(7) + field("100 RIVERSIDE DRIVE", 22) + " APT:" + field("4A", 6) + blanks(8) + owner);
  EXPECT_EQ(lines.at(6), blanks(7) + field("NEW YORK, NY 10024", 22) + blanks(19) + landlord2);
  EXPECT_EQ(lines.at(7), blanks(48) + landlord3);
  lines = letter(mailing_tenant());
  // The second name takes this line and moves the address down by one, so the left block fills the
  // line that stays blank for a tenant without one.
  EXPECT_EQ(lines.at(5), blanks(7) + field("O'BRIEN, MARY", 24) + blanks(17) + owner);
  // Code 9: no apartment after the mailing line.
  EXPECT_EQ(lines.at(6), blanks(7) + field("PO BOX 4411", 24) + blanks(17) + landlord2);
  EXPECT_EQ(lines.at(7), blanks(7) + field("HOBOKEN, NJ 07030", 24) + blanks(17) + landlord3);
}

TEST_F(LaserLetterTest, EachPageEndsWithTheFormFeedAndTheTopOfTheNextPage) {
  letter(plain_tenant());
  const std::string end = blanks(20) + " 1 " + "\f" + esc("*p0470Y") + esc("*p0001X");
  // Without this check a shorter output would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(printed().size(), end.size());
  EXPECT_EQ(printed().substr(printed().size() - end.size()), end);
  // The state must agree with the position commands just sent: 470 is the top margin set in the
  // constructor.
  EXPECT_EQ(laser.pos_y, 470);
  EXPECT_EQ(laser.pos_x, 1);
  // The next page's first empty line ends the line of the positions.
  const std::string first = printed();
  harness->device.clear();
  // Calls the printing function directly, without selecting the tenant again, so an equal page
  // shows that the first one left behind nothing that alters the next.
  laser_new_york_letter(harness->printer, harness->run, harness->building, harness->tenant, harness->context.second(),
                        options, dates, laser);
  EXPECT_EQ(printed(), first);
  // Clearing the device does not reset its count of writes, so 2 means that each page was sent in
  // a single write.
  EXPECT_EQ(harness->device.writes(), 2);
}

// The lines the same for every tenant of the run, laid out by the first page and copied
// into the next ones, are those each page lays out for itself, whatever the tenant, and the
// positions after the form feed are still sent and kept.
TEST_F(LaserLetterTest, LinesLaidOutOnceForTheRunAreThoseOfEveryPage) {
  const std::vector<TenantEntry> tenants{plain_tenant(), mailing_tenant(), plain_tenant()};
  newyork::RunLines run_lines;
  for (const TenantEntry& tenant : tenants) {
    const std::vector<std::string> each = letter(tenant);
    laser = printer::LaserState{470, 0, 0};
    EXPECT_EQ(letter(tenant, &run_lines), each);
    EXPECT_TRUE(run_lines.expiry.has_value() && run_lines.dates.has_value());
    EXPECT_EQ(laser.pos_y, 470);
    EXPECT_EQ(laser.pos_x, 1);
  }
}

}  // namespace
}  // namespace renewals::laser
