// The mode menu and the run dialogue common to all modes, driven through the in-memory
// screen over a small office held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/field.h"
#include "data/layouts.h"
#include "support/memory_files.h"
#include "support/office_builder.h"
#include "support/run_harness.h"

namespace renewals::run {
namespace {

using testing::MemoryFileSystem;
using testing::RunHarness;

/// A building table of 12 buildings dated 11/15/26 with two charge codes.
MemoryFileSystem::Bytes building_table() {
  MemoryFileSystem::Bytes bytes(5 * data::building_table::record_length, 0);
  std::span<std::uint8_t> record1(bytes.data(), data::building_table::record_length);
  data::set(record1, data::building_table::bldg_count, std::int16_t{12});
  data::set(record1, data::building_table::letter_date, "11/15/26");
  std::span<std::uint8_t> record3(bytes.data() + 2 * data::building_table::record_length,
                                  data::building_table::record_length);
  data::set(record3, data::charge_codes::entry(1), "  PARKING     ");
  data::set(record3, data::charge_codes::entry(2), "  STORAGE ROOM");
  return bytes;
}

/// Six modes with the program's menu lines; the fifth asks no status or action letters, as
/// the garage-only mode does. They have no questions and no tenant step of their own.
ModeTable six_modes() {
  ModeTable table;
  for (const char* line : {"  1=NEW YORK", "  2=AUTOMATIC % INCREASE", "  3=NON-AUTOMATIC", "  4=MARKET RENT - LASER",
                           "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER", "  6=NEW YORK STATE (LASER)"}) {
    Mode mode;
    mode.menu_line = line;
    mode.tenant_step = [](RunContext&) {};
    table.push_back(mode);
  }
  table[4].asks_letters = false;
  return table;
}

/// A harness over the in-memory office whose modes record the run parameters they were
/// handed and end the run before the scan.
struct DialogueFixture : ::testing::Test {
  MemoryFileSystem files;
  std::vector<RunParameters> runs;
  ModeTable table = six_modes();
  std::unique_ptr<RunHarness> harness;

  void SetUp() override {
    files.put_file("office/A-APT.TAB", building_table());
    harness = std::make_unique<RunHarness>("office/", files);
    harness->start();
    table[1].letter_editor = [](MenuContext&) {};
    table[2].letter_editor = [](MenuContext&) {};
    for (Mode& mode : table) {
      mode.questions = [this](RunContext& context) {
        runs.push_back(context.run);
        return false;
      };
    }
  }

  MenuExit answer(std::initializer_list<std::string_view> answers) {
    harness->terminal.push_answers(answers);
    return harness->menu(table);
  }

  /// How many times prompt was shown.
  int shown(const std::string& prompt) const {
    const std::string text = harness->terminal.transcript();
    int count = 0;
    for (auto at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1)) ++count;
    return count;
  }
};

TEST_F(DialogueFixture, StartUpReadsTheBuildingTable) {
  EXPECT_EQ(harness->run.bldg_count, 12);
  EXPECT_EQ(harness->run.letter_date, "11/15/26");
  EXPECT_EQ(harness->run.charge_code_entry[1], "  STORAGE ROOM");
  EXPECT_EQ(harness->run.charge_code_entry[26], std::string(14, '\0'));
}

// A building table that the end of its file cuts (as while another program writes it) is
// never read with zeros for what is missing: record 1 cut or missing, or a charge-code record
// cut, shows code 57 at the read of the table, and "R" once the table is whole reads it all.
// "E" takes nothing from the table. A table that ends after a whole record 1 or 2 has an
// empty charge-code list.
TEST(BuildingTable, CutShortGoesToTheErrorLineAndIsReadAgain) {
  const MemoryFileSystem::Bytes whole = building_table();
  const std::size_t record = data::building_table::record_length;
  struct Case {
    const char* what;
    std::size_t size;  // bytes of the table as it is cut
    bool error;
  };
  const Case cases[] = {
      {"empty", 0, true},
      {"record 1 cut before the office date", 2, true},
      {"record 1 cut after the office date", 20, true},
      {"record 3 cut", 2 * record + 50, true},
      {"record 5 cut", 4 * record + 127, true},
      {"records 1 and 2 whole, no charge codes", 2 * record, false},
      {"record 1 whole, no charge codes", record, false},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"R", "E"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + answer);
      MemoryFileSystem files;
      files.put_file("office/A-APT.TAB",
                     MemoryFileSystem::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
      RunHarness harness("office/", files);
      harness.terminal.answer_error_line([&](const std::string&) {
        files.put_file("office/A-APT.TAB", whole);  // the other program has finished writing it
        return std::string(answer);
      });
      const bool ended = std::string_view(answer) == "E" && c.error;
      if (ended) {
        EXPECT_THROW(harness.start(), ask::RunAbandoned);
      } else {
        harness.start();
      }
      EXPECT_EQ(harness.terminal.error_lines(),
                c.error ? std::vector<std::string>{"FILE IN USE ( 57  2 ) TYPE (R)ETRY OR (E)ND"}
                        : std::vector<std::string>{});
      if (ended) {
        EXPECT_EQ(harness.run.bldg_count, 0);
        EXPECT_EQ(harness.run.letter_date, "");
        EXPECT_EQ(harness.run.charge_code_entry[1], "");
      } else {
        EXPECT_EQ(harness.run.bldg_count, 12);
        EXPECT_EQ(harness.run.letter_date, "11/15/26");
        EXPECT_EQ(harness.run.charge_code_entry[1], c.error ? "  STORAGE ROOM" : std::string(14, '\0'));
      }
      EXPECT_EQ(files.open_count("office/A-APT.TAB"), 0);
    }
  }
}

TEST_F(DialogueFixture, ModeAnswersRefusedAndAccepted) {
  EXPECT_EQ(answer({"e", "12", "0", "7", "", "EXIT"}), MenuExit::exit);
  EXPECT_EQ(shown("MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):"), 6);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(harness->terminal.answers_left(), 0);
}

TEST_F(DialogueFixture, EndOfInputAtTheModePrompt) { EXPECT_EQ(answer({}), MenuExit::end_of_input); }

TEST_F(DialogueFixture, EndOfInputInTheDialogueIsNotTheMenu) {
  harness->terminal.push_answers({"1", "A"});
  EXPECT_THROW(harness->menu(table), ask::EndOfInput);
}

TEST_F(DialogueFixture, MenuColoursAndLines) {
  answer({"E"});
  EXPECT_EQ(harness->terminal.row_trimmed(1), "LEASE RENEWAL LETTER MODES ARE:");
  EXPECT_EQ(harness->terminal.colours_at(1, 1), (platform::Colours{15, 1}));
  EXPECT_EQ(harness->terminal.row_trimmed(3), "  1=NEW YORK");
  EXPECT_EQ(harness->terminal.row_trimmed(7), "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER");
  EXPECT_EQ(harness->terminal.colours_at(3, 3), (platform::Colours{14, 1}));
  EXPECT_EQ(harness->terminal.row_trimmed(10).substr(0, 10), "MODE #(1-6");
  EXPECT_EQ(harness->terminal.colours_at(10, 1), (platform::Colours{15, 1}));
}

/// One dialogue: the answers after the mode prompt's, and what the run parameters must be.
struct DialogueCase {
  const char* what;
  std::vector<std::string> answers;  // from the mode answer to the expiry date
  std::int16_t bldg, thru_bldg, start_acct;
  const char* status_letters;
  const char* pass_letters;
  std::int16_t exp_code;
  std::vector<std::pair<std::string, int>> prompts_shown;
};

class DialogueTable : public DialogueFixture, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(DialogueTable, RefusalsAndBackEdges) {
  const DialogueCase& c = GetParam();
  for (const auto& a : c.answers) harness->terminal.push_answer(a);
  harness->terminal.push_answer("E");
  ASSERT_EQ(harness->menu(table), MenuExit::exit) << c.what;
  ASSERT_EQ(runs.size(), 1u) << c.what;
  const RunParameters& run = runs[0];
  EXPECT_EQ(run.bldg, c.bldg) << c.what;
  EXPECT_EQ(run.thru_bldg, c.thru_bldg) << c.what;
  EXPECT_EQ(run.start_acct, c.start_acct) << c.what;
  EXPECT_EQ(run.status_letters, c.status_letters) << c.what;
  EXPECT_EQ(run.pass_letters, c.pass_letters) << c.what;
  EXPECT_EQ(run.exp_code, c.exp_code) << c.what;
  for (const auto& [prompt, times] : c.prompts_shown) EXPECT_EQ(shown(prompt), times) << c.what << ": " << prompt;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    RunDialogue, DialogueTable,
    ::testing::Values(
        DialogueCase{"all buildings skip the thru prompt",
                     {"2", "A", "N", "AB", "", "12/31/88"}, 1, 12, 0, "AB", "", 1288,
                     {{"THRU BUILDING NO. (1-198):", 0}, {"FROM BUILDING N0. (1-198) (A=ALL):", 1}}},
        DialogueCase{"from 5 thru 3 goes back to from",
                     {"1", "5", "3", "4", "9", "N", "A", "XY", "01/31/90"}, 4, 9, 0, "A", "XY", 190,
                     {{"FROM BUILDING N0. (1-198) (A=ALL):", 2}, {"THRU BUILDING NO. (1-198):", 2}}},
        DialogueCase{"thru beyond the building count goes back to from",
                     {"1", "1", "13", "1", "1", "N", "A", "", "01/31/90"}, 1, 1, 0, "A", "", 190,
                     {{"FROM BUILDING N0. (1-198) (A=ALL):", 2}}},
        DialogueCase{"from outside the range and a lower-case a are asked again",
                     {"1", "0", "13", "a", "40000", "2", "2", "N", "A", "", "01/31/90"}, 2, 2, 0, "A", "", 190,
                     {{"FROM BUILDING N0. (1-198) (A=ALL):", 5}}},
        DialogueCase{"a thru answer that does not fit 16 bits is asked again",
                     {"1", "1", "40000", "X", "3", "N", "A", "", "01/31/90"}, 1, 3, 0, "A", "", 190,
                     {{"THRU BUILDING NO. (1-198):", 3}, {"?Redo from start", 2}}},
        DialogueCase{"restart account range",
                     {"1", "A", "y", "Y", "9", "999", "500", "A", "", "01/31/90"}, 1, 12, 500, "A", "", 190,
                     {{"RESTART MID-BLDING (Y-N):", 2}, {"ACCOUNT NO. (10-998) TO BEGIN WITH:", 3}}},
        DialogueCase{"status letters 1 to 8",
                     {"1", "A", "N", "", "ABCDEFGHI", "ABCDEFGH", "", "01/31/90"}, 1, 12, 0, "ABCDEFGH", "", 190,
                     {{"STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):", 3}}},
        DialogueCase{"action letters A to Z only, empty accepted",
                     {"1", "A", "N", "A", "A1", "x", "", "01/31/90"}, 1, 12, 0, "A", "", 190,
                     {{"ACTION CODE LETTER(S) TO PASS (A-Z LETTERS):", 3}}},
        DialogueCase{"expiry answers refused",
                     {"1", "A", "N", "A", "", "12-31-88", "13/01/88", "12/31/88"}, 1, 12, 0, "A", "", 1288,
                     {{"LEASES EXPIRE (MM/DD/YY):", 3}}},
        DialogueCase{"mode 5 asks no letters",
                     {"5", "A", "N", "01/31/27"}, 1, 12, 0, "", "", 127,
                     {{"STATUS CODE LETTER(S)", 0}, {"ACTION CODE LETTER(S)", 0}}}));
// clang-format on

// The year is read from the answer's last two characters: blanks typed after the date are
// not part of the answer, so "01/31/27 " is January 2027 and the date the letters print is
// "01/31/27". A leading blank still moves the slashes: refused.
TEST_F(DialogueFixture, TrailingBlanksOfTheExpiryAnswerAreNotPartOfIt) {
  struct Case {
    std::vector<std::string_view> answers;  // from the expiry prompt on
    int shown;                              // showings of the expiry prompt
  };
  const Case cases[] = {
      {{"01/31/27 "}, 1}, {{"01/31/27    "}, 1}, {{"1/31/27 ", "01/31/27 "}, 2}, {{" 01/31/27", "01/31/27 "}, 2}};
  for (const Case& c : cases) {
    runs.clear();
    harness->terminal.push_answers({"1", "A", "N", "A", ""});
    for (const std::string_view a : c.answers) harness->terminal.push_answer(std::string(a));
    harness->terminal.push_answer("E");
    const int before = shown("LEASES EXPIRE (MM/DD/YY):");
    ASSERT_EQ(harness->menu(table), MenuExit::exit);
    ASSERT_EQ(runs.size(), 1u);
    const RunParameters& run = runs[0];
    SCOPED_TRACE(std::string(c.answers.front()));
    EXPECT_EQ(shown("LEASES EXPIRE (MM/DD/YY):") - before, c.shown);
    EXPECT_EQ(run.expire_date, "01/31/27");
    EXPECT_EQ(run.exp_code, 127);
    EXPECT_EQ(run.renew_exp_code, 128);
    EXPECT_EQ(run.renew_start_code, 227);
    EXPECT_EQ(run.commence_date, " 2/01/27");
  }
}

// A refused expiry date is asked again; a real screen says on row 24 which form the answer
// must have until the date is answered, also once the questions have reached the foot of the
// screen. A scripted run shows nothing of it.
TEST_F(DialogueFixture, ARefusedDateNamesItsFormOnRowTwentyFourOfARealScreen) {
  const std::string form = "TYPE THE DATE AS MM/DD/YY, FOR EXAMPLE 01/31/27";
  struct Case {
    bool interactive;
    int refusals;
  };
  for (const Case c : {Case{true, 1}, Case{true, 14}, Case{false, 3}}) {
    SCOPED_TRACE(std::to_string(c.refusals) + (c.interactive ? " on a real screen" : " scripted"));
    harness->terminal.set_interactive(c.interactive);
    std::vector<std::string> row_24;
    std::vector<platform::Position> cursors;
    harness->terminal.before_read([&](const testing::LineRead& read) {
      row_24.push_back(harness->terminal.row_trimmed(24));
      cursors.push_back(read.cursor);
    });
    harness->terminal.push_answers({"1", "A", "N", "A", ""});
    const char* refused[] = {"1/31/27", "2027-01-31", "01-31-27", "JAN 27"};
    for (int at = 0; at < c.refusals; ++at) harness->terminal.push_answer(refused[at % 4]);
    harness->terminal.push_answers({"01/31/27", "E"});
    runs.clear();
    const std::size_t shown_before = harness->terminal.transcript().size();
    ASSERT_EQ(harness->menu(table), MenuExit::exit);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].expire_date, "01/31/27");
    // The reads: mode, building, restart, status, action, the dates, the mode again.
    ASSERT_EQ(row_24.size(), static_cast<std::size_t>(5 + c.refusals + 1 + 1));
    for (std::size_t at = 0; at < row_24.size(); ++at) {
      const bool asked_again = at > 5 && at <= static_cast<std::size_t>(5 + c.refusals);
      SCOPED_TRACE("read " + std::to_string(at));
      EXPECT_EQ(row_24[at] == form, asked_again && c.interactive);
      if (asked_again && c.interactive) {
        EXPECT_LT(cursors[at].row, 24);
      }
    }
    EXPECT_EQ(harness->terminal.transcript().find("TYPE THE DATE", shown_before) != std::string::npos, c.interactive);
    harness->terminal.before_read(nullptr);
  }
}

TEST_F(DialogueFixture, RestartNoAfterAnEarlierRestartBeginsAtTen) {
  answer({"1", "A", "Y", "500", "A", "", "01/31/90", "1", "A", "N", "A", "", "01/31/90", "E"});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].start_acct, 500);
  EXPECT_EQ(runs[1].start_acct, 0);
}

TEST_F(DialogueFixture, AModeWithoutQuestionsOfItsOwnGoesFromTheDialogueToTheScan) {
  int tenants = 0;
  table[3].questions = nullptr;
  table[3].tenant_step = [&](RunContext&) { ++tenants; };
  answer({"4", "1", "1", "N", "A", "", "01/31/27", "E"});
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(tenants, 0);  // building 1 has no tenant file in this office
  EXPECT_EQ(shown("MODE #(1-6"), 2);
}

TEST(ModePrompt, NamesTheRangeAndTheModesWithALetterText) {
  ModeTable table = six_modes();
  EXPECT_EQ(mode_prompt(table), "MODE #(1-6, E=EXIT):");
  table[1].letter_editor = [](MenuContext&) {};
  table[2].letter_editor = [](MenuContext&) {};
  EXPECT_EQ(mode_prompt(table), "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):");
  table.push_back(table[0]);
  EXPECT_EQ(mode_prompt(table), "MODE #(1-7, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):");
}

TEST_F(DialogueFixture, NoticeOfARunShowsOnRowTwentyFiveOfARealScreenOnly) {
  table[4].questions = [](RunContext& context) {
    context.screen.notice("SETTING MISSING");
    return false;
  };
  harness->terminal.set_interactive(true);
  answer({"5", "A", "N", "01/31/27", "E"});
  // At the mode prompt after the run row 25 carries the notice; the answer clears it.
  const std::string bottom = harness->terminal.reads().back().bottom_row;
  EXPECT_EQ(bottom.substr(0, 15), "SETTING MISSING");
  EXPECT_EQ(harness->terminal.reads().front().bottom_row, std::string(80, ' '));
  EXPECT_EQ(harness->terminal.row_trimmed(25), "");
}

TEST_F(DialogueFixture, SummaryOfTheLastRunOnAnInteractiveScreen) {
  // A building table of one building with no tenant file: the scan ends at once.
  table[1].questions = [](RunContext&) { return true; };
  harness->terminal.set_interactive(true);
  harness->terminal.push_answers({"2", "1", "1", "N", "A", "", "01/31/27"});
  harness->menu(table);  // ends at the mode prompt with no answer left
  const std::string bottom = harness->terminal.reads().back().bottom_row;
  EXPECT_EQ(bottom.substr(0, 36), "LAST RUN: 0 TENANTS PRINTED, 0 PAGES");
  EXPECT_EQ(harness->terminal.row_trimmed(25), "");
}

TEST_F(DialogueFixture, ScriptedRunsShowNoSummary) {
  table[1].questions = [](RunContext&) { return true; };
  harness->terminal.push_answers({"2", "1", "1", "N", "A", "", "01/31/27"});
  harness->menu(table);
  EXPECT_EQ(harness->terminal.reads().back().bottom_row, std::string(80, ' '));
  EXPECT_EQ(harness->terminal.transcript().find("LAST RUN"), std::string::npos);
}

TEST_F(DialogueFixture, EditorOnlyForLetterStylesTwoAndThree) {
  std::vector<int> styles;
  table[1].letter_editor = [&](MenuContext&) { styles.push_back(2); };
  table[2].letter_editor = [&](MenuContext&) { styles.push_back(3); };
  answer({"C2", "C3", "C", "C1", "C4", "CX", "C12", "E"});
  EXPECT_EQ(styles, (std::vector<int>{2, 3, 2}));
}

}  // namespace
}  // namespace renewals::run

namespace renewals::run {
namespace {

/// The scan over the demo office with a tenant step that prints one line and asks one
/// question, so that the screen can be read in the middle of the scan.
TEST(ScanProgress, RowTwentyFiveShowsTheBuildingAndTheLettersOnARealScreen) {
  testing::DemoOffice office;
  testing::RunHarness harness(office.prefix());
  harness.start();
  ModeTable table = six_modes();
  table[3].selection = {Leases::apartment, true};
  table[3].tenant_step = [](RunContext& context) {
    context.printer.text("PRINTED");
    context.printer.end_line();
    context.answers.line("NEXT:");
  };
  harness.terminal.set_interactive(true);
  harness.terminal.push_answers({"4", "A", "N", "ABG ", "", testing::demo_expire_date});
  for (int i = 0; i < 100; ++i) harness.terminal.push_answer("");
  harness.menu(table);
  std::vector<std::string> progress;
  for (const auto& read : harness.terminal.reads()) {
    if (read.bottom_row.rfind("BUILDING", 0) == 0) progress.push_back(read.bottom_row.substr(0, 30));
  }
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().substr(0, 27), "BUILDING 1 OF 6   LETTERS 0");
  // The count grows as letters are printed; the last building shown holds tenants.
  EXPECT_NE(progress.back().find("LETTERS"), std::string::npos);
  EXPECT_NE(progress.back(), progress.front());
}

// Every building count that the table can hold: the largest, 32767, scans every building up to
// it and the run ends there (its building counter does not wrap); 0 is an office without
// buildings; a count below 0 is a damaged table (57 at the read of the table, and "R" once it
// is mended reads it).
TEST(BuildingCount, EveryValueOfTheTableIsACountOrADamagedTable) {
  struct Case {
    std::int16_t count;
    bool damaged;
    std::vector<std::string> printed;  // the buildings of the tenants printed by an "A" run
  };
  const Case cases[] = {
      {32767, false, {"1", "32767"}}, {32766, false, {"1"}}, {0, false, {}}, {-1, true, {"1"}}, {-32768, true, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("BLDG-COUNT " + std::to_string(c.count));
    testing::OfficeEntry entry;
    entry.bldg_count = c.count;
    entry.letter_date = "11/15/26";
    for (const std::int16_t bldg : {std::int16_t{1}, std::int16_t{32767}}) {
      testing::BuildingEntry building;
      building.bldg = bldg;
      testing::TenantEntry tenant;
      tenant.status_code = "A";
      tenant.apt_lease_exp = 127;
      tenant.apt_rent = 1000;
      building.tenants.push_back(tenant);
      entry.buildings.push_back(building);
    }
    MemoryFileSystem files;
    testing::put_files(files, testing::office_files("office/", entry));
    const auto mended = testing::building_table(1, "11/15/26");
    testing::RunHarness harness("office/", files);
    harness.terminal.answer_error_line([&](const std::string&) {
      files.put_file("office/A-APT.TAB", mended);
      return std::string("R");
    });
    harness.start();
    EXPECT_EQ(harness.terminal.error_lines(),
              c.damaged ? std::vector<std::string>{"FILE IN USE ( 57  2 ) TYPE (R)ETRY OR (E)ND"}
                        : std::vector<std::string>{});
    ModeTable table = six_modes();
    table[0].tenant_step = [](RunContext& context) {
      context.printer.text(std::to_string(context.run.bldg));
      context.printer.end_line();
    };
    harness.terminal.push_answers({"1", "A", "N", "A", "", testing::demo_expire_date, "E"});
    EXPECT_EQ(harness.menu(table), MenuExit::exit);
    std::string expected;
    for (const std::string& bldg : c.printed) expected += bldg + "\r\n";
    EXPECT_EQ(harness.device.bytes(), expected);
  }
}

}  // namespace
}  // namespace renewals::run
