// The renewal dates of a run and the address lines of a tenant.
#include "newyork/dates.h"

#include <gtest/gtest.h>

#include <optional>

#include "office.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

// One expiry date as typed and the three dates expected from it. The lease starts on the first of
// the month after the expiry month, with a blank and not a zero before a one-digit month. The end
// dates keep the typed month and day and change only the year, which is cut or filled to two
// digits.
struct DatesCase {
  const char* what;
  const char* expire_date;
  const char* lease_start_date;
  const char* end_date_1yr;
  const char* end_date_2yr;
};

class RenewalDatesTable : public ::testing::TestWithParam<DatesCase> {};

// For "12/31/99" the month after 12 is 1, so the start moves into the next year as " 1/01/00", and
// the ends are 99 + 1 and 99 + 2 cut to "00" and "01". The day is carried over without a calendar
// check: "04/45/90" ends on "04/45/91".
TEST_P(RenewalDatesTable, StartAndEndDates) {
  const DatesCase& c = GetParam();
  const RenewalDates dates = renewal_dates(c.expire_date);
  EXPECT_EQ(dates.lease_start_date, c.lease_start_date) << c.what;
  EXPECT_EQ(dates.end_date_1yr, c.end_date_1yr) << c.what;
  EXPECT_EQ(dates.end_date_2yr, c.end_date_2yr) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Run, RenewalDatesTable,
    ::testing::Values(
        DatesCase{"June: the start month keeps its leading blank", "06/30/89", " 7/01/89", "06/30/90", "06/30/91"},
        DatesCase{"November: a two-digit start month", "11/30/26", "12/01/26", "11/30/27", "11/30/28"},
        DatesCase{"September", "09/30/07", "10/01/07", "09/30/08", "09/30/09"},
        DatesCase{"the demo office's month", "01/31/27", " 2/01/27", "01/31/28", "01/31/29"},
        DatesCase{"December: January of the next year", "12/31/88", " 1/01/89", "12/31/89", "12/31/90"},
        DatesCase{"December 99: the years 00 and 01", "12/31/99", " 1/01/00", "12/31/00", "12/31/01"},
        DatesCase{"June 99: the start stays in 99", "06/30/99", " 7/01/99", "06/30/00", "06/30/01"},
        DatesCase{"December 98: start 99, ends 99 and 00", "12/31/98", " 1/01/99", "12/31/99", "12/31/00"},
        DatesCase{"December 08: 09, not a blank and 9", "12/31/08", " 1/01/09", "12/31/09", "12/31/10"},
        DatesCase{"June 00: the years 01 and 02", "06/30/00", " 7/01/00", "06/30/01", "06/30/02"},
        DatesCase{"year 07: 08 and 09", "03/31/07", " 4/01/07", "03/31/08", "03/31/09"},
        DatesCase{"February 29 stays February 29", "02/29/88", " 3/01/88", "02/29/89", "02/29/90"},
        DatesCase{"the day stays as typed", "04/45/90", " 5/01/90", "04/45/91", "04/45/92"},
        DatesCase{"a year typed with a blank", "06/30/ 8", " 7/01/08", "06/30/09", "06/30/10"},
        DatesCase{"a longer answer: its last two characters are the year", "06/30/1989", " 7/01/89", "06/30/90",
                  "06/30/91"}));
// clang-format on

/// The address routine over the test office's building and a tenant of building 1.
struct AddressFixture : ::testing::Test {
  // Members are built in the order they are declared, and faults and harness each take a reference
  // to the one before, so this order must stay.
  testing::MemoryFileSystem files;
  testing::FaultFileSystem faults{files};
  testing::RunHarness harness{"", faults};

  /// The address routine as mode calls it: mode 6 with its answer to "(M)AILING OR
  /// (B)UILDING ADDRESS:", every other mode with the mailing lines as they stand.
  AddressLines address(const testing::TenantEntry& tenant, int mode, const char* mail_or_building = "") {
    // The tenant is selected anew at each call, so one test can ask for the lines of several
    // tenants in turn.
    testing::select_tenant(harness, files, test::building(), tenant);
    // Outside mode 6 the answer in mail_or_building is not looked at. In mode 6 everything but "B"
    // counts as "M", the empty default included.
    MailingAddress mailing = MailingAddress::lines;
    if (mode == 6) {
      mailing = std::string_view(mail_or_building) == "B" ? MailingAddress::building_lines
                                                          : MailingAddress::lines_without_apartment;
    }
    return address_routine(harness.building, harness.tenant, harness.context.second(), mailing);
  }
};

// The expected texts include their padding: 22 characters for a building line, 24 for a mailing
// line and 6 for the apartment. An apartment that is blanked for the mailing address is one single
// blank, not six.
struct AddressCase {
  const char* what;
  int mode;
  const char* addr_code;
  const char* mail_or_building;
  // The code as a number, 0 for a blank or a letter. It reports what was stored, not which line
  // was chosen: 6 and 8 stay 6 and 8 although the building's own line is printed.
  int addr_code_num;
  const char* addr_line1;
  const char* addr_line2;
  // This is 1 only when the mailing lines were really used, so code 9 with the answer "B" expects
  // 0.
  float mailing_used;
  const char* apt_no;
};

class AddressTable : public AddressFixture, public ::testing::WithParamInterface<AddressCase> {};

constexpr const char* building1 = "125 WEST 86TH STREET  ";
constexpr const char* building2 = "NEW YORK, NY 10024    ";
constexpr const char* mail1 = "PO BOX 1234             ";
constexpr const char* mail2 = "BROOKLYN, NY 11201      ";

// Every row starts from the same tenant and changes only the address code, so a different result
// comes from the code, the mode or the answer. Codes 1, 3 and 5 replace the first line alone; the
// second stays the building's.
TEST_P(AddressTable, ChoosesTheLines) {
  const AddressCase& c = GetParam();
  testing::TenantEntry tenant = test::tenant();
  tenant.addr_code = c.addr_code;
  const AddressLines lines = address(tenant, c.mode, c.mail_or_building);
  EXPECT_EQ(lines.addr_code_num, c.addr_code_num) << c.what;
  EXPECT_EQ(lines.addr_line1(), c.addr_line1) << c.what;
  EXPECT_EQ(lines.addr_line2(), c.addr_line2) << c.what;
  EXPECT_EQ(lines.mailing_used, c.mailing_used) << c.what;
  EXPECT_EQ(lines.apt_no(), c.apt_no) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tenant, AddressTable,
    ::testing::Values(
        AddressCase{"code 0: the building's lines", 1, "0", "", 0, building1, building2, 0, "4B    "},
        AddressCase{"a blank counts as 0", 1, " ", "", 0, building1, building2, 0, "4B    "},
        AddressCase{"a letter counts as 0", 1, "X", "", 0, building1, building2, 0, "4B    "},
        AddressCase{"code 1: the first alternate line", 1, "1", "", 1, "121 WEST 86TH STREET  ", building2, 0,
                    "4B    "},
        AddressCase{"code 3: the third alternate line", 1, "3", "", 3, "127 WEST 86TH STREET  ", building2, 0,
                    "4B    "},
        AddressCase{"code 5: the fifth alternate line", 6, "5", "M", 5, "131 WEST 86TH STREET  ", building2, 0,
                    "4B    "},
        AddressCase{"code 6 names no line: the building's", 1, "6", "", 6, building1, building2, 0, "4B    "},
        AddressCase{"code 8 names no line: the building's", 1, "8", "", 8, building1, building2, 0, "4B    "},
        AddressCase{"code 9 in mode 1: mailing, apartment kept", 1, "9", "", 9, mail1, mail2, 1, "4B    "},
        AddressCase{"code 9 in mode 6 with B: the building's", 6, "9", "B", 9, building1, building2, 0, "4B    "},
        AddressCase{"code 9 in mode 6 with M: mailing, apartment blank", 6, "9", "M", 9, mail1, mail2, 1, " "}));
// clang-format on

TEST_F(AddressFixture, EachCallSetsAllFourAndTheBlankApartmentIsForThatTenantOnly) {
  testing::TenantEntry mailing = test::tenant();
  mailing.addr_code = "9";
  EXPECT_EQ(address(mailing, 6, "M").apt_no(), " ");
  testing::TenantEntry next = test::tenant();
  next.acct = 11;
  next.apt_no = "12C";
  const AddressLines lines = address(next, 6, "M");
  EXPECT_EQ(lines.apt_no(), "12C   ");
  EXPECT_EQ(lines.mailing_used, 0);
  EXPECT_EQ(lines.addr_line1(), building1);
}

// The failure is set before the routine runs. The answer "R" has the read tried again, and the
// single report together with the right mailing line shows that the second try succeeded.
TEST_F(AddressFixture, TheMailingAddressIsReadThroughTheRecovery) {
  testing::TenantEntry tenant = test::tenant();
  tenant.addr_code = "9";
  faults.fail(testing::FileOperation::read, "B-APT.1", ErrorCode::permission_denied);
  harness.terminal.push_answers({"R"});
  const AddressLines lines = address(tenant, 1);
  EXPECT_EQ(harness.recovery.reports(), 1);
  EXPECT_EQ(lines.addr_line1(), mail1);
}

TEST_F(AddressFixture, ACopyKeepsItsOwnLinesAfterTheOriginalIsGone) {
  // The mailing lines are views of the record the routine read: a copy, and a value assigned
  // over one of building lines (as the state form does), must show the record it carries.
  testing::TenantEntry tenant = test::tenant();
  tenant.addr_code = "9";
  // This value starts with building lines, so the assignment below has to replace the lines chosen
  // as well as the record.
  AddressLines assigned = address(test::tenant(), 1);
  // Held in an optional so that the later assignment overwrites this same object in place. A copy
  // whose views still pointed into it would then show the changed record.
  std::optional<AddressLines> original = address(tenant, 1);
  const AddressLines copy = *original;
  assigned = *original;
  original = address(test::tenant(), 1);  // its record now all zero bytes
  // The cast gives both list elements the type const AddressLines*; without it the list's type
  // could not be deduced, since assigned is not const.
  for (const AddressLines* lines : {&copy, static_cast<const AddressLines*>(&assigned)}) {
    EXPECT_EQ(lines->addr_line1(), mail1);
    EXPECT_EQ(lines->addr_line2(), mail2);
    EXPECT_EQ(lines->apt_no(), "4B    ");
    EXPECT_EQ(lines->mailing_used, 1);
  }
}

// With the answer "E" the failed read must leave the routine as an exception, so no address lines
// come back to the caller.
TEST_F(AddressFixture, TheOperatorsEndAtAFailedReadAbandonsTheRun) {
  testing::TenantEntry tenant = test::tenant();
  tenant.addr_code = "9";
  faults.fail(testing::FileOperation::read, "B-APT.1", ErrorCode::device_io);
  harness.terminal.push_answers({"E"});
  EXPECT_THROW(address(tenant, 1), ask::RunAbandoned);
}

}  // namespace
}  // namespace renewals::newyork
