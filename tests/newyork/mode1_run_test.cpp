// Mode 1 from the mode prompt to the printed forms, through the mode menu, over the small
// office in memory (forms compared with the golden ones) and over the demo office.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "data/layouts.h"
#include "newyork/mode1.h"
#include "office.h"
#include "support/golden.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

/// The alignment pattern dated date: the date at column 59, four lines of 37 "X" from
/// column 3, then 79 empty lines.
std::string alignment_pattern(const std::string& date) {
  std::string pattern = std::string(58, ' ') + date + "\r\n";
  for (int i = 0; i < 4; ++i) pattern += "  " + std::string(37, 'X') + "\r\n";
  for (int i = 0; i < 79; ++i) pattern += "\r\n";
  return pattern;
}

/// The forms (or pages) of a printout, 84 lines each; asserts that nothing is left over.
std::vector<std::vector<std::string>> forms_of(const std::string& bytes) {
  std::vector<std::vector<std::string>> forms;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::vector<std::string> form;
    for (int n = 0; n < 84 && start < bytes.size(); ++n) {
      const std::size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "a line without its line end";
        return forms;
      }
      form.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    EXPECT_EQ(form.size(), 84u) << "a form cut short";
    forms.push_back(form);
  }
  return forms;
}

/// A printer line of texts at their columns (counted from 1).
std::string line(std::initializer_list<std::pair<int, const char*>> items) { return test::at_columns(items); }

struct Mode1Fixture : ::testing::Test {
  testing::MemoryFileSystem files;
  std::unique_ptr<testing::RunHarness> harness;
  run::ModeTable table;
  Mode1State state;
  RenewalOptions options;
  std::vector<std::int16_t> laser_pages;  // ACCT of every laser page asked for

  void start(const std::string& prefix, bool memory_files) {
    harness = memory_files ? std::make_unique<testing::RunHarness>(prefix, files)
                           : std::make_unique<testing::RunHarness>(prefix);
    harness->start();
    // The row with a laser page that only notes the tenant, composed as the program's mode
    // table composes the laser folder's page.
    run::Mode mode = new_york_mode(state, options);
    mode.tenant_step = [this, regular = mode.tenant_step](run::RunContext& context) {
      if (context.run.printer == run::PrinterChoice::laser) {
        laser_pages.push_back(context.tenant.acct);
        return;
      }
      regular(context);
    };
    table = {mode};
  }

  /// The office in memory: a plain tenant (10), a tenant with a second name (11), a lease of
  /// another month (12) and a garage tenant without garage rent (13), who is not printed.
  void memory_office() {
    testing::TenantEntry plain = test::tenant();
    testing::TenantEntry second_name = test::tenant();
    second_name.acct = 11;
    second_name.name2_flag = "Y";
    testing::TenantEntry other_month = test::tenant();
    other_month.acct = 12;
    other_month.apt_lease_exp = 227;
    testing::TenantEntry no_garage_rent = test::tenant();
    no_garage_rent.acct = 13;
    no_garage_rent.status_code = "G";
    testing::put_files(
        files, testing::office_files("office/", test::office({plain, second_name, other_month, no_garage_rent})));
    start("office/", true);
  }

  run::MenuExit answer(std::initializer_list<std::string_view> answers) {
    harness->terminal.push_answers(answers);
    return harness->menu(table);
  }
};

TEST_F(Mode1Fixture, RegularPrinterFromTheModePromptToTheForms) {
  memory_office();
  const run::MenuExit exit = answer({"1", "A", "N", "AG", "", "01/31/27",  // mode and run dialogue
                                     "4", "6", "0",                        // percentages, no minimum
                                     "Y", "3", "2", "Y",                   // options, confirmed
                                     "R", "N", "Y",                        // regular printer, pattern once
                                     "E"});
  EXPECT_EQ(exit, run::MenuExit::exit);
  EXPECT_EQ(harness->terminal.answers_left(), 0);

  std::string second_form = test::golden.read("mode1-second-name");
  second_form.replace(second_form.find(" 1 - 10 "), 8, " 1 - 11 ");
  const std::string expected = alignment_pattern("12/15/26") + test::golden.read("mode1-plain-tenant") + second_form;
  testing::expect_printout("mode1-run-regular-printer", expected, harness->device.bytes());
  EXPECT_TRUE(laser_pages.empty());
  EXPECT_EQ(state.dates.lease_start_date, " 2/01/27");
  EXPECT_EQ(state.dates.end_date_1yr, "01/31/28");
  EXPECT_EQ(state.dates.end_date_2yr, "01/31/29");

  // Only the garage and attachment questions of the options are asked in mode 1.
  const std::string transcript = harness->terminal.transcript();
  EXPECT_NE(transcript.find("INCLUDE GARAGE RENT (Y-N):Y\n\nNO. OF LAWFUL PROVISIONS ATTACHED (0-9):3\n"
                            "NO. OF WRITTEN AGREEMENTS ATTACHED (0-9):2\n\nIS ABOVE CORRECT (Y-N):Y\n"),
            std::string::npos);
  EXPECT_EQ(transcript.find("SECURITY ON"), std::string::npos);
}

/// The answers of a regular-printer run of the office in memory.
const std::initializer_list<std::string_view> regular_run = {"1", "A", "N", "AG", "",  "01/31/27", "4", "6",
                                                             "0", "Y", "3", "2",  "Y", "R",        "Y", "E"};

// The second per-building file ends in the middle of the record of account 11, whose form
// prints its second name, as while another program appends the file. The record is never
// taken with zeros for its missing bytes: the error line shows code 57 at the read of the
// second record, and "R" once the record is whole prints what the whole file prints.
TEST_F(Mode1Fixture, ASecondRecordCutByTheEndOfItsFileIsReadAgainNotPrintedFromZeros) {
  memory_office();
  answer(regular_run);
  const std::string whole = harness->device.bytes();
  ASSERT_NE(whole.find(" 1 - 11 "), std::string::npos);

  const testing::MemoryFileSystem::Bytes file = files.contents("office/B-APT.1");
  const std::size_t cut_at = 10 * data::tenant_record_length + 30;  // account 11, bytes 0 to 29
  ASSERT_GT(file.size(), cut_at + data::tenant_record_length);
  for (const char* answer_there : {"R", "E"}) {
    SCOPED_TRACE(answer_there);
    files.put_file("office/B-APT.1",
                   testing::MemoryFileSystem::Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut_at)));
    start("office/", true);
    harness->terminal.answer_error_line([&](const std::string&) {
      files.put_file("office/B-APT.1", file);  // the other program has finished writing it
      return std::string(answer_there);
    });
    answer(regular_run);
    EXPECT_EQ(harness->terminal.error_lines(),
              std::vector<std::string>{"FILE IN USE ( 57  15 ) TYPE (R)ETRY OR (E)ND"});
    if (std::string_view(answer_there) == "R") {
      EXPECT_TRUE(harness->device.bytes() == whole);
    } else {
      // Ended: the form of account 11 is not printed at all, the one before it is.
      EXPECT_EQ(harness->device.bytes().find(" 1 - 11 "), std::string::npos);
      EXPECT_NE(harness->device.bytes().find(" 1 - 10 "), std::string::npos);
    }
  }
}

// The building's texts are looked at for control bytes once, when the scan opens the
// building: a text holding one (another program wrote it there) is printed with a blank in
// its place, as on a letter of a building that holds none, whichever text it is.
TEST_F(Mode1Fixture, AControlByteInABuildingsTextIsPrintedAsABlank) {
  struct Case {
    std::string testing::BuildingEntry::*text;
    const char* name;
  };
  testing::TenantEntry plain = test::tenant();
  testing::TenantEntry mailing = test::tenant();
  mailing.acct = 11;
  mailing.addr_code = "9";  // the building's address printed under the mailing one
  testing::TenantEntry alternative = test::tenant();
  alternative.acct = 12;
  alternative.addr_code = "2";
  for (const Case& c : {Case{&testing::BuildingEntry::landlord_line1, "LANDLORD-LINE1"},
                        Case{&testing::BuildingEntry::landlord_line2, "LANDLORD-LINE2"},
                        Case{&testing::BuildingEntry::landlord_line3, "LANDLORD-LINE3"},
                        Case{&testing::BuildingEntry::bldg_addr1, "BLDG-ADDR1"},
                        Case{&testing::BuildingEntry::bldg_addr2, "BLDG-ADDR2"},
                        Case{&testing::BuildingEntry::owner_name, "OWNER-NAME"}}) {
    for (const char control : {'\x1b', '\f', '\a', '\x7f'}) {
      SCOPED_TRACE(std::string(c.name) + " with byte " + std::to_string(static_cast<int>(control)));
      std::string printed[2];
      for (const char put : {' ', control}) {
        testing::OfficeEntry office = test::office({plain, mailing, alternative});
        std::string& text = office.buildings.front().*c.text;
        text[3] = put;
        files = testing::MemoryFileSystem();
        testing::put_files(files, testing::office_files("office/", office));
        start("office/", true);
        answer(regular_run);
        printed[put == ' ' ? 0 : 1] = harness->device.bytes();
      }
      ASSERT_NE(printed[0].find(" 1 - 12 "), std::string::npos);
      EXPECT_TRUE(printed[1] == printed[0]);
      EXPECT_EQ(printed[1].find(control), std::string::npos);
    }
  }
}

// On the disk the scan looks at the accounts where the tenant file's block holds them, many
// a call; in memory one record a call. A building of 600 accounts over three blocks, the
// letters' tenants spread through them (the first and the last account of a block among
// them, next to each other), prints the same forms both ways.
TEST_F(Mode1Fixture, TenantsReadBlockByBlockPrintWhatOneRecordAtATimePrints) {
  std::vector<testing::TenantEntry> tenants;
  for (std::int16_t acct = 10; acct < 610; ++acct) {
    testing::TenantEntry t = test::tenant();
    t.acct = acct;
    // Records 256 and 257 end and start a block; every seventh account expires this month.
    const bool printed = acct % 7 == 0 || acct == 256 || acct == 257 || acct == 609;
    if (!printed) t.apt_lease_exp = 227;
    if (acct % 91 == 0) t.status_code = "G";  // a garage tenant without garage rent: passed over
    tenants.push_back(t);
  }
  const testing::OfficeEntry office = test::office(tenants);
  testing::put_files(files, testing::office_files("office/", office));
  start("office/", true);
  answer(regular_run);
  const std::string in_memory = harness->device.bytes();

  const testing::TempOffice on_disk(office);
  start(on_disk.prefix(), false);
  answer(regular_run);
  const std::string from_disk = harness->device.bytes();
  // 86 seventh accounts from 14 to 609, 256 and 257, less the six garage tenants.
  EXPECT_EQ(forms_of(from_disk).size(), 85U + 3U - 6U);
  for (const char* account : {" 1 - 256 ", " 1 - 257 ", " 1 - 609 "}) {
    EXPECT_NE(from_disk.find(account), std::string::npos) << account;
  }
  EXPECT_TRUE(from_disk == in_memory);
}

// A run's letters share the lines that are the same for all its tenants (the expiry date,
// the renewal dates, the attachments); the next run of the session, of another month and
// other attachments, prints its own: the two runs in one session print what each prints as
// the first run of a session.
TEST_F(Mode1Fixture, ASecondRunOfTheSessionPrintsItsOwnDatesAndAttachments) {
  const std::initializer_list<std::string_view> january = {"1", "A", "N", "AG", "",  "01/31/27", "4", "6",
                                                           "0", "Y", "3", "2",  "Y", "R",        "Y"};
  const std::initializer_list<std::string_view> february = {"1", "A", "N", "AG", "",  "02/28/27", "4", "6",
                                                            "0", "Y", "1", "0",  "Y", "R",        "Y"};
  memory_office();
  harness->terminal.push_answers(january);
  answer({"E"});
  const std::string january_alone = harness->device.bytes();
  state = Mode1State{};  // a new session: nothing kept from the one before
  start("office/", true);
  harness->terminal.push_answers(february);
  answer({"E"});
  const std::string february_alone = harness->device.bytes();
  ASSERT_NE(february_alone.find(" 1 - 12 "), std::string::npos);  // the tenant of the other month

  state = Mode1State{};
  start("office/", true);
  harness->terminal.push_answers(january);
  harness->terminal.push_answers(february);
  answer({"E"});
  EXPECT_EQ(harness->terminal.answers_left(), 0);
  EXPECT_TRUE(harness->device.bytes() == january_alone + february_alone);
}

TEST_F(Mode1Fixture, NoAtTheConfirmationAsksThePercentagesAndOptionsAgain) {
  memory_office();
  answer({"1", "A", "N", "A", "",  "01/31/27", "9", "9", "0", "N", "0", "0", "N",  // not confirmed
          "4", "0", "0", "Y", "3", "2",        "Y", "R", "Y", "E"});
  std::string expected = test::golden.read("mode1-no-two-year-term");
  std::string second_form = test::golden.read("mode1-second-name");
  // The second tenant's form without a two-year term: line 20 and line 30 empty.
  const auto forms = forms_of(second_form);
  ASSERT_EQ(forms.size(), 1u);
  std::vector<std::string> lines = forms[0];
  lines[19] = "";
  lines[25] = line({{10, " 1 - 11 "}});
  lines[29] = "";
  std::string second_expected;
  for (const std::string& l : lines) second_expected += l + "\r\n";
  testing::expect_printout("mode1-run-asked-again", expected + second_expected, harness->device.bytes());
  EXPECT_TRUE(options.include_garage);  // "Y"
  EXPECT_EQ(options.lawful_provisions, 3);
}

TEST_F(Mode1Fixture, LaserPrinterHandsEachTenantToTheLaserPage) {
  memory_office();
  answer({"1", "A", "N", "A", "", "01/31/27", "4", "6", "0", "Y", "3", "2", "Y", "L", "2", "150",
          "N",  // laser printer, two copies, top margin 150, no test pattern
          "E"});
  EXPECT_EQ(laser_pages, (std::vector<std::int16_t>{10, 11}));
  EXPECT_EQ(state.laser.top_margin, 150);
  EXPECT_EQ(harness->run.copies_cmd, "&l2X");
  EXPECT_EQ(state.dates.lease_start_date, " 2/01/27");
  // The printer got the laser set-up only; the pages are the laser page's.
  EXPECT_EQ(harness->device.bytes().find("JOHN SMITH"), std::string::npos);
  EXPECT_NE(harness->device.bytes().find("\x1b&l2X"), std::string::npos);
}

TEST_F(Mode1Fixture, EndAtTheTopMarginEndsTheRunBeforeTheScan) {
  memory_office();
  state.dates.lease_start_date = "unchanged";
  answer({"1", "A", "N", "A", "", "01/31/27", "4", "6", "0", "Y", "3", "2", "Y", "L", "1", "E", "E"});
  EXPECT_TRUE(laser_pages.empty());
  EXPECT_EQ(state.dates.lease_start_date, "unchanged");
  EXPECT_EQ(harness->terminal.answers_left(), 0);
}

#ifdef RENEWALS_DEMO_OFFICE
TEST_F(Mode1Fixture, DemoOffice) {
  testing::DemoOffice office;
  start(office.prefix(), false);
  // Statuses A, B and G; action X passed; 3 % and 5 %; garage rent not included, so that the
  // SM rule renews the parking amounts; 2 lawful provisions, 1 written agreement.
  const run::MenuExit exit =
      answer({"1", "A", "N", "ABG", "X", testing::demo_expire_date, "3", "5", "0", "N", "2", "1", "Y", "R", "Y", "E"});
  EXPECT_EQ(exit, run::MenuExit::exit);
  const auto forms = forms_of(harness->device.bytes());

  // Building 1: accounts 10, 11, 12, 15, 16, the garage tenant 18 and 21; 19 is a garage
  // tenant without garage rent, 13, 17 and 20 expire in other months, 14 has status blank.
  // Building 2: 10, 11 and the garage tenant 14; 13 is passed and record 15 ends the accounts.
  // Building 3: 10, 11, 13 and 14; 12 expires in another month, 15 is passed. Buildings 4 to
  // 6 (foreign header, empty files, no files) print nothing.
  const std::vector<std::string> accounts = {" 1 - 10 ", " 1 - 11 ", " 1 - 12 ", " 1 - 15 ", " 1 - 16 ",
                                             " 1 - 18 ", " 1 - 21 ", " 2 - 10 ", " 2 - 11 ", " 2 - 14 ",
                                             " 3 - 10 ", " 3 - 11 ", " 3 - 13 ", " 3 - 14 "};
  ASSERT_EQ(forms.size(), accounts.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(forms[i][0], line({{59, "11/15/26"}})) << i;
    EXPECT_EQ(forms[i][8], line({{49, "01"}, {59, "31"}, {69, "2027"}})) << i;
    EXPECT_EQ(forms[i][25], line({{10, accounts[i].c_str()}})) << i;
    EXPECT_EQ(forms[i][37], line({{31, " 2/01/27"}})) << i;
    EXPECT_EQ(forms[i][40], line({{5, "01/31/28"}, {27, "01/31/29"}})) << i;
    EXPECT_EQ(forms[i][42], line({{69, " 2 "}})) << i;
    EXPECT_EQ(forms[i][43], line({{21, " 1 "}})) << i;
    EXPECT_EQ(forms[i][67], line({{20, "RIVERSIDE MGMT. CORP.  AAF/"}})
                                .append(i < 7    ? "RIVERSIDE OWNERS LLC  "
                                        : i < 10 ? "PARK PLACE ASSOCIATES "
                                                 : "GRAMERCY GARAGE CORP. "))
        << i;
  }

  // Line by line, the forms worked out by hand: (form, line, expected text).
  const std::vector<std::tuple<std::size_t, int, std::string>> expected = {
      // GARCIA, MARIA: building address, no second name (its flag is N), 1,250.75.
      {0, 2, line({{4, "GARCIA, MARIA           "}})},
      {0, 3, line({{4, "100 RIVERSIDE DRIVE    APT:4A    "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {0, 4, line({{4, "NEW YORK, NY 10024    "}})},
      {0, 5, line({{49, "250 WEST 57TH STREET  "}})},
      {0, 7, line({{49, "NEW YORK, NY 10107    "}})},
      {0, 19, line({{10, "1,250.75"}, {20, "3.00"}, {27, " 37.52"}, {66, "1,288.27"}})},
      {0, 20, line({{20, "5.00"}, {27, " 62.54"}, {66, "1,313.29"}})},
      {0, 29, line({{13, "1,200.00"}, {43, "   88.27"}})},
      {0, 30, line({{13, "1,200.00"}, {43, "  113.29"}})},
      {0, 33, ""},
      {0, 34, ""},
      // CHEN, DAVID: second name.
      {1, 3, line({{4, "CHEN, LI                "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {1, 4, line({{4, "100 RIVERSIDE DRIVE    APT:4B    "}})},
      {1, 5, line({{4, "NEW YORK, NY 10024    "}, {49, "250 WEST 57TH STREET  "}})},
      // O'BRIEN, PATRICK: mailing address; 3 % of 980.50 is 29.41 through the single factor;
      // SM 12.50 over the parking amount 40.00.
      {2, 3, line({{4, "PO BOX 4411             "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {2, 4, line({{4, "HOBOKEN, NJ 07030       "}})},
      {2, 7, line({{10, "100 RIVERSIDE DRIVE    APT:5C    "}, {49, "NEW YORK, NY 10107    "}})},
      {2, 8, line({{10, "NEW YORK, NY 10024    "}})},
      {2, 19, line({{10, "  980.50"}, {20, "3.00"}, {27, " 29.41"}, {55, "   52.50"}, {66, "1,062.41"}})},
      {2, 20, line({{20, "5.00"}, {27, " 49.03"}, {55, "   65.00"}, {66, "1,094.53"}})},
      {2, 29, line({{13, "  900.00"}, {43, "  162.41"}})},
      {2, 30, line({{13, "  900.00"}, {43, "  194.53"}})},
      {2, 33, line({{70, " 40.00"}})},
      {2, 34, ""},
      // STERN, ROBERT: a blank second-name flag prints the second name; alternate line 1;
      // garage rent not included and no SM note: the garage column stays empty.
      {4, 3, line({{4, "STERN, JUDITH           "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {4, 4, line({{4, "102 RIVERSIDE DRIVE    APT:PH1   "}})},
      {4, 19, line({{10, "3,450.00"}, {20, "3.00"}, {27, "103.50"}, {66, "3,553.50"}})},
      {4, 29, line({{13, "3,450.00"}, {43, "  103.50"}})},
      // MARTINEZ, LUIS: garage tenant at a mailing address; 185.00 renewed at 3 % and 5 %.
      {5, 3, line({{4, "22 ELM STREET           "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {5, 7, line({{10, "100 RIVERSIDE DRIVE    APT:G-14  "}, {49, "NEW YORK, NY 10107    "}})},
      {5, 19, line({{20, "3.00"}, {55, "  190.55"}, {66, "  190.55"}})},
      {5, 20, line({{20, "5.00"}, {55, "  194.25"}, {66, "  194.25"}})},
      {5, 29, line({{13, "    0.00"}, {43, "  190.55"}})},
      {5, 30, line({{13, "    0.00"}, {43, "  194.25"}})},
      // SINGH, ARJUN: "SMOKE FREE UNIT" begins with SM but holds no amount: the parking
      // amount 0.00 is printed, and no current parking amount.
      {6, 3, line({{4, "312 WEST 83RD STREET   APT:9A    "}, {49, "RIVERSIDE MGMT. CORP. "}})},
      {6, 19, line({{10, "1,399.99"}, {20, "3.00"}, {27, " 42.00"}, {55, "    0.00"}, {66, "1,441.99"}})},
      {6, 20, line({{20, "5.00"}, {27, " 70.00"}, {55, "    0.00"}, {66, "1,469.99"}})},
      {6, 33, ""},
      // BROWN, EMILY: garage tenant of building 2 whose apartment lease expires; 160.00.
      {9, 19, line({{20, "3.00"}, {55, "  164.80"}, {66, "  164.80"}})},
  };
  for (const auto& [form, number, text] : expected) {
    EXPECT_EQ(forms[form][static_cast<std::size_t>(number - 1)], text) << "form " << form << " line " << number;
  }
}
#endif

}  // namespace
}  // namespace renewals::newyork
