// Whole sessions over the in-memory demo office with check runs and lists of tenants: a check
// run of every mode writes no data file, records itself as a check run and reviews exactly the
// tenants and amounts that the same run prints; a run narrowed to some tenants prints each
// one's letter byte for byte as the run of every building does, and names the tenants listed
// that it did not print with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "demo_office.h"
#include "run/only.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_history.h"
#include "support/memory_terminal.h"
#include "support/session_rig.h"
#include "support/temp_folder.h"

namespace renewals::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::MemoryHistory;
const std::string prefix = testing::memory_office_prefix;

struct Ran {
  Outcome outcome{};
  std::string printed;
  std::string transcript;
  std::vector<std::string> diagnostics;
  std::map<std::string, Bytes> files;
  std::vector<MemoryHistory::Run> runs;
  std::vector<std::vector<std::string>> key_screens;
  std::vector<platform::Colours> title_colours;  ///< row 1, column 1 at each key read
};

struct Options {
  bool check = false;
  std::vector<run::TenantRange> only;
  bool interactive = false;
  std::vector<platform::ListKey> keys;
  std::string pdf_dir;
  std::string letter_date = "11/15/26";  ///< the building table's LETTER-DATE
  std::string settings_text;             ///< settings lines read over the demo's settings
};

Options checking(std::vector<run::TenantRange> only = {}) {
  Options options;
  options.check = true;
  options.only = std::move(only);
  return options;
}

Options listing(std::vector<run::TenantRange> only) {
  Options options;
  options.only = std::move(only);
  return options;
}

Ran session(const std::vector<std::string>& answers, const Options& options) {
  testing::MemoryFileSystem files;
  for (const auto& [name, bytes] : testing::demo_office_files()) files.put_file(prefix + name, bytes);
  if (options.letter_date != datatool::demo::letter_date) {
    const datatool::FileImage table = datatool::demo_building_table(options.letter_date);
    files.put_file(prefix + table.name, table.bytes);
  }
  testing::MemoryTerminal terminal;
  terminal.set_interactive(options.interactive);
  for (const auto& answer : answers) terminal.push_answer(answer);
  for (const platform::ListKey key : options.keys) terminal.push_keys({key});
  testing::CapturedPrinter printer;
  MemoryHistory history;
  Settings settings = testing::demo_settings();
  settings.check = options.check;
  settings.only = run::TenantList(options.only);
  settings.pdf_dir = options.pdf_dir;
  if (const auto problem = parse_settings(options.settings_text, "test.conf", settings)) ADD_FAILURE() << *problem;
  Ran ran;
  ran.outcome = run_session(settings, terminal, printer, files,
                            [&history] { return std::make_unique<testing::HistoryHandle>(history); });
  ran.printed = printer.bytes();
  ran.transcript = terminal.transcript();
  ran.diagnostics = terminal.diagnostics();
  for (const auto& [name, bytes] : testing::demo_office_files()) ran.files[name] = files.contents(prefix + name);
  ran.runs = history.runs();
  ran.key_screens = terminal.key_screens();
  return ran;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

/// The lines of the transcript from the one that starts with first to the next one that holds
/// last, both included; none when first is not there.
std::vector<std::string> lines_between(const std::string& transcript, const std::string& first,
                                       const std::string& last) {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& line : lines_of(transcript)) {
    if (!inside && line.rfind(first, 0) == 0) inside = true;
    if (!inside) continue;
    found.push_back(line);
    if (line.find(last) != std::string::npos) break;
  }
  return found;
}

std::string place(int bldg, int acct) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d-%03d", bldg, acct);
  return text;
}

std::string cents(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

std::vector<history::TenantHandled> printed_tenants(const MemoryHistory::Run& run) {
  std::vector<history::TenantHandled> printed;
  for (const auto& tenant : run.tenants()) {
    if (tenant.outcome != history::Outcome::passed) printed.push_back(tenant);
  }
  return printed;
}

const history::OfferedAmount& offered(const history::TenantHandled& tenant, history::Offered item) {
  return tenant.offered[static_cast<std::size_t>(item)];
}

/// The scenarios that run a mode (the editor is no run).
std::vector<test::Scenario> runs_of_modes() {
  std::vector<test::Scenario> runs;
  for (const test::Scenario& scenario : test::scenarios()) {
    if (scenario.reaches != ask::Location::write_letter_editor) runs.push_back(scenario);
  }
  return runs;
}

class CheckRun : public ::testing::TestWithParam<test::Scenario> {};

TEST_P(CheckRun, WritesNoFileRecordsItselfAndReviewsWhatTheSameRunPrints) {
  const test::Scenario& scenario = GetParam();
  const Ran plain = session(scenario.answers, {});
  const Ran checked = session(scenario.answers, checking());
  ASSERT_EQ(plain.outcome, Outcome::exit_to_menu);
  ASSERT_EQ(checked.outcome, Outcome::exit_to_menu);

  // Every data file as it was, also where the run answered "Y" to the update.
  for (const auto& [name, bytes] : testing::demo_office_files()) {
    EXPECT_TRUE(checked.files.at(name) == bytes) << name << " was written";
  }
  if (scenario.updates) {
    EXPECT_NE(plain.files, checked.files) << "the run without --check updates";
  }
  // The run itself went as usual: the same pages reached the session's printer (the program's
  // printer of a check session discards them).
  EXPECT_EQ(checked.printed, plain.printed);

  // The history: a check run that rewrote nothing.
  ASSERT_EQ(plain.runs.size(), 1u);
  ASSERT_EQ(checked.runs.size(), 1u);
  const MemoryHistory::Run& run = checked.runs[0];
  EXPECT_FALSE(plain.runs[0].start.check);
  EXPECT_TRUE(run.start.check);
  EXPECT_FALSE(run.start.updates);
  EXPECT_EQ(run.start.answers, plain.runs[0].start.answers);
  EXPECT_TRUE(run.images().empty());
  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->counts.records_rewritten, 0);
  EXPECT_EQ(run.end->counts.tenants_printed, plain.runs[0].end->counts.tenants_printed);

  // Row 25 of a scripted session: standard error says it once.
  EXPECT_EQ(std::count(checked.diagnostics.begin(), checked.diagnostics.end(),
                       "CHECK RUN: NOTHING IS PRINTED AND NO RECORD IS WRITTEN"),
            1);
  EXPECT_TRUE(plain.diagnostics.empty());

  // The review: one line per tenant that the run without --check printed, in its order, with
  // the amounts its letters printed; then the total.
  const auto review = lines_between(checked.transcript, "CHECK RUN OF MODE " + scenario.answers[0], "TOTAL ");
  const auto tenants = printed_tenants(plain.runs[0]);
  ASSERT_EQ(review.size(), tenants.size() + 3) << checked.transcript;
  EXPECT_EQ(review[1].rfind("BLDG-ACCT TENANT", 0), 0u);
  double current_sum = 0, one_year_sum = 0;
  for (std::size_t i = 0; i < tenants.size(); ++i) {
    const history::TenantHandled& tenant = tenants[i];
    const std::string& line = review[i + 2];
    SCOPED_TRACE(line);
    EXPECT_LT(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 7), place(tenant.building, tenant.account));
    EXPECT_NE(line.find(tenant.tenant_name.substr(0, 14)), std::string::npos);
    EXPECT_NE(line.find(" " + tenant.apt_no + " "), std::string::npos);
    const auto rent = offered(tenant, history::Offered::rent_1yr).amount
                          ? offered(tenant, history::Offered::rent_1yr)
                          : offered(tenant, history::Offered::garage_rent_1yr);
    if (rent.amount) {
      EXPECT_NE(line.find(" " + cents(*rent.amount) + " "), std::string::npos);
      one_year_sum += *rent.amount;
    }
    if (const auto& two = offered(tenant, history::Offered::rent_2yr); two.amount) {
      EXPECT_NE(line.find(" " + cents(*two.amount) + " "), std::string::npos);
    }
    if (const auto& security = offered(tenant, history::Offered::security_1yr); security.amount) {
      EXPECT_NE(line.find(" " + cents(*security.amount) + " "), std::string::npos);
    }
    // The current rent: the apartment's, else the garage's (its parking rents where the run
    // loads no current amounts).
    std::optional<double> current =
        tenant.current_rent && *tenant.current_rent != 0 ? tenant.current_rent : tenant.current_garage_rent;
    if (!current && (tenant.park_rent1 || tenant.park_rent2)) {
      current = tenant.park_rent1.value_or(0) + tenant.park_rent2.value_or(0);
    }
    if (current) {
      EXPECT_NE(line.find(" " + cents(*current) + " "), std::string::npos);
      current_sum += *current;
    }
    // The mark of an offered rent more than 10 % above the current one.
    bool above = false;
    for (const auto& [apartment, garage] : {std::pair{history::Offered::rent_1yr, history::Offered::garage_rent_1yr},
                                            std::pair{history::Offered::rent_2yr, history::Offered::garage_rent_2yr}}) {
      const auto offer = offered(tenant, apartment).amount ? offered(tenant, apartment) : offered(tenant, garage);
      if (offer.amount && current && *current > 0 && *offer.amount - *current > *current * 0.10) above = true;
    }
    EXPECT_EQ(line[76] == '!', above);
    bool wider = false;
    for (const auto& amount : tenant.offered) wider = wider || amount.wider;
    EXPECT_EQ(line[77] == '%', wider);
  }
  const std::string& total = review.back();
  const std::string count = std::to_string(tenants.size()) + (tenants.size() == 1 ? " TENANT, " : " TENANTS, ");
  EXPECT_EQ(total.rfind("TOTAL " + count + std::to_string(plain.runs[0].end->counts.pages) + " PAGE", 0), 0u) << total;
  EXPECT_NE(total.find(cents(one_year_sum)), std::string::npos) << total;
  if (current_sum != 0) {
    EXPECT_NE(total.find(cents(current_sum)), std::string::npos) << total;
  }
  // The review comes after the run, before the mode menu.
  EXPECT_LT(checked.transcript.find("CHECK RUN OF MODE"), checked.transcript.rfind("LEASE RENEWAL LETTER MODES ARE:"));
  EXPECT_EQ(plain.transcript.find("CHECK RUN"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(DemoOffice, CheckRun, ::testing::ValuesIn(runs_of_modes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The review's last line, under its total: the days from the letter date to the end of the
// run's leases (01/31/27), against the mode's offer window.
TEST(CheckSession, TheReviewEndsWithTheOffersDaysAgainstTheWindow) {
  struct Case {
    const char* scenario;
    const char* letter_date;
    const char* settings;
    const char* line;
    history::WindowVerdict verdict;
  };
  using V = history::WindowVerdict;
  const Case cases[] = {
      {"mode1_regular", "11/15/26", "", "OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE 90-150", V::late},
      {"mode1_regular", datatool::demo::letter_date_in_window, "",
       "OFFERS 122 DAYS BEFORE THE LEASES END: WITHIN 90-150", V::in_window},
      {"mode1_laser", "11/02/26", "", "OFFERS 90 DAYS BEFORE THE LEASES END: WITHIN 90-150", V::in_window},
      {"mode6", "11/15/26", "", "OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE 90-150", V::late},
      {"mode6", "08/01/26", "", "OFFERS 183 DAYS BEFORE THE LEASES END: OUTSIDE 90-150", V::early},
      {"mode6", "01/31/27", "", "OFFERS 0 DAYS BEFORE THE LEASES END: OUTSIDE 90-150", V::late},
      {"mode6", "02/01/27", "", "OFFERS 1 DAY AFTER THE LEASES END: OUTSIDE 90-150", V::late},
      {"mode2", "11/15/26", "", "OFFERS 77 DAYS BEFORE THE LEASES END: NO WINDOW SET", V::no_window},
      {"mode4", "11/15/26", "offer-window-4 = 60-120\n", "OFFERS 77 DAYS BEFORE THE LEASES END: WITHIN 60-120",
       V::in_window},
      {"mode1_regular", "11/15/26", "offer-window-1 = none\n", "OFFERS 77 DAYS BEFORE THE LEASES END: NO WINDOW SET",
       V::no_window},
      {"mode1_regular", "11/15/26", "offer-window-1 = 70-80\n", "OFFERS 77 DAYS BEFORE THE LEASES END: WITHIN 70-80",
       V::in_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " dated " + c.letter_date + " " + c.settings);
    Options options = checking();
    options.letter_date = c.letter_date;
    options.settings_text = c.settings;
    const Ran ran = session(test::named_scenario(c.scenario).answers, options);
    const std::vector<std::string> lines = lines_of(ran.transcript);
    const auto total =
        std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("TOTAL ", 0) == 0; });
    ASSERT_NE(total, lines.end());
    ASSERT_NE(total + 1, lines.end());
    EXPECT_EQ(*(total + 1), c.line);
    // The history takes the verdict with the run.
    ASSERT_EQ(ran.runs.size(), 1u);
    ASSERT_TRUE(ran.runs[0].start.window.has_value());
    EXPECT_EQ(history::window_verdict_name(*ran.runs[0].start.window), history::window_verdict_name(c.verdict));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("THE LEASES END") != std::string::npos; }),
              1);
  }
  // A letter date that is no date: the offers go out on the day of the run, and the review
  // says so.
  for (const char* no_date : {"", "SOON", "11/31/26"}) {
    Options options = checking();
    options.letter_date = no_date;
    const std::vector<std::string> lines =
        lines_of(session(test::named_scenario("mode1_regular").answers, options).transcript);
    const auto total =
        std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("TOTAL ", 0) == 0; });
    ASSERT_NE(total, lines.end());
    ASSERT_NE(total + 1, lines.end());
    EXPECT_EQ((total + 1)->rfind("OFFERS ", 0), 0u) << *(total + 1);
    EXPECT_TRUE((total + 1)->ends_with(" (NO LETTER DATE: TODAY)")) << *(total + 1);
    EXPECT_LE((total + 1)->size(), 79u);
  }
}

TEST(CheckSession, WritesNoTenantsPdf) {
  // Every run of a mode, with the tenants' PDFs asked for: the run without --check writes
  // them, the check run none.
  for (const test::Scenario& scenario : runs_of_modes()) {
    for (const bool check : {false, true}) {
      testing::TempFolder folder;
      Options options;
      options.check = check;
      options.pdf_dir = folder.path().string();
      const Ran ran = session(scenario.answers, options);
      ASSERT_EQ(ran.outcome, Outcome::exit_to_menu) << scenario.name;
      const auto files = std::distance(std::filesystem::directory_iterator(folder.path()), {});
      if (check) {
        EXPECT_EQ(files, 0) << scenario.name << ": a check run wrote PDFs";
      } else {
        EXPECT_GT(files, 0) << scenario.name << ": the run printed no tenant's PDF";
      }
    }
  }
}

TEST(CheckSession, OffersNoLetterEditor) {
  const Ran checked = session({"C2", "C3", "E"}, checking());
  EXPECT_EQ(checked.outcome, Outcome::exit_to_menu);
  EXPECT_NE(checked.transcript.find("MODE #(1-6, E=EXIT):C2"), std::string::npos) << checked.transcript;
  EXPECT_EQ(checked.transcript.find("CHANGE LETTER"), std::string::npos);
  for (const auto& [name, bytes] : testing::demo_office_files()) EXPECT_TRUE(checked.files.at(name) == bytes) << name;
  // Without --check the editor is there.
  const Ran plain = session({"E"}, {});
  EXPECT_NE(plain.transcript.find("C+MODE#(2,3)=CHANGE LETTER"), std::string::npos);
}

TEST(CheckSession, TheReviewIsAScreenOfItsOwnLeftWithEnterOrEsc) {
  const std::vector<std::string> answers = test::scenarios()[0].answers;  // mode 1, regular printer
  for (const platform::ListKey leave : {platform::ListKey::enter, platform::ListKey::escape}) {
    Options options = checking();
    options.interactive = true;
    options.keys = {platform::ListKey::down, leave};
    const Ran checked = session(answers, options);
    EXPECT_EQ(checked.outcome, Outcome::exit_to_menu);
    ASSERT_EQ(checked.key_screens.size(), 2u) << "the review waits for a key until Enter or Esc";
    const auto& screen = checked.key_screens[0];
    EXPECT_EQ(screen[0], "CHECK RUN OF MODE 1: NOTHING WAS PRINTED, NO RECORD WRITTEN");
    EXPECT_EQ(screen[1].rfind("BLDG-ACCT TENANT", 0), 0u);
    EXPECT_EQ(screen[2].substr(0, 7), "  1-010");
    EXPECT_EQ(screen[22].rfind("TOTAL ", 0), 0u);
    EXPECT_EQ(screen[23].rfind("OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE 90-150", 0), 0u) << screen[23];
    EXPECT_EQ(screen[24].rfind("LINES 1-", 0), 0u) << screen[24];
    // Fewer lines than rows: the list does not move.
    EXPECT_EQ(checked.key_screens[1], screen);
  }
}

class OnlyListed : public ::testing::TestWithParam<test::Scenario> {};

/// What a single-tenant run printed besides the run's own bytes (nothing listed printed):
/// empty_run with the letter inserted at one place.
std::string letter_in(const std::string& printed, const std::string& empty_run, std::size_t& at) {
  std::size_t front = 0;
  while (front < empty_run.size() && front < printed.size() && printed[front] == empty_run[front]) ++front;
  std::size_t back = 0;
  while (back < empty_run.size() - front && back < printed.size() - front &&
         printed[printed.size() - 1 - back] == empty_run[empty_run.size() - 1 - back]) {
    ++back;
  }
  at = front;
  if (front + back != empty_run.size()) return {};
  return printed.substr(front, printed.size() - front - back);
}

TEST_P(OnlyListed, EachLetterIsTheOneTheWholeRunPrints) {
  const test::Scenario& scenario = GetParam();
  const Ran whole = session(scenario.answers, {});
  ASSERT_EQ(whole.runs.size(), 1u);
  const auto tenants = printed_tenants(whole.runs[0]);
  ASSERT_GE(tenants.size(), 3u);
  std::vector<history::TenantHandled> picks = {tenants.front(), tenants[tenants.size() / 2], tenants.back()};
  const auto range_of = [](const history::TenantHandled& t) {
    return run::TenantRange{t.building, t.account, t.account};
  };

  // A list of a tenant without a record prints none: the run's own bytes only.
  const std::string empty_run = session(scenario.answers, listing({{3, 500, 500}})).printed;
  std::string letters;
  std::size_t insert_at = 0;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    SCOPED_TRACE(place(picks[i].building, picks[i].account));
    const Ran one = session(scenario.answers, listing({range_of(picks[i])}));
    ASSERT_EQ(one.runs.size(), 1u);
    const auto printed = printed_tenants(one.runs[0]);
    ASSERT_EQ(printed.size(), 1u);
    history::TenantHandled same = printed[0];
    same.seq = picks[i].seq;  // its place among the tenants handled
    EXPECT_EQ(same, picks[i]) << "the same tenant row as in the whole run";
    std::size_t at = 0;
    const std::string letter = letter_in(one.printed, empty_run, at);
    ASSERT_FALSE(letter.empty());
    if (i == 0) insert_at = at;
    EXPECT_NE(whole.printed.find(letter), std::string::npos) << "not byte for byte in the whole run";
    letters += letter;
  }
  // All three together: their letters in the order of the whole run.
  const Ran three = session(scenario.answers, listing({range_of(picks[2]), range_of(picks[0]), range_of(picks[1])}));
  EXPECT_EQ(three.printed, empty_run.substr(0, insert_at) + letters + empty_run.substr(insert_at));
  EXPECT_EQ(three.transcript.find("THAT THE RUN DID NOT PRINT"), std::string::npos) << "every one listed printed";
  for (const auto& [name, bytes] : three.files) {
    if (!scenario.updates) {
      EXPECT_TRUE(bytes == testing::demo_office_files().at(name)) << name;
    }
  }
}

std::vector<test::Scenario> runs_of_every_building() {
  std::vector<test::Scenario> runs;
  for (const test::Scenario& scenario : runs_of_modes()) {
    if (scenario.answers[1] == "A") runs.push_back(scenario);
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(DemoOffice, OnlyListed, ::testing::ValuesIn(runs_of_every_building()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnlyListed, TheTenantsNotPrintedAreNamedWithTheReason) {
  // Mode 1 over every building, passing the action letters X and Y.
  std::vector<std::string> answers = test::scenarios()[0].answers;
  answers[4] = "XY";
  const Ran whole = session(answers, {});
  std::optional<history::TenantHandled> by_letter;
  for (const auto& tenant : whole.runs[0].tenants()) {
    if (tenant.passed_by == history::PassedBy::action_letter) by_letter = tenant;
  }
  ASSERT_TRUE(by_letter);
  const std::vector<history::TenantHandled> printed = printed_tenants(whole.runs[0]);

  // Tenants of the demo office that the run does not select, each for its own reason.
  struct Case {
    run::TenantRange listed;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{1, 13, 13}, "LEASE DOES NOT EXPIRE THAT MONTH"},
      {{1, 14, 14}, "STATUS LETTER NOT CHOSEN"},
      {{by_letter->building, by_letter->account, by_letter->account}, "PASSED BY ACTION LETTER"},
      {{1, 19, 19}, "GARAGE TENANT WITHOUT PARKING RENT"},
      {{3, 500, 501}, "NO RECORD"},
      {{9, 10, 10}, "NOT IN THE BUILDINGS OR ACCOUNTS OF THE RUN"},
  };
  std::vector<run::TenantRange> only = {{printed[0].building, printed[0].account, printed[0].account}};
  for (const Case& c : cases) only.push_back(c.listed);
  const Ran listed = session(answers, listing(only));
  const auto shown =
      lines_between(listed.transcript, "TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT", " LISTED PRINTED");
  std::vector<std::string> expected = {"TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT", "BLDG-ACCT REASON"};
  std::vector<std::pair<run::Place, std::string>> reasons;
  for (const Case& c : cases) {
    for (int acct = c.listed.first; acct <= c.listed.last; ++acct)
      reasons.push_back({{c.listed.bldg, static_cast<std::int16_t>(acct)}, c.reason});
  }
  std::sort(reasons.begin(), reasons.end());
  for (const auto& [at, reason] : reasons) expected.push_back(place(at.first, at.second) + "   " + reason);
  expected.push_back("1 OF " + std::to_string(reasons.size() + 1) + " LISTED PRINTED");
  EXPECT_EQ(shown, expected) << listed.transcript;
  // Named after the run, before the mode menu comes back; the run printed the one selected.
  ASSERT_EQ(listed.runs.size(), 1u);
  EXPECT_EQ(printed_tenants(listed.runs[0]).size(), 1u);
  EXPECT_LT(listed.transcript.find("BLDG-ACCT REASON"), listed.transcript.rfind("MODE #("));

  // A check run says what it would not print.
  const Ran checked = session(answers, checking(only));
  EXPECT_NE(checked.transcript.find("TENANTS LISTED (--only) THAT THE RUN WOULD NOT PRINT"), std::string::npos);
  EXPECT_NE(checked.transcript.find("1 OF " + std::to_string(reasons.size() + 1) + " LISTED WOULD PRINT"),
            std::string::npos);
}

// Mode 3 over building 1 with the apartment rents raised 5 %, no parking increase, no
// recurring charge and a security multiplier of 1: the garage tenant 1-18 has nothing to be
// offered. Its letter is not printed and its record not written; the history has it as passed
// with that reason, the check run's review names it with the reason and without counting it,
// and a list of tenants names it with the reason.
TEST(NothingToOffer, TheTenantIsPassedAndNamedWithTheReason) {
  const std::vector<std::string> answers = {"3", "1", "1", "N", "ABG", "",  "01/31/27",
                                            "Y", "5", "0", "N", "1",   "Y", "E"};
  const Ran whole = session(answers, {});
  ASSERT_EQ(whole.runs.size(), 1u);
  std::optional<history::TenantHandled> garage;
  for (const auto& tenant : whole.runs[0].tenants()) {
    if (tenant.building == 1 && tenant.account == 18) garage = tenant;
  }
  ASSERT_TRUE(garage) << "1-18 is not on record";
  EXPECT_EQ(garage->outcome, history::Outcome::passed);
  EXPECT_EQ(garage->passed_by, history::PassedBy::nothing_to_offer);
  EXPECT_TRUE(std::all_of(garage->offered.begin(), garage->offered.end(), [](const auto& o) { return !o.amount; }));
  const std::size_t record = 18 * 256;
  const Bytes& before = testing::demo_office_files().at("A-APT.1");
  ASSERT_GE(whole.files.at("A-APT.1").size(), record);
  EXPECT_TRUE(std::equal(before.begin() + record - 256, before.begin() + record,
                         whole.files.at("A-APT.1").begin() + record - 256))
      << "its record was written";
  const std::vector<history::TenantHandled> printed = printed_tenants(whole.runs[0]);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(static_cast<std::size_t>(std::count(whole.printed.begin(), whole.printed.end(), '\f')), printed.size())
      << "a letter for each tenant printed, none for 1-18";
  EXPECT_EQ(whole.printed.find("* NEW   "), std::string::npos) << "an empty offer line was printed";

  const Ran checked = session(answers, checking());
  const auto review = lines_between(checked.transcript, "CHECK RUN OF MODE 3", "TOTAL ");
  const auto named = std::find_if(review.begin(), review.end(),
                                  [](const std::string& line) { return line.rfind(place(1, 18), 0) == 0; });
  ASSERT_NE(named, review.end()) << checked.transcript;
  EXPECT_EQ(named->substr(named->size() - 17), " NOTHING TO OFFER") << *named;
  EXPECT_NE(review.back().find("TOTAL " + std::to_string(printed.size()) + " TENANTS"), std::string::npos)
      << review.back();
  EXPECT_EQ(review.size(), printed.size() + 4) << "a line for each tenant printed, one for 1-18";

  const Ran listed = session(answers, listing({{1, 18, 18}}));
  const auto shown =
      lines_between(listed.transcript, "TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT", " LISTED PRINTED");
  EXPECT_EQ(shown, (std::vector<std::string>{"TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT", "BLDG-ACCT REASON",
                                             place(1, 18) + "   NOTHING TO OFFER", "0 OF 1 LISTED PRINTED"}))
      << listed.transcript;
  ASSERT_EQ(listed.runs.size(), 1u);
  ASSERT_EQ(listed.runs[0].tenants().size(), 1u);
  EXPECT_EQ(listed.runs[0].tenants()[0].passed_by, history::PassedBy::nothing_to_offer);
}

TEST(OnlyListed, RestartAccountAndRangeLeaveOutTheTenantsBeforeThem) {
  // Building 1 only, from account 12 on: account 10 is outside the run.
  std::vector<std::string> answers = {"1", "1", "1", "Y", "12", "ABG", "",  "01/31/27", "3",
                                      "5", "0", "Y", "1", "0",  "Y",   "R", "Y",        "E"};
  const Ran listed = session(answers, listing({{1, 10, 10}, {1, 12, 12}, {2, 10, 10}}));
  EXPECT_EQ(listed.outcome, Outcome::exit_to_menu) << listed.transcript;
  const auto shown = lines_between(listed.transcript, "TENANTS LISTED", " LISTED PRINTED");
  const std::vector<std::string> expected = {"TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT", "BLDG-ACCT REASON",
                                             "  1-010   NOT IN THE BUILDINGS OR ACCOUNTS OF THE RUN",
                                             "  2-010   NOT IN THE BUILDINGS OR ACCOUNTS OF THE RUN",
                                             "1 OF 3 LISTED PRINTED"};
  EXPECT_EQ(shown, expected) << listed.transcript;
}

}  // namespace
}  // namespace renewals::app
