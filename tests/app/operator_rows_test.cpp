// What a real screen tells the operator of a run, over whole sessions on the demo office: Esc
// at a question before anything is printed goes back to the mode menu; after a run ended with
// "E" at the error line, row 25 of the menu says how far it got (following it prints exactly
// the rest), or which print job failed; the buildings passed over are counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "demo_office.h"
#include "platform/error.h"
#include "scenarios.h"
#include "session_office.h"

namespace renewals::app {
namespace {

using test::Office;
using test::Scenario;

constexpr const char* mode_prompt = "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):";

/// Row 25, without its trailing blanks, at every showing of the mode prompt.
std::vector<std::string> menu_rows(const testing::MemoryTerminal& terminal) {
  std::vector<std::string> rows;
  for (const auto& read : terminal.reads()) {
    if (read.row_text.rfind(mode_prompt, 0) != 0) continue;
    std::string row = read.bottom_row;
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

int pages(const std::string& printed) { return static_cast<int>(std::count(printed.begin(), printed.end(), '\f')); }

const Scenario& scenario(const std::string& name) {
  for (const Scenario& s : test::scenarios()) {
    if (name == s.name) return s;
  }
  throw std::logic_error("no scenario " + name);
}

class EscapeAtEveryQuestion : public ::testing::TestWithParam<Scenario> {};

// Esc at each read of a whole run in turn. Before the scan, while nothing is printed, it goes
// back to the mode menu with nothing printed and no file changed; once the printer has been
// given anything, or in the scan's own questions, it is ignored and the run comes out as the
// clean one.
TEST_P(EscapeAtEveryQuestion, GoesBackBeforeAnythingIsPrintedAndIsIgnoredAfter) {
  const Scenario& run = GetParam();
  Office clean;
  clean.terminal.set_interactive(true);
  std::vector<bool> may_leave;  // at each read of the clean run
  clean.terminal.before_read([&](const testing::LineRead& read) {
    const bool scanning = read.bottom_row.rfind("BUILDING", 0) == 0;
    may_leave.push_back(!scanning && clean.printer.bytes().empty());
  });
  clean.run(run.answers);
  const std::size_t reads = may_leave.size();
  ASSERT_GT(reads, 3u);
  ASSERT_TRUE(may_leave[1]) << "the first question of the run";
  for (std::size_t at = 1; at + 1 < reads; ++at) {
    SCOPED_TRACE("Esc at read " + std::to_string(at + 1));
    Office office;
    office.terminal.set_interactive(true);
    for (std::size_t i = 0; i < at; ++i) office.terminal.push_answer(run.answers[i]);
    office.terminal.push_escape();
    if (may_leave[at]) {
      office.run({"E"});
      EXPECT_EQ(office.terminal.reads().size(), at + 2);
      EXPECT_EQ(office.terminal.reads().back().row_text.substr(0, 48), mode_prompt);
      // Nothing but the laser printer's reset, which the menu sends after a laser run.
      EXPECT_TRUE(office.printer.bytes().empty() || office.printer.bytes() ==
                                                        "\x1b"
                                                        "E")
          << office.printer.bytes();
      office.expect_intact();
    } else {
      office.run(std::vector<std::string>(run.answers.begin() + static_cast<std::ptrdiff_t>(at), run.answers.end()));
      EXPECT_EQ(office.printer.bytes(), clean.printer.bytes());
    }
  }
}

std::vector<Scenario> runs_of_every_mode() {
  std::vector<Scenario> runs;
  for (const Scenario& s : test::scenarios()) {
    if (std::string(s.name) != "editor") runs.push_back(s);
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, EscapeAtEveryQuestion, ::testing::ValuesIn(runs_of_every_mode()),
                         [](const auto& info) { return std::string(info.param.name); });

// The error line's own question never lets Esc leave, in a run that has not printed yet.
TEST(EscapeAtTheErrorLine, IsNotAnAnswer) {
  Office office;
  office.terminal.set_interactive(true);
  // The letter text is missing when the run opens it, and put back at the error line.
  const test::Bytes letter_text = office.file("B-APT.LS2");
  office.files.remove_file(test::prefix + "B-APT.LS2");
  bool error_line_seen = false;
  office.terminal.answer_error_line([&](const std::string&) {
    error_line_seen = true;
    office.put("B-APT.LS2", letter_text);
    return "R";
  });
  office.run(scenario("mode2").answers);
  ASSERT_TRUE(error_line_seen);
  const auto& reads = office.terminal.reads();
  const auto& limits = office.terminal.limits();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (testing::is_error_line(reads[i])) {
      EXPECT_FALSE(limits[i].escape_leaves);
    }
  }
}

/// A run's answers started again as row 25 says: FROM building (to the office's last),
/// RESTART, and with "Y" the account; the rest of the answers as before.
std::vector<std::string> go_on_answers(const Scenario& run, const std::string& from, const std::string& restart,
                                       const std::string& account) {
  std::vector<std::string> answers = {run.answers[0], from, "6", restart};
  if (restart == "Y") answers.push_back(account);
  answers.insert(answers.end(), run.answers.begin() + 3, run.answers.end());
  return answers;
}

struct HowFarCase {
  const char* scenario;
  int pages_a_tenant;  ///< the pages of one tenant (a form in three copies: 3)
  bool same_bytes;     ///< a regular-printer run: the pages of both runs are the clean run's bytes
};

class HowFarTheRunGot : public ::testing::TestWithParam<HowFarCase> {};

// The printer fails at each write in turn and the operator answers "E". Row 25 of the menu
// names the last tenant printed and the answers that go on from the next one (a tenant of
// whom only some pages came out is not printed); a run started with them prints exactly the
// pages of the tenants the first one did not finish, and leaves the office as the clean run
// does.
TEST_P(HowFarTheRunGot, FollowingRowTwentyFivePrintsExactlyTheRest) {
  const Scenario& run = scenario(GetParam().scenario);
  const int per_tenant = GetParam().pages_a_tenant;
  Office clean;
  clean.run(run.answers);
  const int all = pages(clean.printer.bytes());
  ASSERT_GE(all, 2 * per_tenant);
  const std::regex advice(
      "LAST PRINTED: BLDG ([0-9]+) ACCT ([0-9]+)\\. GO ON WITH FROM ([0-9]+), RESTART (Y|N)"
      "(, ACCOUNT ([0-9]+))?");
  for (int k = 1; k <= clean.printer.writes(); ++k) {
    SCOPED_TRACE("the printer fails at write " + std::to_string(k));
    Office office;
    office.terminal.set_interactive(true);
    office.terminal.answer_error_line([](const std::string&) { return "E"; });
    office.printer.fail_after(k - 1, ErrorCode::printer_fault);
    office.run(run.answers);
    const std::vector<std::string> rows = menu_rows(office.terminal);
    ASSERT_EQ(rows.size(), 2u);
    const std::string& row = rows[1];
    const int first_pages = pages(office.printer.bytes());
    const int finished = first_pages - first_pages % per_tenant;
    if (row.rfind("LAST RUN:", 0) == 0) {
      // The failure came after the last tenant (the laser printer's reset).
      EXPECT_EQ(first_pages, all);
      continue;
    }
    std::vector<std::string> go_on = run.answers;
    if (finished == 0) {
      EXPECT_EQ(row, "RUN ENDED BEFORE ANY TENANT WAS PRINTED: START IT AGAIN AS BEFORE");
    } else {
      std::smatch found;
      ASSERT_TRUE(std::regex_match(row, found, advice)) << row << " after " << first_pages << " pages";
      const std::string account = found[6].str();
      if (found[4] == "Y") {
        EXPECT_EQ(found[1], found[3]);
        EXPECT_EQ(std::stoi(account), std::stoi(found[2].str()) + 1);
      }
      go_on = go_on_answers(run, found[3].str(), found[4].str(), account);
    }
    const std::string first = office.printer.bytes();
    office.printer.clear();
    office.terminal.drop_answers();
    office.terminal.answer_error_line([](const std::string&) { return "R"; });
    office.run(go_on);
    EXPECT_EQ(finished + pages(office.printer.bytes()), all);
    if (GetParam().same_bytes) {
      EXPECT_EQ(first + office.printer.bytes(), clean.printer.bytes());
    }
    for (const auto& [name, bytes] : testing::demo_office_files()) {
      EXPECT_EQ(office.file(name), clean.file(name)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HowFarTheRunGot,
                         ::testing::Values(HowFarCase{"mode2", 1, true}, HowFarCase{"mode3_update", 1, true},
                                           HowFarCase{"mode4", 3, false}, HowFarCase{"mode5", 3, false},
                                           HowFarCase{"mode6", 1, false}),
                         [](const auto& info) { return std::string(info.param.scenario); });

// A print command is given the whole job again on "R": after "E" at its failure, in the run or
// at the end of its job, row 25 names the job and says that nothing of it may have printed.
TEST(AFailedPrintCommand, RowTwentyFiveNamesTheJob) {
  for (const bool at_the_end : {false, true}) {
    SCOPED_TRACE(at_the_end ? "at the end of the job" : "in the run");
    Office office;
    office.terminal.set_interactive(true);
    office.terminal.answer_error_line([](const std::string&) { return "E"; });
    if (at_the_end) {
      office.printer.fail_next_end_job(ErrorCode::printer_fault);
    } else {
      office.printer.fail_after(2, ErrorCode::printer_fault);
    }
    Settings settings = testing::demo_settings();
    settings.printer = "|lp -s -d office -o raw";
    for (const auto& answer : scenario("mode2").answers) office.terminal.push_answer(answer);
    run_session(settings, office.terminal, office.printer, office.files);
    const std::vector<std::string> rows = menu_rows(office.terminal);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], "PRINT JOB OF MODE 2, BLDGS 1-6 FAILED: NOTHING OF IT MAY HAVE PRINTED");
  }
  // A file printer's failure is the page's: row 25 tells how far the run got.
  Office office;
  office.terminal.set_interactive(true);
  office.terminal.answer_error_line([](const std::string&) { return "E"; });
  office.printer.fail_after(2, ErrorCode::printer_fault);
  office.run(scenario("mode2").answers);
  EXPECT_EQ(menu_rows(office.terminal)[1].rfind("LAST PRINTED: BLDG 1 ACCT ", 0), 0u);
}

// The buildings of the range that the scan passes over (the demo office's building 4 is
// foreign, 5 empty, 6 without files) are counted in the line that sums up the run, shortened
// where the whole line would not fit the row.
TEST(TheLastRunLine, CountsTheBuildingsSkipped) {
  struct Case {
    std::vector<std::string> answers;
    std::string line;  ///< its start, up to the numbers that depend on the office
    std::string end;
  };
  const std::vector<Case> cases = {
      {{"2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y", "E"},
       "LAST RUN: ",
       ", 3 BUILDINGS SKIPPED"},
      {{"2", "1", "3", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y", "E"}, "LAST RUN: ", " PAGES"},
      {{"2", "4", "4", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y", "E"},
       "LAST RUN: 0 TENANTS PRINTED, 0 PAGES, 1 BUILDING SKIPPED",
       ""},
      {scenario("mode3_update").answers, "LAST RUN: ", " REWRITTEN, 3 BLDGS SKIPPED"},
  };
  for (const Case& c : cases) {
    Office office;
    office.terminal.set_interactive(true);
    office.run(c.answers);
    const std::vector<std::string> rows = menu_rows(office.terminal);
    ASSERT_EQ(rows.size(), 2u);
    const std::string& row = rows[1];
    EXPECT_EQ(row.rfind(c.line, 0), 0u) << row;
    EXPECT_TRUE(row.ends_with(c.end)) << row;
    EXPECT_LT(row.size(), 80u);
  }
}

// Where the mode has an offer window, the line ends with the days from the letter date to the
// end of the run's leases against it, in the longest form that fits the row with the counts.
TEST(TheLastRunLine, EndsWithTheOffersDaysAgainstTheWindow) {
  struct Case {
    const char* scenario;
    const char* letter_date;
    const char* settings;
    const char* end;  ///< what follows the counts
  };
  const Case cases[] = {
      {"mode1_regular", "11/15/26", "", "3 BLDGS SKIPPED, OFFERS 77 DAYS: OUTSIDE 90-150"},
      {"mode1_regular", datatool::demo::letter_date_in_window, "", "3 BLDGS SKIPPED, OFFERS 122 DAYS: WITHIN 90-150"},
      {"mode6", "11/15/26", "", "3 BLDGS SKIPPED, OFFERS 77 DAYS: OUTSIDE 90-150"},
      {"mode6", "02/10/27", "", "3 BUILDINGS SKIPPED, OFFERS LATE"},  // "10 DAYS AFTER" does not fit
      {"mode1_regular", "11/15/26", "offer-window-1 = none\n", "3 BUILDINGS SKIPPED"},
      {"mode2", "11/15/26", "", "3 BUILDINGS SKIPPED"},
      {"mode3_update", "11/15/26", "offer-window-3 = 60-120\n", "3 BLDGS SKIPPED, OFFERS IN WINDOW"},
      {"mode3_update", "11/15/26", "offer-window-3 = 100-999\n", "3 BLDGS SKIPPED, OFFERS LATE"},
      {"mode3_update", "11/15/26", "offer-window-3 = 10-20\n", "3 BLDGS SKIPPED, OFFERS EARLY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " dated " + c.letter_date + " " + c.settings);
    Office office;
    office.terminal.set_interactive(true);
    const datatool::FileImage table = datatool::demo_building_table(c.letter_date);
    office.put(table.name, table.bytes);
    Settings settings = testing::demo_settings();
    ASSERT_FALSE(parse_settings(c.settings, "test.conf", settings).has_value());
    for (const auto& answer : scenario(c.scenario).answers) office.terminal.push_answer(answer);
    run_session(settings, office.terminal, office.printer, office.files);
    const std::vector<std::string> rows = menu_rows(office.terminal);
    ASSERT_EQ(rows.size(), 2u);
    const std::string& row = rows[1];
    EXPECT_EQ(row.rfind("LAST RUN: ", 0), 0u) << row;
    EXPECT_TRUE(row.ends_with(std::string(", ") + c.end)) << row;
    EXPECT_LT(row.size(), 80u) << row;
  }
  // The mode-1 run of buildings 1 to 3 skips none: the whole words fit.
  Office office;
  office.terminal.set_interactive(true);
  office.run({"1", "1", "3", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "R", "N", "Y", "E"});
  const std::vector<std::string> rows = menu_rows(office.terminal);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].ends_with(" PAGES, OFFERS 77 DAYS BEFORE THE END: OUTSIDE 90-150")) << rows[1];
}

}  // namespace
}  // namespace renewals::app
