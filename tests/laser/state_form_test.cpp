// The New York State form of mode 6: the sheets against the golden files, the places of the
// name and date lines by the column rule, the rows, the security rule, the copies and the
// dialogue's last questions.
#include "laser/state_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laser_fixture.h"
#include "newyork/dates.h"

namespace renewals::laser {
namespace {

using testing::blanks;
using testing::esc;
using testing::field;
using testing::plain_tenant;
using testing::printed_lines;
using testing::TenantEntry;

struct StateFormTest : testing::LaserFixture {
  Mode6State state;
  newyork::RenewalOptions options;

  StateFormTest() {
    run::RunParameters& run = harness->run;
    run.mode = 6;
    run.pct_1yr = 4;
    run.pct_2yr = 6.5f;
    run.min_amt_flag = false;
    options.apt_sec_auto = false;  // APT-SEC-ANSWER "1"
    options.apt_sec_mult = 1;
    options.lawful_provisions = 2;
    options.written_agreements = 1;
    state.nys_copies = 1;
    state.mail_or_building = newyork::MailingAddress::lines_without_apartment;  // "M"
    state.dates = {" 2/01/27", "01/31/28", "01/31/29"};
  }

  void sheets(const TenantEntry& tenant) {
    select(tenant);
    state_form_tenant_step(harness->printer, harness->run, harness->building, harness->tenant,
                           harness->context.second(), state, options);
  }

  /// The text of a row: what follows the row's vertical position, up to its line end.
  std::string row(int term) {
    const std::string bytes = printed();
    const std::string start = esc(term == 1 ? "*p1275Y" : "*p1350Y");
    const std::size_t at = bytes.find(start);
    if (at == std::string::npos) return "(no row)";
    const std::size_t from = at + start.size();
    return bytes.substr(from, bytes.find("\r\n", from) - from);
  }

  static TenantEntry second_name_tenant() {
    TenantEntry tenant = plain_tenant();
    tenant.acct = 11;
    tenant.apt_no = "4B";
    tenant.tenant_name = "CHEN, DAVID";
    tenant.addr_code = "2";
    tenant.name2_flag = "Y";
    tenant.name2 = "CHEN, LI";
    tenant.apt_rent = 1875.00;
    tenant.cur_sec = 2000.00;
    return tenant;
  }
};

TEST_F(StateFormTest, SheetOfATenantWithoutASecondName) {
  sheets(plain_tenant());
  testing::golden.expect("mode6-no-second-name", printed());
}

TEST_F(StateFormTest, SheetOfATenantWithASecondName) {
  sheets(second_name_tenant());
  testing::golden.expect("mode6-second-name", printed());
}

// The parts of the sheet laid out by the run's first tenant (the expiry date, the renewal
// dates, the attachments, the rows' percentages) and copied into the next ones are the bytes
// each sheet lays out for itself, for tenants of every kind one after the other.
TEST_F(StateFormTest, PartsLaidOutOnceForTheRunAreThoseOfEverySheet) {
  TenantEntry dear = plain_tenant();
  dear.acct = 12;
  dear.apt_rent = 12500;
  dear.cur_sec = 200;
  const std::vector<TenantEntry> tenants = {plain_tenant(), second_name_tenant(), dear, plain_tenant()};
  std::string each;
  for (const TenantEntry& t : tenants) {
    state.form_lines = {};
    state.percentages = {};
    harness->device.clear();
    sheets(t);
    each += printed();
  }
  state.form_lines = {};
  state.percentages = {};
  harness->device.clear();
  for (const TenantEntry& t : tenants) sheets(t);
  EXPECT_TRUE(state.form_lines.expiry.has_value() && state.form_lines.attachments.has_value());
  EXPECT_TRUE(printed() == each);
}

TEST_F(StateFormTest, SheetWithTheMinimumIncreasesAndTheAutomaticSecurity) {
  harness->run.min_amt_flag = true;
  harness->run.year_override_amt(1) = 25;
  harness->run.year_override_amt(2) = 15;
  options.apt_sec_auto = true;  // APT-SEC-ANSWER "A"
  TenantEntry tenant = plain_tenant();
  tenant.apt_rent = 1000.00;
  tenant.cur_sec = 999.50;
  harness->run.pct_1yr = 2;
  harness->run.pct_2yr = 2;
  sheets(tenant);
  testing::golden.expect("mode6-minimum-automatic-security", printed());
}

TEST_F(StateFormTest, TheNameAndDateLinesFollowTheColumnsOfThePositionCommands) {
  const std::string landlord1 = field("RIVERSIDE MGMT. CORP.", 22);
  // Without a second name the date stands at the positions 470 and 1700; tab 10 then goes to
  // the next line, and the name shares its line with the first landlord line.
  sheets(plain_tenant());
  EXPECT_EQ(printed().substr(0, printed().find("\r\n\r\n") + 4), esc("*p0470Y") + esc("*p1700X") + "11/15/26\r\n" +
                                                                     blanks(9) + field("GARCIA, MARIA", 24) +
                                                                     blanks(12) + landlord1 + "\r\n\r\n");
  harness->device.clear();
  // With a second name the three commands count 21 columns: tab 10 begins a new line below
  // position 420, where the first name and the date share the line; the second name goes
  // with the first landlord line.
  sheets(second_name_tenant());
  EXPECT_EQ(printed().substr(0, printed().find("\r\n\r\n") + 4),
            esc("*p0470Y") + esc("*p1700X") + esc("*p0420Y") + "\r\n" + blanks(9) + field("CHEN, DAVID", 24) +
                blanks(24) + "11/15/26\r\n" + blanks(9) + field("CHEN, LI", 24) + blanks(12) + landlord1 + "\r\n\r\n");
}

struct RowCase {
  const char* what;
  float pct;
  const char* min_amt_flag;
  float minimum;
  double rent;
  double sec;
  const char* sec_answer;
  float sec_mult;
  std::string text;  // the row after its vertical position
};

TEST_F(StateFormTest, RowsWithTheirPercentageMinimumAndAdditionalSecurity) {
  const std::string hpos = esc("*p1980X");
  const std::string rent = blanks(12) + "1,000.00";
  const RowCase cases[] = {
      {"percentage", 2, "N", 0, 1000, 1000, "1", 1,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos + "   20.00"},
      {"minimum above the increase", 2, "Y", 25, 1000, 1000, "1", 1,
       rent + blanks(11) + " 25.00" + blanks(4) + "1,025.00" + hpos + "   25.00"},
      {"minimum below the increase", 2, "Y", 15, 1000, 1000, "1", 1,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos + "   20.00"},
      {"minimum equal to the increase", 2, "Y", 20, 1000, 1000, "1", 1,
       rent + blanks(11) + " 20.00" + blanks(4) + "1,020.00" + hpos + "   20.00"},
      {"no percentage", 0, "N", 0, 1000, 1000, "1", 1,
       rent + blanks(5) + "0.00" + blanks(2) + "  0.00" + blanks(4) + "1,000.00" + hpos},
      {"no percentage with a minimum", 0, "Y", 50, 1000, 1000, "1", 1,
       rent + blanks(11) + " 50.00" + blanks(4) + "1,050.00" + hpos + "   50.00"},
      {"automatic: security + 1 above the rent", 2, "N", 0, 1000, 999.50, "A", 1,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos + "1,040.50"},
      {"automatic: security + 1 below the rent", 2, "N", 0, 1000, 998, "A", 2,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos + "   22.00"},
      {"one cent of security is printed", 0, "N", 0, 1000, 999.99, "1", 1,
       rent + blanks(5) + "0.00" + blanks(2) + "  0.00" + blanks(4) + "1,000.00" + hpos + "    0.01"},
      {"negative security is left empty", 2, "N", 0, 1000, 1100, "1", 1,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos},
      {"multiplier 1.5", 2, "N", 0, 1000, 1000, "3", 1.5f,
       rent + blanks(5) + "2.00" + blanks(2) + " 20.00" + blanks(4) + "1,020.00" + hpos + "  530.00"},
      // A percentage of 10 or more does not fit its picture: printed in full from the
      // picture's first column, with the increase still at its own.
      {"twelve percent", 12, "N", 0, 1000, 1000, "1", 1,
       rent + blanks(5) + "12.00" + blanks(1) + "120.00" + blanks(4) + "1,120.00" + hpos + "  120.00"},
      // Amounts of 10,000 or more and a percentage of 10 or more, each printed in full from
      // its picture's first column: each still ends before the next item's column.
      {"amounts of 10,000 or more", 12.5f, "N", 0, 80000, 12000, "1", 1,
       blanks(12) + "80,000.00" + blanks(4) + "12.50" + blanks(1) + "10,000.00" + blanks(1) + "90,000.00" + hpos +
           "78,000.00"},
      {"an increase of 1,000 or more", 25, "N", 0, 9000, 0, "1", 1,
       blanks(12) + "9,000.00" + blanks(5) + "25.00" + blanks(1) + "2,250.00" + blanks(2) + "11,250.00" + hpos +
           "11,250.00"},
      {"a percentage up to 99.99", 99.99f, "N", 0, 10, 0, "1", 1,
       blanks(12) + "   10.00" + blanks(5) + "99.99" + blanks(1) + " 10.00" + blanks(4) + "   20.00" + hpos +
           "   20.00"},
      // Single-precision quotient: 1,234.50 at 3 % is 37.03, not 37.04.
      {"single-precision factor", 3, "N", 0, 1234.50, 1300, "1", 1,
       blanks(12) + "1,234.50" + blanks(5) + "3.00" + blanks(2) + " 37.03" + blanks(4) + "1,271.53" + hpos},
  };
  for (const RowCase& c : cases) {
    harness->device.clear();
    harness->run.pct_1yr = c.pct;
    harness->run.min_amt_flag = std::string_view(c.min_amt_flag) == "Y";
    harness->run.year_override_amt(1) = c.minimum;
    options.apt_sec_auto = std::string_view(c.sec_answer) == "A";
    options.apt_sec_mult = c.sec_mult;
    TenantEntry tenant = plain_tenant();
    tenant.apt_rent = c.rent;
    tenant.cur_sec = c.sec;
    sheets(tenant);
    EXPECT_EQ(row(1), c.text) << c.what;
  }
}

TEST_F(StateFormTest, ASecurityOf10000OrMoreEndsItsLineInFull) {
  TenantEntry tenant = plain_tenant();
  tenant.cur_sec = 12345.67;
  sheets(tenant);
  const std::string start = esc("*p0990Y");
  const std::size_t at = printed().find(start);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(printed().substr(at, printed().find("\r\n", at) - at),
            start + blanks(25) + "01" + blanks(5) + "31" + blanks(3) + "2027" + "        CURRENT-SEC:" + "12,345.67");
  EXPECT_EQ(printed().find('%'), std::string::npos);
}

TEST_F(StateFormTest, TheAutomaticRuleSetsTheMultiplierForEachTenant) {
  options.apt_sec_auto = true;  // APT-SEC-ANSWER "A"
  options.apt_sec_mult = 1.5f;
  TenantEntry tenant = plain_tenant();
  tenant.apt_rent = 1000;
  tenant.cur_sec = 999.50;
  sheets(tenant);
  EXPECT_EQ(options.apt_sec_mult, 2.0f);
  tenant.cur_sec = 998;
  sheets(tenant);
  EXPECT_EQ(options.apt_sec_mult, 1.0f);
  // A multiplier that was typed is left alone.
  options.apt_sec_auto = false;  // APT-SEC-ANSWER "2"
  options.apt_sec_mult = 2;
  sheets(tenant);
  EXPECT_EQ(options.apt_sec_mult, 2.0f);
}

TEST_F(StateFormTest, ANoPercentageTwoYearRowIsStillPrinted) {
  harness->run.pct_2yr = 0;
  sheets(plain_tenant());
  EXPECT_EQ(row(2), blanks(12) + "1,234.50" + blanks(5) + "0.00" + blanks(2) + "  0.00" + blanks(4) + "1,234.50" +
                        esc("*p1980X") + "   34.50");
}

TEST_F(StateFormTest, TheCenturyOfTheExpiryYear) {
  struct Case {
    const char* expire_date;
    const char* century;
  };
  const Case cases[] = {{"01/31/95", "20"}, {"01/31/96", "19"}, {"12/31/99", "19"},
                        {"01/31/00", "20"}, {"01/31/27", "20"}, {"06/30/9", "20"}};
  for (const Case& c : cases) EXPECT_EQ(state_form_century(c.expire_date), c.century) << c.expire_date;
  // On the sheet: the month, the day and the century with the year at their tabs.
  harness->run.expire_date = "06/30/96";
  sheets(plain_tenant());
  EXPECT_NE(printed().find(esc("*p0990Y") + blanks(25) + "06" + blanks(5) + "30" + blanks(3) + "1996" +
                           "        CURRENT-SEC:1,200.00\r\n"),
            std::string::npos);
}

TEST_F(StateFormTest, TheMailingOrTheBuildingAddressForATenantWithAMailingCode) {
  TenantEntry tenant = plain_tenant();
  tenant.addr_code = "9";
  tenant.mail_addr1 = "PO BOX 4411";
  tenant.mail_addr2 = "HOBOKEN, NJ 07030";
  const std::string landlord2 = field("250 WEST 57TH STREET", 22);
  // "M": the mailing lines, and a single blank for the apartment on this tenant's sheets.
  state.mail_or_building = newyork::MailingAddress::lines_without_apartment;  // "M"
  sheets(tenant);
  auto lines = printed_lines(printed());
  EXPECT_EQ(lines.at(3), blanks(9) + field("PO BOX 4411", 24) + blanks(2) + " " + blanks(9) + landlord2);
  EXPECT_EQ(lines.at(4),
            esc("*p0750Y") + blanks(9) + field("HOBOKEN, NJ 07030", 24) + blanks(12) + field("NEW YORK, NY 10107", 22));
  // "B": the building's lines and the apartment as stored.
  harness->device.clear();
  state.mail_or_building = newyork::MailingAddress::building_lines;  // "B"
  sheets(tenant);
  lines = printed_lines(printed());
  EXPECT_EQ(lines.at(3),
            blanks(9) + field("100 RIVERSIDE DRIVE", 22) + blanks(4) + field("4A", 6) + blanks(4) + landlord2);
  // The next tenant's apartment is printed as stored again.
  harness->device.clear();
  state.mail_or_building = newyork::MailingAddress::lines_without_apartment;  // "M"
  sheets(plain_tenant());
  lines = printed_lines(printed());
  EXPECT_EQ(lines.at(3),
            blanks(9) + field("100 RIVERSIDE DRIVE", 22) + blanks(4) + field("4A", 6) + blanks(4) + landlord2);
}

TEST_F(StateFormTest, CopiesAreCountedAsANumber) {
  struct Case {
    float copies;
    int sheets;
  };
  const Case cases[] = {{1, 1}, {1.01f, 2}, {2, 2}, {2.5f, 3}, {3, 3}};
  for (const Case& c : cases) {
    harness->device.clear();
    const int writes = harness->device.writes();
    state.nys_copies = c.copies;
    sheets(plain_tenant());
    const std::string all = printed();
    ASSERT_EQ(static_cast<int>(std::count(all.begin(), all.end(), '\f')), c.sheets) << c.copies;
    EXPECT_EQ(harness->device.writes() - writes, c.sheets) << c.copies;
    // Every sheet is the same, the address read again for each.
    const std::size_t one = all.size() / static_cast<std::size_t>(c.sheets);
    for (int i = 1; i < c.sheets; ++i)
      EXPECT_EQ(all.substr(static_cast<std::size_t>(i) * one, one), all.substr(0, one));
    EXPECT_EQ(state.nys_copy_count, 0);
  }
}

TEST_F(StateFormTest, EachSheetReadsTheSecondNameAgain) {
  state.nys_copies = 3;
  const int before = files.count(renewals::testing::FileOperation::read, "B-APT.1");
  sheets(second_name_tenant());
  EXPECT_EQ(files.count(renewals::testing::FileOperation::read, "B-APT.1") - before, 3);
}

TEST_F(StateFormTest, TheDialogueAsksTheCopiesAndTheAddressAfterTheConfirmation) {
  harness->terminal.push_answers({"4", "6.5", "N", "1", "2", "1", "Y", "0", "4", "3.5", "2.5", "m", "X", "M"});
  ASSERT_TRUE(state_form_dialogue(harness->answers, harness->printer, harness->run, state, options));
  const std::string transcript = harness->terminal.transcript();
  const std::string confirmed = "IS ABOVE CORRECT (Y-N):Y\n";
  ASSERT_NE(transcript.find(confirmed), std::string::npos);
  EXPECT_EQ(transcript.substr(transcript.find(confirmed) + confirmed.size()),
            "\nLASER ON - # OF COPIES (1-3):0\n"
            "\nLASER ON - # OF COPIES (1-3):4\n"
            "\nLASER ON - # OF COPIES (1-3):3.5\n"
            "\nLASER ON - # OF COPIES (1-3):2.5\n"
            "(M)AILING OR (B)UILDING ADDRESS:m\n"
            "(M)AILING OR (B)UILDING ADDRESS:X\n"
            "(M)AILING OR (B)UILDING ADDRESS:M\n");
  EXPECT_EQ(state.nys_copies, 2.5f);
  EXPECT_EQ(state.mail_or_building, newyork::MailingAddress::lines_without_apartment);  // "M"
  EXPECT_EQ(harness->run.pct_1yr, 4.0f);
  EXPECT_EQ(harness->run.pct_2yr, 6.5f);
  EXPECT_EQ(options.lawful_provisions, 2.0f);
  EXPECT_EQ(options.written_agreements, 1.0f);
  EXPECT_EQ(state.dates.lease_start_date, " 2/01/27");
  EXPECT_EQ(state.dates.end_date_1yr, "01/31/28");
  EXPECT_EQ(state.dates.end_date_2yr, "01/31/29");
  EXPECT_EQ(printed(), testing::form_setup);
}

}  // namespace
}  // namespace renewals::laser
