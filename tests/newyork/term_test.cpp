// The renewal term routine: the four columns of one term line, its total and SM-CURRENT.
#include "newyork/term.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "office.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

/// A printer line of texts at their columns (counted from 1), ended.
std::string line(std::initializer_list<std::pair<int, const char*>> items) { return test::at_columns(items) + "\r\n"; }

// A case names the fields in which it departs from the defaults: a one-year line on the regular
// printer, rent 1,000.00 raised by 4 %, no garage rent and no minimum rent. Designated
// initializers must follow the order of declaration, so moving a field here can stop the tables
// below from compiling.
struct TermCase {
  const char* what;
  int term = 1;
  const char* printer = "R";
  // The laser cases use 3. Their columns are 22, 30, 60 and 71 against 20, 27, 55 and 66 on the
  // regular printer, so the distance between the two layouts is not one fixed number.
  std::int16_t column_shift = 0;
  const char* status_code = "A";
  // The rent is a double, while the percentages and garage amounts are singles, and the last cent
  // depends on it: 3 % of 1,234.50 is 37.035 on paper, and the table expects 37.03.
  double apt_rent = 1000;
  float park_rent1 = 0;
  float park_rent2 = 0;
  float park_base_rent = 0;
  // Read when the garage is not included. With "SM    12.50" over a parking amount of 40.00 the
  // garage column shows 40 + 12.50 = 52.50 on the one-year line and 40 + 2 x 12.50 = 65.00 on the
  // two-year line. A note that does not begin with capital SM leaves the column empty.
  const char* rent_note = "";
  const char* include_garage = "Y";
  float pct_1yr = 4;
  float pct_2yr = 0;
  // A rent below this gets the fixed amount of its year instead of the percentage, while the
  // garage rent is still raised by the percentage. Rent 499.99 under a minimum of 500 with amount
  // 25 and garage 50.25 at 2 % totals 499.99 + 25 + 51.25 = 576.24.
  float min_rent_override = 0;
  float year_override_amt1 = 0;
  float year_override_amt2 = 0;
  std::string printed;
  // For a tenant of status "G" this is the garage rent alone, even where an apartment rent of 700
  // or a fixed amount of 25.00 is present.
  double term_total = 0;
  // The parking amount before the step is added, 40 in the cases where the SM rule applies, and 0
  // in the others. A garage tenant who gets the percentage has 0 here in spite of an SM note.
  double sm_current = 0;

  friend void PrintTo(const TermCase& c, std::ostream* out) { *out << c.what; }
};

// The harness works through the fault layer, which lies over the files in memory, so a test can
// make one read fail without changing the stored bytes. Each layer refers to the one declared
// before it, so the order of the members matters.
struct TermFixture : ::testing::Test {
  testing::MemoryFileSystem files;
  testing::FaultFileSystem faults{files};
  testing::RunHarness harness{"", faults};

  // Puts one case through the routine: the tenant is built and selected, the run and the options
  // are filled, the line is printed and sent. Without percentages the term lays out its own
  // percentage text; with them it uses the figures kept there.
  TermResult term(const TermCase& c, TermPercentages* percentages = nullptr) {
    testing::TenantEntry tenant = test::tenant();
    tenant.status_code = c.status_code;
    tenant.apt_rent = c.apt_rent;
    tenant.park_rent1 = c.park_rent1;
    tenant.park_rent2 = c.park_rent2;
    tenant.park_base_rent = c.park_base_rent;
    tenant.rent_note = c.rent_note;
    testing::select_tenant(harness, files, test::building(), tenant);
    // The fields are plain character pointers, and == between two of them would compare addresses.
    // The string_view makes it a comparison of text. Anything other than "R" selects the laser
    // printer.
    harness.run.printer = std::string_view(c.printer) == "R" ? run::PrinterChoice::regular : run::PrinterChoice::laser;
    harness.run.column_shift = c.column_shift;
    harness.run.pct_1yr = c.pct_1yr;
    harness.run.pct_2yr = c.pct_2yr;
    harness.run.min_rent_override = c.min_rent_override;
    harness.run.year_override_amt(1) = c.year_override_amt1;
    harness.run.year_override_amt(2) = c.year_override_amt2;
    RenewalOptions options;
    // Any text but "N" counts as included.
    options.include_garage = std::string_view(c.include_garage) != "N";
    const TermResult result =
        renewal_term(harness.printer, harness.run, options, harness.tenant, harness.context.second(),
                     term_columns(harness.run.printer, harness.run.column_shift), c.term, nullptr, percentages);
    // The routine leaves its line open. Ending it here gives the CR LF that line() puts at the end
    // of the expected text, and the line is sent before the tests read the bytes of the device.
    harness.printer.end_line();
    harness.printer.send(ask::Location::print_new_york);
    return result;
  }
};

// TermFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class TermTable : public TermFixture, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TermTable, PrintsTheColumnsAndHandsBackTheTotal) {
  const TermCase& c = GetParam();
  const TermResult result = term(c);
  EXPECT_EQ(harness.device.bytes(), c.printed) << c.what;
  // The tolerance covers the rounding of a double sum, yet still tells a single from a double:
  // 10.004F is about 0.0000003 below 10.004. That case also shows that unrounded amounts are
  // added, since 10.004 + 400.004 gives 410.01, where the rounded 10.00 and 400.00 would give
  // 410.00.
  EXPECT_NEAR(result.term_total, c.term_total, 1e-9) << c.what;
  EXPECT_EQ(result.sm_current, c.sm_current) << c.what;
}

// The percentages a run keeps print what each term lays out for itself: kept first for other
// percentages of both terms (the letters of an earlier run), then for this one.
TEST_P(TermTable, KeptPercentagesPrintWhatTheTermLaysOut) {
  const TermCase& c = GetParam();
  TermPercentages percentages;
  // Neither 9.99 nor 0.5 occurs as a percentage in the tables, so both kept figures are out of
  // date when round 1 starts and have to be laid out again. Round 2 then meets the figure kept by
  // round 1 and must print the same bytes.
  percentages.of(1, 9.99F);
  percentages.of(2, 0.5F);
  for (int round = 1; round <= 2; ++round) {
    // The device gathers what is sent to it, so without this round 2 would be compared with the
    // lines of both rounds.
    harness.device.clear();
    const TermResult result = term(c, &percentages);
    EXPECT_EQ(harness.device.bytes(), c.printed) << c.what << ", round " << round;
    EXPECT_NEAR(result.term_total, c.term_total, 1e-9) << c.what;
  }
}

// The figure kept for each term apart, laid out anew for a value it does not show.
TEST(TermPercentages, KeepsEachTermsFigureForItsValue) {
  struct Step {
    int term;
    float value;
    const char* text;
  };
  TermPercentages percentages;
  // The order of the steps matters, because one object serves them all. Term 1 still shows 4.00
  // after term 2 has taken 6.50, so neither overwrites the other. Then 4.25 replaces 4.00, and
  // -0.0, which compares equal to 0, must show no minus sign. The last two steps straddle a
  // rounding edge: 9.994 gives 9.99 and 9.996 gives 10.00, one character longer.
  for (const Step& s : {Step{1, 4, "4.00"}, Step{1, 4, "4.00"}, Step{2, 6.5F, "6.50"}, Step{1, 4, "4.00"},
                        Step{2, 6.5F, "6.50"}, Step{1, 4.25F, "4.25"}, Step{1, 0, "0.00"}, Step{1, -0.0F, "0.00"},
                        Step{2, 12.5F, "12.50"}, Step{1, 9.994F, "9.99"}, Step{1, 9.996F, "10.00"}}) {
    EXPECT_EQ(percentages.of(s.term, s.value).view(), s.text) << s.term << " " << s.value;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Percentage, TermTable,
    ::testing::Values(
        TermCase{.what = "4 % of 1,000.00 with no garage rent: the garage column stays empty",
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {66, "1,040.00"}}),
                 .term_total = 1040},
        TermCase{.what = "3 % of 1,234.50 is 37.03 through the single factor, not 37.04",
                 .apt_rent = 1234.50, .pct_1yr = 3,
                 .printed = line({{20, "3.00"}, {27, " 37.03"}, {66, "1,271.53"}}),
                 .term_total = 1271.53},
        TermCase{.what = "2 % on a garage rent of 30.00 + 20.25 gives 51.25, not 51.26",
                 .apt_rent = 800, .park_rent1 = 30, .park_rent2 = 20.25F, .pct_1yr = 2,
                 .printed = line({{20, "2.00"}, {27, " 16.00"}, {55, "   51.25"}, {66, "  867.25"}}),
                 .term_total = 867.25},
        TermCase{.what = "the two-year line takes PCT-2YR: 6 % of 50.25 is 53.26 (1.06 as a single)",
                 .term = 2, .park_rent1 = 50.25F, .pct_2yr = 6,
                 .printed = line({{20, "6.00"}, {27, " 60.00"}, {55, "   53.26"}, {66, "1,113.26"}}),
                 .term_total = 1113.26},
        TermCase{.what = "a rent equal to the minimum rent gets the percentage",
                 .apt_rent = 500, .pct_1yr = 3, .min_rent_override = 500, .year_override_amt1 = 25,
                 .printed = line({{20, "3.00"}, {27, " 15.00"}, {66, "  515.00"}}),
                 .term_total = 515},
        TermCase{.what = "laser columns 22, 30, 60 and 71",
                 .printer = "L", .column_shift = 3, .apt_rent = 800, .park_rent1 = 50.25F, .pct_1yr = 2,
                 .printed = line({{22, "2.00"}, {30, " 16.00"}, {60, "   51.25"}, {71, "  867.25"}}),
                 .term_total = 867.25}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    MinimumRent, TermTable,
    ::testing::Values(
        TermCase{.what = "a rent one cent below the minimum: fixed amount, percentage column blank, "
                         "garage still by the percentage",
                 .apt_rent = 499.99, .park_rent1 = 50.25F, .pct_1yr = 2, .min_rent_override = 500,
                 .year_override_amt1 = 25, .year_override_amt2 = 45,
                 .printed = line({{27, " 25.00"}, {55, "   51.25"}, {66, "  576.24"}}),
                 .term_total = 576.24},
        TermCase{.what = "the two-year line takes the second amount and PCT-2YR for the garage",
                 .term = 2, .apt_rent = 499.99, .park_rent1 = 50.25F, .pct_2yr = 3, .min_rent_override = 500,
                 .year_override_amt1 = 25, .year_override_amt2 = 45,
                 .printed = line({{27, " 45.00"}, {55, "   51.76"}, {66, "  596.75"}}),
                 .term_total = 596.75},
        TermCase{.what = "the amount is taken as entered: 10.004 + 400.004 totals 410.01",
                 .apt_rent = 400.004, .min_rent_override = 500, .year_override_amt1 = 10.004F,
                 .printed = line({{27, " 10.00"}, {66, "  410.01"}}),
                 .term_total = 400.004 + static_cast<double>(10.004F)},
        TermCase{.what = "laser: the amount at column 30",
                 .printer = "L", .column_shift = 3, .apt_rent = 450, .min_rent_override = 500,
                 .year_override_amt1 = 25,
                 .printed = line({{30, " 25.00"}, {71, "  475.00"}}),
                 .term_total = 475}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    GarageTenant, TermTable,
    ::testing::Values(
        TermCase{.what = "no increase; the renewed garage rent also with INCLUDE-GARAGE N and an SM note",
                 .status_code = "G", .apt_rent = 0, .park_rent1 = 50.25F, .park_base_rent = 40,
                 .rent_note = "SM    12.50", .include_garage = "N", .pct_1yr = 2,
                 .printed = line({{20, "2.00"}, {55, "   51.25"}, {66, "   51.25"}}),
                 .term_total = 51.25},
        TermCase{.what = "the total is the garage rent alone, whatever the apartment rent",
                 .status_code = "G", .apt_rent = 700, .park_rent1 = 50.25F, .pct_1yr = 2,
                 .printed = line({{20, "2.00"}, {55, "   51.25"}, {66, "   51.25"}}),
                 .term_total = 51.25},
        TermCase{.what = "an apartment rent of 0 below the minimum: the fixed amount, garage by the percentage",
                 .status_code = "G", .apt_rent = 0, .park_rent1 = 50.25F, .pct_1yr = 2, .min_rent_override = 500,
                 .year_override_amt1 = 25,
                 .printed = line({{27, " 25.00"}, {55, "   51.25"}, {66, "   51.25"}}),
                 .term_total = 51.25},
        TermCase{.what = "below the minimum with INCLUDE-GARAGE N: the SM rule",
                 .status_code = "G", .apt_rent = 0, .park_rent1 = 50.25F, .park_base_rent = 40,
                 .rent_note = "SM    12.50", .include_garage = "N", .pct_1yr = 2, .min_rent_override = 500,
                 .year_override_amt1 = 25,
                 .printed = line({{27, " 25.00"}, {55, "   52.50"}, {66, "   52.50"}}),
                 .term_total = 52.5, .sm_current = 40}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    SmRule, TermTable,
    ::testing::Values(
        TermCase{.what = "SM, four blanks, 12.50 over a parking amount of 40.00: 52.50 on the one-year line",
                 .park_rent1 = 40, .park_base_rent = 40, .rent_note = "SM    12.50", .include_garage = "N",
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {55, "   52.50"}, {66, "1,092.50"}}),
                 .term_total = 1092.5, .sm_current = 40},
        TermCase{.what = "and 65.00 on the two-year line",
                 .term = 2, .park_rent1 = 40, .park_base_rent = 40, .rent_note = "SM    12.50",
                 .include_garage = "N", .pct_2yr = 5,
                 .printed = line({{20, "5.00"}, {27, " 50.00"}, {55, "   65.00"}, {66, "1,115.00"}}),
                 .term_total = 1115, .sm_current = 40},
        TermCase{.what = "a note that does not begin with SM: garage column empty, total increase + rent",
                 .park_rent1 = 50, .park_base_rent = 40, .rent_note = "PAID BY CHECK", .include_garage = "N",
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {66, "1,040.00"}}),
                 .term_total = 1040},
        TermCase{.what = "lower-case sm is not SM",
                 .park_base_rent = 40, .rent_note = "sm    12.50", .include_garage = "N",
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {66, "1,040.00"}}),
                 .term_total = 1040},
        TermCase{.what = "a \".\" at position 4: no step, the parking amount as it is",
                 .park_base_rent = 40, .rent_note = "SM .  12.50", .include_garage = "N",
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {55, "   40.00"}, {66, "1,080.00"}}),
                 .term_total = 1080, .sm_current = 40},
        TermCase{.what = "no \".\": the amount from position 7 to the end",
                 .term = 2, .park_base_rent = 40, .rent_note = "SM    12", .include_garage = "N", .pct_2yr = 4,
                 .printed = line({{20, "4.00"}, {27, " 40.00"}, {55, "   64.00"}, {66, "1,104.00"}}),
                 .term_total = 1104, .sm_current = 40},
        TermCase{.what = "laser: the parking amount at column 60",
                 .printer = "L", .column_shift = 3, .park_base_rent = 40, .rent_note = "SM    12.50",
                 .include_garage = "N",
                 .printed = line({{22, "4.00"}, {30, " 40.00"}, {60, "   52.50"}, {71, "1,092.50"}}),
                 .term_total = 1092.5, .sm_current = 40}));
// clang-format on

TEST_F(TermFixture, TheRentNoteIsReadThroughTheRecovery) {
  // The fault is set before the term runs and meets the read of the rent note, which the routine
  // needs because INCLUDE-GARAGE is N and the garage column depends on the note.
  faults.fail(testing::FileOperation::read, "B-APT.1", ErrorCode::permission_denied);
  // Answers the error line with a retry, and the second read succeeds.
  harness.terminal.push_answers({"R"});
  TermCase c{
      .what = "retried read", .park_base_rent = 40, .rent_note = "SM    12.50", .include_garage = "N", .printed = {}};
  const TermResult result = term(c);
  // Exactly one report: the failure reached the operator once, and the retry was not refused
  // again.
  EXPECT_EQ(harness.recovery.reports(), 1);
  // 1,000 + 40 + 52.50, the same total as the first SM case, so the failed read leaves no trace in
  // the amounts.
  EXPECT_EQ(result.term_total, 1092.5);
  EXPECT_EQ(harness.device.bytes(), line({{20, "4.00"}, {27, " 40.00"}, {55, "   52.50"}, {66, "1,092.50"}}));
}

// The notes are mostly padded with blanks, as a field of fixed width would hold them; the last one
// is the bare "SM", which is too short to have a position 7 and gives 0.
struct SmStepCase {
  const char* rent_note;
  double sm_step;
};

class SmStepTable : public ::testing::TestWithParam<SmStepCase> {};

// The table fits a length of p - 4 characters from position 7, where p is the position of the
// first ".". With p = 9 that is 5 characters, so "12.555" is cut to 12.55 and not rounded; p = 5
// leaves the single character "1", and p = 4 leaves nothing. When p is 3, or there is no ".", the
// text runs to the end of the note.
TEST_P(SmStepTable, ReadsTheStepFromPosition7) {
  // The comparison is exact, and 12.55 has no exact binary form, so the step must be read as a
  // double; a widened single would not be equal.
  EXPECT_EQ(sm_step(GetParam().rent_note), GetParam().sm_step) << GetParam().rent_note;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    RentNote, SmStepTable,
    ::testing::Values(
        SmStepCase{"SM    12.50             ", 12.5},   // "." at 9: positions 7 to 11
        SmStepCase{"SM    12.555 PER YEAR   ", 12.55},  // two decimals after the "." at most
        SmStepCase{"SM    7.5               ", 7.5},    // "." at 8: positions 7 to 10
        SmStepCase{"SM    12.50 FROM 1/27   ", 12.5},
        SmStepCase{"SM    ABC.              ", 0},      // not a number
        SmStepCase{"SM .  12.50             ", 0},      // "." at 4: the empty text
        SmStepCase{"SM  . 12.50             ", 1},      // "." at 5: position 7 alone
        SmStepCase{"SM    12                ", 12},     // no ".": to the end
        SmStepCase{"SM    15 A YEAR         ", 15},
        SmStepCase{"SM.   7.50              ", 7.5},    // first "." at 3: to the end
        SmStepCase{"SM                      ", 0},
        SmStepCase{"SM", 0}));
// clang-format on

struct MinRentCase {
  const char* what;
  // A single, like the field of the run it is copied to, while the rent beside it is a double. The
  // last case of the table depends on this difference.
  float min_rent_override;
  double cur_apt_rent;
  bool applies;
};

class MinRentTable : public ::testing::TestWithParam<MinRentCase> {};

TEST_P(MinRentTable, ComparesInDoubleAfterWidening) {
  run::RunParameters run;
  run.min_rent_override = GetParam().min_rent_override;
  // The test is a strict "below": 499.99 under 500 applies, and 500 itself does not. An override
  // of 0 therefore does not apply to a rent of 0 or more.
  EXPECT_EQ(min_rent_test(run, GetParam().cur_apt_rent), GetParam().applies) << GetParam().what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Override, MinRentTable,
    ::testing::Values(
        MinRentCase{"no override", 0, 0, false},
        MinRentCase{"no override, any rent", 0, 250, false},
        MinRentCase{"one cent below", 500, 499.99, true},
        MinRentCase{"equal", 500, 500, false},
        MinRentCase{"above", 500, 500.01, false},
        // 300.1 as a single is 300.100006...: the double rent 300.1 is below it.
        MinRentCase{"the widened single is compared", 300.1F, 300.1, true}));
// clang-format on

}  // namespace
}  // namespace renewals::newyork
