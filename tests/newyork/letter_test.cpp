// The 84-line New York form on the regular printer, compared byte for byte with the forms
// of tests/newyork/golden, which were laid out column by column from the form's line table.
#include "newyork/letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "newyork/dates.h"
#include "office.h"
#include "support/fault_files.h"
#include "support/golden.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

// Prints letters for one tenant after another into the harness's device and hands back the bytes.
// The run values and options are members, so a test changes them before it calls print; each test
// gets a fresh fixture.
struct LetterFixture : ::testing::Test {
  testing::MemoryFileSystem files;
  testing::FaultFileSystem faults{files};
  testing::RunHarness harness{"", faults};
  // The values are given by position, so they depend on the order of the members of
  // RenewalOptions.
  RenewalOptions options{true, 0, false, 0, 3, 2};

  /// The run of the golden forms: dated 12/15/26, leases expiring 01/31/27, 4 % and 6 %, no
  /// minimum rent, garage rent included, 3 lawful provisions and 2 written agreements.
  void SetUp() override {
    harness.run.mode = 1;
    harness.run.letter_date = "12/15/26";
    harness.run.expire_date = "01/31/27";
    harness.run.printer = run::PrinterChoice::regular;
    harness.run.pct_1yr = 4;
    harness.run.pct_2yr = 6;
  }

  // Returns all that the device holds, not just this letter: nothing is cleared between calls, so
  // a second call gives the first form followed by the second. With run_lines null each letter
  // lays out all its lines itself; with a pointer, the lines common to the run are kept there for
  // the next letters.
  std::string print(const testing::TenantEntry& tenant, RunLines* run_lines = nullptr) {
    testing::select_tenant(harness, files, test::building(), tenant);
    // The renewal dates are worked out here from the run's expiry date, so a test that sets
    // expire_date before printing gets matching dates without further steps.
    new_york_letter(harness.printer, harness.run, harness.building, harness.tenant, harness.context.second(), options,
                    renewal_dates(harness.run.expire_date), nullptr, run_lines);
    return harness.device.bytes();
  }
};

/// The lines of a form, without their carriage return and line feed.
std::vector<std::string> lines_of(const std::string& bytes) {
  // A line end closes a line and does not open a new one, so "A\r\nB\r\n" gives two lines and
  // empty input gives none. Text after the last line end is kept as a line of its own, which makes
  // an unfinished form show up in the line count.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// One golden form and what the run needs to print it. The defaults are the values of the plain
// form, so a row names only what differs, in member order.
struct FormCase {
  const char* golden;
  testing::TenantEntry tenant = test::tenant();
  float pct_1yr = 4;
  float pct_2yr = 6;
  const char* include_garage = "Y";
  float min_rent_override = 0;

  // GoogleTest finds this function by the argument's type and uses it to show the parameter, so a
  // failing row is reported by its golden name and not as raw bytes.
  friend void PrintTo(const FormCase& c, std::ostream* out) { *out << c.golden; }
};

// Changes a fresh copy of the test office's tenant, so rows cannot affect each other. The
// parameter is a plain function pointer, so the lambdas passed in must not capture anything.
testing::TenantEntry with(void (*change)(testing::TenantEntry&)) {
  testing::TenantEntry tenant = test::tenant();
  change(tenant);
  return tenant;
}

class FormTable : public LetterFixture, public ::testing::WithParamInterface<FormCase> {};

// Each row overwrites the percentages, the minimum rent and the garage option before printing. The
// whole text is compared first; the checks after it also run when that comparison fails, and tell
// whether the form's length or its bytes are at fault.
TEST_P(FormTable, MatchesTheGoldenForm) {
  const FormCase& c = GetParam();
  harness.run.pct_1yr = c.pct_1yr;
  harness.run.pct_2yr = c.pct_2yr;
  harness.run.min_rent_override = c.min_rent_override;
  // These two amounts are the same in each row, while min_amt_flag is left as the harness set it.
  // The golden forms belong to this combination, so changing either may call for new ones.
  harness.run.year_override_amt(1) = 25;
  harness.run.year_override_amt(2) = 35;
  options.include_garage = std::string_view(c.include_garage) != "N";
  const std::string expected = test::golden.read(c.golden);
  // An empty expectation ends the row here, before the letter is printed and compared with
  // nothing.
  ASSERT_FALSE(expected.empty()) << "golden file missing";

  const std::string printed = print(c.tenant);

  testing::expect_printout(c.golden, expected, printed);
  // Exactly 84 lines, each ended, and nothing but the values: no form feed, no ESC.
  const auto line_ends = std::count(printed.begin(), printed.end(), '\n');
  EXPECT_EQ(line_ends, 84);
  EXPECT_TRUE(printed.ends_with("\r\n"));
  EXPECT_EQ(printed.find_first_of("\f\x1b"), std::string::npos);
  EXPECT_EQ(harness.device.writes(), 1);  // the form goes to the printer whole
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    NewYork, FormTable,
    ::testing::Values(FormCase{"mode1-plain-tenant", test::tenant()},
                      FormCase{"mode1-second-name", with([](testing::TenantEntry& t) { t.name2_flag = "Y"; })},
                      FormCase{"mode1-alternate-address", with([](testing::TenantEntry& t) { t.addr_code = "3"; })},
                      FormCase{"mode1-mailing-address", with([](testing::TenantEntry& t) { t.addr_code = "9"; })},
                      FormCase{"mode1-mailing-address-second-name", with([](testing::TenantEntry& t) {
                                 // The one row where a mailing address and a second name meet on
                                 // the same form.
                                 t.addr_code = "9";
                                 t.name2_flag = "Y";
                               })},
                      FormCase{"mode1-garage-tenant", with([](testing::TenantEntry& t) {
                                 t.status_code = "G";
                                 t.apt_rent = 0;
                                 t.cur_sec = 0;
                                 t.park_rent1 = 30;
                                 t.park_rent2 = 20.25F;
                               }),
                               2, 3},
                      FormCase{"mode1-sm-rule", with([](testing::TenantEntry& t) {
                                 // The rent note carries both the letters SM and the amount 12.50.
                                 // The row also turns the garage option off, which the other rows
                                 // leave on.
                                 t.park_rent1 = 40;
                                 t.park_base_rent = 40;
                                 t.rent_note = "SM    12.50";
                               }),
                               4, 5, "N"},
                      FormCase{"mode1-no-two-year-term", test::tenant(), 4, 0},
                      FormCase{"mode1-no-two-year-term-no-security",
                               with([](testing::TenantEntry& t) { t.cur_sec = 0; }), 4, 0},
                      FormCase{"mode1-security-above-total", with([](testing::TenantEntry& t) { t.cur_sec = 1100; })},
                      FormCase{"mode1-rent-below-minimum", with([](testing::TenantEntry& t) {
                                 // The rent of 450 lies below this row's minimum of 500, the only
                                 // minimum rent in the table.
                                 t.apt_rent = 450;
                                 t.cur_sec = 400;
                               }),
                               4, 6, "Y", 500}));
// clang-format on

struct CenturyCase {
  // The dividing line lies between 80 and 81: "80" is printed as 2080 and "81" as 1981. The state
  // form of mode 6 has its own line, between 95 and 96, so the two must not be merged.
  const char* expire_date;
  const char* line9;
};

class CenturyTable : public LetterFixture, public ::testing::WithParamInterface<CenturyCase> {};

TEST_P(CenturyTable, Line9CarriesTheFourDigitYear) {
  harness.run.expire_date = GetParam().expire_date;
  const std::vector<std::string> lines = lines_of(print(test::tenant()));
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[8], std::string(48, ' ') + GetParam().line9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ExpiryYear, CenturyTable,
                         ::testing::Values(CenturyCase{"01/31/80", "01        31        2080"},
                                           CenturyCase{"01/31/81", "01        31        1981"},
                                           CenturyCase{"12/31/99", "12        31        1999"},
                                           CenturyCase{"06/30/00", "06        30        2000"},
                                           CenturyCase{"06/15/27", "06        15        2027"}));
// clang-format on

using test::at_columns;

struct SecurityCase {
  double cur_sec;
  std::string line29;
  std::string line30;
};

class SecurityTable : public LetterFixture, public ::testing::WithParamInterface<SecurityCase> {};

// New totals 1,040.00 and 1,060.00: a difference of 0 is printed, a negative one is not, and
// a negative two-year difference also leaves out the repeated security.
TEST_P(SecurityTable, Lines29And30) {
  testing::TenantEntry tenant = test::tenant();
  tenant.cur_sec = GetParam().cur_sec;
  const std::vector<std::string> lines = lines_of(print(tenant));
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[28], GetParam().line29);
  EXPECT_EQ(lines[29], GetParam().line30);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AdditionalSecurity, SecurityTable,
                         ::testing::Values(SecurityCase{1040, at_columns({{13, "1,040.00"}, {43, "    0.00"}}),
                                                        at_columns({{13, "1,040.00"}, {43, "   20.00"}})},
                                           SecurityCase{1050, at_columns({{13, "1,050.00"}, {43, ""}}),
                                                        at_columns({{13, "1,050.00"}, {43, "   10.00"}})},
                                           SecurityCase{1060, at_columns({{13, "1,060.00"}, {43, ""}}),
                                                        at_columns({{13, "1,060.00"}, {43, "    0.00"}})},
                                           SecurityCase{1060.01, at_columns({{13, "1,060.01"}, {43, ""}}), ""},
                                           SecurityCase{0, at_columns({{13, "    0.00"}, {43, "1,040.00"}}),
                                                        at_columns({{13, "    0.00"}, {43, "1,060.00"}})}));
// clang-format on

/// A tenant whose amounts are too wide for their pictures, and the lines of the form that
/// carry them: lines 19, 20, 29, 30, 33 and 34.
struct WideCase {
  const char* what;
  testing::TenantEntry tenant;
  float pct_1yr;
  float pct_2yr;
  bool include_garage;
  std::string lines[6];
};

class WideAmountTable : public LetterFixture, public ::testing::WithParamInterface<WideCase> {};

// Every amount is printed in full from the first column of its picture, with its commas and
// without a mark: the widest amount up to 99,999.99, and percentages up to 999.99, end before
// the next item's column, so every item of the pre-printed form stays where it is printed and
// the form keeps its 84 lines.
TEST_P(WideAmountTable, EveryItemStaysInItsColumn) {
  const WideCase& c = GetParam();
  harness.run.pct_1yr = c.pct_1yr;
  harness.run.pct_2yr = c.pct_2yr;
  options.include_garage = c.include_garage;
  const std::vector<std::string> lines = lines_of(print(c.tenant));
  ASSERT_EQ(lines.size(), 84u) << c.what;
  // Line numbers count from 1 and the vector from 0, hence the - 1 below.
  const int numbers[6] = {19, 20, 29, 30, 33, 34};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(numbers[i] - 1)], c.lines[i]) << c.what << ", line " << numbers[i];
  }
  // This searches the entire form, so an overflow mark in an amount outside the six lines fails as
  // well.
  EXPECT_EQ(harness.device.bytes().find('%'), std::string::npos) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    NewYork, WideAmountTable,
    ::testing::Values(
        WideCase{"rent, increase, total, security and difference of 10,000 or more; garage rent of 1,000 or more",
                 with([](testing::TenantEntry& t) {
                   t.apt_rent = 80000;
                   t.cur_sec = 12000;
                   t.park_rent1 = 8000;
                 }),
                 12.5F, 6, true,
                 {at_columns({{10, "80,000.00"}, {20, "12.50"}, {27, "10,000.00"}, {55, "9,000.00"}, {66, "99,000.00"}}),
                  at_columns({{20, "6.00"}, {27, "4,800.00"}, {55, "8,480.00"}, {66, "93,280.00"}}),
                  at_columns({{13, "12,000.00"}, {43, "87,000.00"}}),
                  at_columns({{13, "12,000.00"}, {43, "81,280.00"}}),
                  "",
                  at_columns({{61, "GARAGE"}, {70, "8,000.00"}})}},
        WideCase{"garage tenant: renewed garage rent, total and current garage rent of 10,000 or more",
                 with([](testing::TenantEntry& t) {
                   // The percentage applies to the garage rent: 50,000 at 12.5 % gives 56,250. The
                   // rent and increase columns stay empty, and with no security held the whole
                   // total is asked as additional security.
                   t.status_code = "G";
                   t.apt_rent = 0;
                   t.cur_sec = 0;
                   t.park_rent1 = 50000;
                 }),
                 12.5F, 6, true,
                 {at_columns({{20, "12.50"}, {55, "56,250.00"}, {66, "56,250.00"}}),
                  at_columns({{20, "6.00"}, {55, "53,000.00"}, {66, "53,000.00"}}),
                  at_columns({{13, "    0.00"}, {43, "56,250.00"}}),
                  at_columns({{13, "    0.00"}, {43, "53,000.00"}}),
                  "",
                  at_columns({{61, "GARAGE"}, {70, "50,000.00"}})}},
        WideCase{"SM rule: current parking amount and renewed parking amount of 10,000 or more",
                 with([](testing::TenantEntry& t) {
                   t.park_rent1 = 40;
                   t.park_base_rent = 12345.5F;
                   t.rent_note = "SM    12.50";
                 }),
                 4, 6, false,
                 {at_columns({{10, "1,000.00"}, {20, "4.00"}, {27, " 40.00"}, {55, "12,358.00"}, {66, "13,398.00"}}),
                  at_columns({{20, "6.00"}, {27, " 60.00"}, {55, "12,370.50"}, {66, "13,430.50"}}),
                  at_columns({{13, "  950.00"}, {43, "12,448.00"}}),
                  at_columns({{13, "  950.00"}, {43, "12,480.50"}}),
                  at_columns({{70, "12,345.50"}}),
                  ""}},
        WideCase{"percentages up to 999.99",
                 with([](testing::TenantEntry& t) {
                   // The small rent keeps the amounts narrow while the percentage is at its
                   // widest: 999.99 % of 10 is 99.999, printed as 100.00.
                   t.apt_rent = 10;
                   t.cur_sec = 0;
                 }),
                 999.99F, 100, true,
                 {at_columns({{10, "   10.00"}, {20, "999.99"}, {27, "100.00"}, {66, "  110.00"}}),
                  at_columns({{20, "100.00"}, {27, " 10.00"}, {66, "   20.00"}}),
                  at_columns({{13, "    0.00"}, {43, "  110.00"}}),
                  at_columns({{13, "    0.00"}, {43, "   20.00"}}),
                  "",
                  ""}}));
// clang-format on

TEST_F(LetterFixture, FormsFollowEachOtherWithNothingBetween) {
  testing::TenantEntry first = test::tenant();
  testing::TenantEntry garage = test::tenant();
  garage.acct = 11;
  garage.status_code = "G";
  garage.apt_rent = 0;
  garage.cur_sec = 0;
  garage.park_rent1 = 30;
  garage.park_rent2 = 20.25F;
  print(first);
  // The golden garage form was laid out at 2 % and 3 %, so the run changes its percentages between
  // the two letters.
  harness.run.pct_1yr = 2;
  harness.run.pct_2yr = 3;
  const std::string both = print(garage);
  const std::string plain = test::golden.read("mode1-plain-tenant");
  std::string garage_form = test::golden.read("mode1-garage-tenant");
  // The golden form carries account 10. The new text has the same 8 characters in length, so
  // nothing after it on the line moves. If the text were not found, replace would throw and the
  // test would fail.
  garage_form.replace(garage_form.find(" 1 - 10 "), 8, " 1 - 11 ");  // the second account
  testing::expect_printout("mode1-plain-and-garage-tenants", plain + garage_form, both);
}

// The lines the same for every tenant of a run, laid out by the first letter and copied
// into the next ones, are the bytes each letter lays out for itself: tenants of every kind
// (plain, garage, a second name, a mailing address) one after the other, both ways.
TEST_F(LetterFixture, LinesLaidOutOnceForTheRunAreThoseOfEveryLetter) {
  std::vector<testing::TenantEntry> tenants{test::tenant()};
  tenants.push_back(with([](testing::TenantEntry& t) {
    t.acct = 11;
    // Unlike the other garage tenants here, this one keeps the base tenant's security, as cur_sec
    // is not set to 0.
    t.status_code = "G";
    t.apt_rent = 0;
    t.park_rent1 = 30;
  }));
  tenants.push_back(with([](testing::TenantEntry& t) {
    t.acct = 12;
    t.name2_flag = "Y";
    t.name2 = "MARY SMITH";
  }));
  tenants.push_back(with([](testing::TenantEntry& t) {
    t.acct = 13;
    t.addr_code = "9";
    t.mail_addr1 = "PO BOX 12";
    t.mail_addr2 = "ALBANY NY 12201";
  }));
  std::string each;
  // Each call returns everything printed so far, so after the loop the last value holds all four
  // letters; the earlier ones are simply overwritten.
  for (const testing::TenantEntry& t : tenants) each = print(t);
  RunLines run_lines;
  std::string once;
  for (const testing::TenantEntry& t : tenants) {
    // The same run_lines goes to all four letters. The checks inside the loop make sure that no
    // kind of tenant drops what an earlier letter has stored.
    once = print(t, &run_lines);
    EXPECT_TRUE(run_lines.expiry.has_value() && run_lines.dates.has_value()) << "kept after account " << t.acct;
    EXPECT_TRUE(run_lines.percentages.terms[0].has_value() && run_lines.percentages.terms[1].has_value())
        << "kept after account " << t.acct;
  }
  // The device was not cleared, so once holds the four letters of the first pass followed by the
  // four of the second. Equal halves in length are required before the second is cut out and
  // compared.
  ASSERT_EQ(once.size(), 2 * each.size());
  EXPECT_EQ(once.substr(each.size()), each);
}

// One write is made to fail, and "R" sends the form again. Since the device then holds exactly one
// golden form, the failed write left no part of itself behind.
TEST_F(LetterFixture, APrinterFaultSendsTheWholeFormAgainOnRetry) {
  harness.device.fail_next(1, ErrorCode::printer_timeout);
  harness.terminal.push_answers({"R"});
  const std::string printed = print(test::tenant());
  EXPECT_EQ(harness.recovery.reports(), 1);
  EXPECT_EQ(harness.device.failed_writes(), 1);
  test::golden.expect("mode1-plain-tenant", printed);
}

// After "E" the exception ends the letter, and the device must have received nothing at all.
TEST_F(LetterFixture, TheOperatorsEndAtAPrinterFaultAbandonsTheRun) {
  harness.device.fail_next(1, ErrorCode::printer_fault);
  harness.terminal.push_answers({"E"});
  EXPECT_THROW(print(test::tenant()), ask::RunAbandoned);
  EXPECT_EQ(harness.device.bytes(), "");
}

// The golden form is the one printed without a fault, so the second name must come out the same
// after the retried read. The base tenant already has a name2; the flag alone turns it on.
TEST_F(LetterFixture, TheSecondNameIsReadThroughTheRecovery) {
  faults.fail(testing::FileOperation::read, "B-APT.1", ErrorCode::permission_denied);
  harness.terminal.push_answers({"R"});
  testing::TenantEntry tenant = test::tenant();
  tenant.name2_flag = "Y";
  test::golden.expect("mode1-second-name", print(tenant));
  EXPECT_EQ(harness.recovery.reports(), 1);
}

}  // namespace
}  // namespace renewals::newyork
