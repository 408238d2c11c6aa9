// Whole runs of the laser modes through the mode menu over the demo office: what the
// operator types, what the screen shows and every byte the printer receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/program_modes.h"
#include "format/text.h"
#include "laser/laser_modes.h"
#include "laser/lease_form.h"
#include "laser/new_york_laser.h"
#include "laser_fixture.h"
#include "newyork/mode1.h"
#include "preview/interpret.h"
#include "preview/pcl_interpreter.h"
#include "support/run_harness.h"

namespace renewals::laser {
namespace {

using renewals::testing::printed_lines;
using testing::esc;

using testing::form_setup;
using testing::letter_setup;
const std::string laser_reset = esc("E");

struct LaserRunTest : ::testing::Test {
  renewals::testing::DemoOffice office;
  renewals::testing::RunHarness harness{office.prefix()};
  std::unique_ptr<app::Modes> modes;
  run::ModeTable table;

  void SetUp() override {
    harness.start();
    // The program's rows of modes 1, 4, 5 and 6, as its mode table composes them; these
    // tests run no regular letter.
    app::Settings settings;
    settings.phone = "(212) 555-0100";
    modes = std::make_unique<app::Modes>(settings);
    const run::ModeTable& program = modes->table();
    table = {program[0], run::Mode{}, run::Mode{}, program[3], program[4], program[5]};
  }

  run::MenuExit run(std::initializer_list<std::string_view> answers) {
    harness.terminal.push_answers(answers);
    return harness.menu(table);
  }
  const std::string& printed() const { return harness.device.bytes(); }
  int pages() const { return static_cast<int>(std::count(printed().begin(), printed().end(), '\f')); }
  std::string transcript() const { return harness.terminal.transcript(); }

  /// The tenant names on the printed pages, in order: the line after the page's letter date.
  std::vector<std::string> names_after(const std::string& marker) const {
    std::vector<std::string> names;
    for (std::size_t at = printed().find(marker); at != std::string::npos; at = printed().find(marker, at + 1)) {
      const std::size_t from = at + marker.size();
      names.push_back(printed().substr(from, printed().find("\r\n", from) - from));
    }
    return names;
  }
};

TEST_F(LaserRunTest, MarketRentWithPercentages) {
  EXPECT_EQ(run({"4", "1", "1", "Y", "15", "AB", "", "01/31/27",  // run dialogue from account 15
                 "2", "5", "3", "Y",                              // two terms, 5 % and 3 %
                 "E"}),
            run::MenuExit::exit);
  EXPECT_EQ(printed().substr(0, letter_setup.size()), letter_setup);
  EXPECT_EQ(pages(), 9);
  testing::golden.expect("mode4-run-percentages", printed());
  EXPECT_EQ(harness.terminal.answers_left(), 0);
}

/// The first text run of a sheet whose text, without its leading blanks, begins with prefix
/// (the whole text: equals text, trailing blanks aside); none when no run does.
const preview::TextRun* run_reading(const preview::Page& sheet, std::string_view text, bool whole = true) {
  for (const preview::TextRun& run : sheet.runs) {
    const std::string_view shown = format::trim(run.text);
    if (whole ? shown == format::trim(text) : shown.starts_with(text)) return &run;
  }
  return nullptr;
}

// Every copy of every tenant's form comes out of the printer as one sheet, the 66-line text
// length of the set-up notwithstanding: the sheet holds 63 lines below its top margin, and
// the label stands on the lowest line the printer prints, at the foot of its tenant's sheet.
TEST_F(LaserRunTest, MarketRentEachCopyIsOneSheetWithItsLabelAtTheFoot) {
  EXPECT_EQ(run({"4", "A", "N", "ABCDEFG", "", "01/31/27", "2", "3", "4", "Y", "E"}), run::MenuExit::exit);
  const preview::Interpretation sheets = preview::interpret(printed(), preview::PrinterKind::laser);

  // The pages as sent: each ends with its form feed.
  std::vector<std::string> pages_sent;
  for (std::size_t from = 0, ff; (ff = printed().find('\f', from)) != std::string::npos; from = ff + 1) {
    pages_sent.push_back(printed().substr(from, ff - from));
  }
  ASSERT_EQ(pages_sent.size(), 33u);
  ASSERT_EQ(sheets.sheet_count(), pages_sent.size());
  ASSERT_EQ(sheets.pages.size(), pages_sent.size());

  // The lowest baseline that prints: 1/6 inch above the foot of the sheet.
  const double printed_foot = preview::letter_height_units * preview::points_per_pcl_unit - 12.0;
  const double line = 50 * preview::points_per_pcl_unit;
  int with_second_name = 0;
  for (std::size_t i = 0; i < pages_sent.size(); ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const std::vector<std::string> lines = printed_lines(pages_sent[i]);
    // The tenant's name follows the letter date and an empty line; the last "Tenant: " line
    // holds the second name.
    const auto date = std::find(lines.begin(), lines.end(), "11/15/26");
    ASSERT_TRUE(date != lines.end() && date + 2 < lines.end());
    const std::string name = *(date + 2);
    const std::string second_tenant =
        *std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("Tenant: ", 0) == 0; });
    if (format::trim(second_tenant) != "Tenant:") ++with_second_name;

    const preview::Page& sheet = sheets.pages[i];
    const preview::TextRun* name_run = run_reading(sheet, name);
    const preview::TextRun* label = run_reading(sheet, copy_labels[i % 3]);
    const preview::TextRun* owner = run_reading(sheet, "Owner: ", false);
    ASSERT_NE(name_run, nullptr) << name;
    ASSERT_NE(label, nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_NE(run_reading(sheet, second_tenant), nullptr) << second_tenant;
    for (const preview::TextRun& run : sheet.runs) EXPECT_LE(run.baseline, label->baseline) << run.text;
    EXPECT_LE(label->baseline, printed_foot);
    // The label's font line and at most three empty lines between the owner and the label.
    EXPECT_GE(label->baseline - owner->baseline, 2 * line - 1e-6);
    EXPECT_LE(label->baseline - owner->baseline, 5 * line + 1e-6);
  }
  // The office's tenants with a second name line and those without.
  EXPECT_GT(with_second_name, 0);
  EXPECT_LT(with_second_name, static_cast<int>(pages_sent.size()));
}

TEST_F(LaserRunTest, MarketRentTypedTenantByTenant) {
  EXPECT_EQ(run({"4", "1", "1", "Y", "16", "A", "Y", "01/31/27",  // from account 16, passing action Y
                 "2", "99", "Y",                                  // two terms, rents typed
                 "99",                                            // STERN passed
                 "1450", "1500",                                  // SINGH
                 "E"}),
            run::MenuExit::exit);
  const std::string t = transcript();
  EXPECT_NE(t.find("\nAPT:PH1     STERN, ROBERT             APT-RENT:3,450.00\n\n"
                   "NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):99\n"
                   "\nAPT:9A      SINGH, ARJUN              APT-RENT:1,399.99\n\n"
                   "NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):1450\n"
                   "NEW APT-RENT, 2-YR LEASE:1500\n"),
            std::string::npos);
  EXPECT_EQ(pages(), 3);
  testing::golden.expect("mode4-run-typed-rents", printed());
}

TEST_F(LaserRunTest, GarageOnlyOverTheFirstBuilding) {
  EXPECT_EQ(run({"5", "1", "1", "N", "01/31/27", "150", "Y", "E"}), run::MenuExit::exit);
  // Mode 5 asks no status or action letters.
  EXPECT_EQ(transcript().find("STATUS CODE"), std::string::npos);
  EXPECT_EQ(pages(), 6);
  testing::golden.expect("mode5-run-building-1", printed());
}

TEST_F(LaserRunTest, GarageOnlyOverEveryBuildingTakesTheGarageLeasesWhateverTheLetters) {
  EXPECT_EQ(run({"5", "A", "N", "01/31/27", "100", "Y", "E"}), run::MenuExit::exit);
  // Buildings 1 and 3 hold the garage tenants whose garage lease expires; building 4's file
  // is foreign, 5 is empty and 6 has no files. COHEN's action letter does not pass her.
  std::vector<std::string> expected;
  for (const char* name :
       {"MARTINEZ, LUIS", "O'NEILL, KATHLEEN", "FISCHER, KARL", "YAMAMOTO, KEN", "COHEN, SARAH", "RIVERA, ANA"}) {
    for (int copy = 0; copy < 3; ++copy) expected.push_back(testing::field(name, 24));
  }
  EXPECT_EQ(names_after("11/15/26\r\n\r\n"), expected);
  EXPECT_EQ(pages(), 18);
  EXPECT_NE(printed().find("rate of $100.00 plus $ 18.25\r\n(18.25% tax) for a total of $118.25 per month."),
            std::string::npos);
  EXPECT_EQ(printed().substr(printed().size() - laser_reset.size()), laser_reset);
}

TEST_F(LaserRunTest, GarageOnlyEndsAtEAndWithoutTheOfficeTelephone) {
  EXPECT_EQ(run({"5", "1", "1", "N", "01/31/27", "E", "E"}), run::MenuExit::exit);
  // "E" ends the run before anything is printed; the mode menu resets the laser printer.
  EXPECT_EQ(printed(), laser_reset);

  harness.device.clear();
  Mode5State mode5;
  run::ModeTable no_phone = table;
  no_phone[4] = garage_only_mode(mode5, "");
  harness.terminal.push_answers({"5", "1", "1", "N", "01/31/27", "E"});
  EXPECT_EQ(harness.menu(no_phone), run::MenuExit::exit);
  EXPECT_NE(transcript().find("LEASES EXPIRE (MM/DD/YY):01/31/27\n"
                              "OFFICE TELEPHONE NUMBER NOT SET: USE --phone OR phone = IN THE SETTINGS FILE\n"),
            std::string::npos);
  // The reset after the earlier mode-5 run when the menu is shown, and after this one.
  EXPECT_EQ(printed(), laser_reset + laser_reset);
}

TEST_F(LaserRunTest, NewYorkStateFormOverTheFirstBuilding) {
  EXPECT_EQ(run({"6", "1", "1", "N", "ABG", "X", "01/31/27",  // run dialogue
                 "4", "6.5",                                  // percentages
                 "Y", "25", "15",                             // minimum increases
                 "A",                                         // automatic security
                 "2", "1",                                    // attachments
                 "Y", "1", "M",                               // confirmation, one copy, mailing address
                 "E"}),
            run::MenuExit::exit);
  EXPECT_EQ(printed().substr(0, form_setup.size()), form_setup);
  EXPECT_EQ(pages(), 7);
  testing::golden.expect("mode6-run-building-1", printed());
}

TEST_F(LaserRunTest, NewYorkStateFormInTwoAndAHalfCopiesWithTheBuildingAddress) {
  EXPECT_EQ(run({"6", "1", "1", "N", "ABG", "X", "01/31/27", "4", "6.5", "N", "1", "2", "1", "Y", "2.5", "B", "E"}),
            run::MenuExit::exit);
  EXPECT_EQ(pages(), 21);
  // O'BRIEN's mailing code with "B": the building's lines and his apartment, three times.
  const std::string building_line =
      testing::blanks(9) + testing::field("100 RIVERSIDE DRIVE", 22) + testing::blanks(4) + testing::field("5C", 6);
  std::size_t count = 0;
  for (std::size_t at = printed().find(building_line); at != std::string::npos;
       at = printed().find(building_line, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(printed().find("PO BOX 4411"), std::string::npos);
}

// The lines of a run's sheets that are the same for every tenant (the expiry date, the
// renewal dates, the attachments) are laid out by its first sheet; the next run of the session, of another
// month and other attachments, prints its own: two runs in one session print what each
// prints as the first run of a session, for the state form and the laser New York letter.
TEST_F(LaserRunTest, ASecondRunOfTheSessionPrintsItsOwnDatesAndAttachments) {
  const auto session = [this](std::initializer_list<std::initializer_list<std::string_view>> runs) {
    renewals::testing::RunHarness fresh{office.prefix()};
    fresh.start();
    app::Settings settings;
    settings.phone = "(212) 555-0100";
    app::Modes fresh_modes(settings);
    const run::ModeTable& fresh_table = fresh_modes.table();
    for (const auto& answers : runs) fresh.terminal.push_answers(answers);
    fresh.terminal.push_answers({"E"});
    EXPECT_EQ(fresh.menu(fresh_table), run::MenuExit::exit);
    EXPECT_EQ(fresh.terminal.answers_left(), 0);
    return fresh.device.bytes();
  };
  const std::initializer_list<std::string_view> state_january = {"6",   "1", "1", "N", "ABG", "X", "01/31/27", "4",
                                                                 "6.5", "N", "1", "2", "1",   "Y", "1",        "M"};
  const std::initializer_list<std::string_view> state_february = {"6",   "1", "1", "N", "ABG", "X", "02/28/27", "4",
                                                                  "6.5", "N", "1", "3", "0",   "Y", "1",        "M"};
  const std::initializer_list<std::string_view> letter_january = {
      "1", "1", "1", "N", "ABG", "X", "01/31/27", "3", "4.5", "0", "Y", "2", "1", "Y", "L", "1", "470", "N"};
  const std::initializer_list<std::string_view> letter_february = {
      "1", "1", "1", "N", "ABG", "X", "02/28/27", "3", "4.5", "0", "Y", "0", "3", "Y", "L", "1", "470", "N"};
  for (const auto& [first, second] :
       {std::pair{state_january, state_february}, std::pair{letter_january, letter_february}}) {
    const std::string second_alone = session({second});
    ASSERT_NE(second_alone.find('\f'), std::string::npos) << "the second run prints sheets";
    EXPECT_TRUE(session({first, second}) == session({first}) + second_alone);
  }
}

TEST_F(LaserRunTest, NewYorkLetterOnTheLaserPrinter) {
  EXPECT_EQ(run({"1",   "1",   "1",   "N", "ABG", "X", "01/31/27",  // run dialogue
                 "3",   "4.5", "0",                                 // percentages, no minimum-rent override
                 "Y",   "2",   "1",                                 // garage included, attachments
                 "Y",   "L",   "2",                                 // confirmation, laser printer, two copies
                 "470", "Y",   "470", "N",                          // top margin with one test page
                 "E"}),
            run::MenuExit::exit);
  // The test page (one copy), the set-up for two copies, then one page per tenant.
  EXPECT_NE(printed().find(esc("E") + esc("&l1X")), std::string::npos);
  EXPECT_NE(printed().find(esc("E") + esc("&l2X")), std::string::npos);
  EXPECT_EQ(pages(), 1 + 7);
  testing::golden.expect("mode1-laser-run-building-1", printed());
  EXPECT_EQ(harness.run.column_shift, 0);  // the mode menu set it back
}

}  // namespace
}  // namespace renewals::laser
