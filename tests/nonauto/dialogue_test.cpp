// The questions of a non-automatic run and the entry of a tenant's new amounts, through the
// in-memory screen.
#include "nonauto/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nonauto/office.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::nonauto {
namespace {

/// A "Y" or "N" of a table of cases as the flag it sets.
bool yes(const char* answer) { return std::string_view(answer) == "Y"; }

using testing::MemoryFileSystem;
using testing::RunHarness;

struct Mode3Fixture : ::testing::Test {
  // Declared before the harness, which works on these files, so that it is destroyed after it.
  MemoryFileSystem files;
  std::unique_ptr<RunHarness> harness;
  Mode3Parameters parameters;
  newyork::RenewalOptions options;

  void SetUp() override {
    // The dialogue takes the charge names from this list: code B gives STORAGE ROOM and Z gives
    // LAUNDRY. The table is put in place before the harness starts.
    files.put_file("office/A-APT.TAB", test::building_table(3, "11/15/26", {{'B', "STORAGE ROOM"}, {'Z', "LAUNDRY"}}));
    harness = std::make_unique<RunHarness>("office/", files);
    harness->start();
    // Values left by an earlier run, which every answer of the new run replaces.
    options.apt_sec_mult = 7;
    // A question that is skipped counts as well: with parking at 0 % the parking multiplier must
    // end as 0, not as this 7.
    options.park_sec_mult = 7;
  }

  // All answers are queued before the dialogue starts, because it reads them while it runs. The
  // list must match the questions exactly, with the refused answers included; an answer left over
  // means that a question was not asked.
  void ask(const std::vector<std::string>& answers) {
    for (const auto& a : answers) harness->terminal.push_answer(a);
    mode3_dialogue(harness->answers, harness->run, parameters, options);
    EXPECT_EQ(harness->terminal.answers_left(), 0);
  }

  // Counts in the whole transcript, so the text chosen sets what is counted: a prompt with two
  // line ends in front counts only the showings after an empty line.
  int shown(const std::string& prompt) const {
    const std::string text = harness->terminal.transcript();
    int count = 0;
    for (auto at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1)) ++count;
    return count;
  }
};

TEST_F(Mode3Fixture, QuestionsWithTheRecurringSetUpLineByLine) {
  // In order: update, apartment 5 %, parking 0 %, recurring set-up, code B, name correct,
  // recurring 10 %, apartment multiplier 1.5, confirmation. The recurring question comes because
  // parking is 0, and for the same reason no parking multiplier is asked.
  ask({"Y", "5", "0", "Y", "B", "Y", "10", "1.5", "Y"});
  EXPECT_EQ(harness->terminal.transcript(),
            "\n"
            "UPDATE TENANT FILE WITH NEW RENT (Y-N):Y\n"
            "% APT-RENT INCREASE (XX.X, 99=STOP, 0=NONE):5\n"
            "% PARK-RENT INCREASE (XX.X, 99=STOP, 0=NONE):0\n"
            "SET-UP RECUR-MTHLY RENT (Y-N):Y\n"
            "\n"
            "CODE FOR RECUR-MTHLY (A-Z):B\n"
            "CODE: STORAGE ROOM\n"
            "CORRECT (Y-N):Y\n"
            "\n"
            "% STORAGE ROOM INCREASE (XX.X, 99=STOP):10\n"
            "\n"
            "SECURITY ON APT-RENT IS (X.X * APT-RENT, 99=STOP, 0=NONE):1.5\n"
            "\n"
            "IS ABOVE CORRECT (Y-N):Y\n");
  EXPECT_TRUE(parameters.update_flag);
  EXPECT_EQ(parameters.apt_rent_pct, 5.0f);
  EXPECT_EQ(parameters.park_rent_pct, 0.0f);
  EXPECT_TRUE(parameters.recur_setup);
  EXPECT_EQ(parameters.recur_code, "B");
  EXPECT_EQ(parameters.recur_name, "STORAGE ROOM");
  EXPECT_EQ(parameters.recur_pct, 10.0f);
  EXPECT_EQ(options.apt_sec_mult, 1.5f);
  EXPECT_EQ(options.park_sec_mult, 0.0f);
}

/// One dialogue: the answers, the parameters it must leave, and how often prompts were shown.
struct QuestionCase {
  const char* what;
  std::vector<std::string> answers;
  const char* update_flag;
  // The values after the last accepted answers. A parking percentage of 0 can follow refusals:
  // with the apartment at 99, parking answers 5 and 20 are turned down until 0 is typed.
  float apt_rent_pct, park_rent_pct, apt_sec_mult, park_sec_mult;
  const char* recur_setup;
  std::vector<std::pair<std::string, int>> prompts_shown;
};

// Takes the files, harness and helpers from Mode3Fixture and the cases from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class QuestionTable : public Mode3Fixture, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionTable, RefusalsAndAnswers) {
  const QuestionCase& c = GetParam();
  ask(c.answers);
  EXPECT_EQ(parameters.update_flag, yes(c.update_flag)) << c.what;
  EXPECT_EQ(parameters.apt_rent_pct, c.apt_rent_pct) << c.what;
  EXPECT_EQ(parameters.park_rent_pct, c.park_rent_pct) << c.what;
  EXPECT_EQ(options.apt_sec_mult, c.apt_sec_mult) << c.what;
  EXPECT_EQ(options.park_sec_mult, c.park_sec_mult) << c.what;
  EXPECT_EQ(parameters.recur_setup, yes(c.recur_setup)) << c.what;
  for (const auto& [prompt, times] : c.prompts_shown) EXPECT_EQ(shown(prompt), times) << c.what << ": " << prompt;
}

// The first showing has a single line end before it, at the start of the transcript, so four
// showings give three matches with the empty line.
const std::string update_prompt = "UPDATE TENANT FILE WITH NEW RENT (Y-N):";
const std::string apt_prompt = "% APT-RENT INCREASE (XX.X, 99=STOP, 0=NONE):";
const std::string park_prompt = "% PARK-RENT INCREASE (XX.X, 99=STOP, 0=NONE):";
// Asked when the apartment percentage is not 0, and that includes 99. Otherwise the multiplier is
// set to 0.
const std::string apt_sec_prompt = "SECURITY ON APT-RENT IS (X.X * APT-RENT, 99=STOP, 0=NONE):";
const std::string park_sec_prompt = "SECURITY ON PARK-RENT IS (X.X * PARK-RENT, 99=STOP, 0=NONE):";
// Asked after a parking percentage of 0; in the cases, 10 and 99 both leave it out.
const std::string recur_prompt = "SET-UP RECUR-MTHLY RENT (Y-N):";
// In the case with N the answers y, an empty line and N take three showings, and the Y after the
// second round takes the fourth.
const std::string correct_prompt = "IS ABOVE CORRECT (Y-N):";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Mode3Questions, QuestionTable,
    ::testing::Values(
        QuestionCase{"update answer Y or N only, each showing after an empty line",
                     {"y", "X", "", "N", "5", "10", "1", "2", "Y"}, "N", 5, 10, 1, 2, "N",
                     {{update_prompt, 4}, {"\n\n" + update_prompt, 3}}},
        QuestionCase{"percentages 20 accepted, 0.5 and 20.5 refused",
                     {"N", "0.5", "20.5", "20", "0.5", "20.5", "20", "1", "1", "Y"}, "N", 20, 20, 1, 1, "N",
                     {{apt_prompt, 3}, {park_prompt, 3}}},
        QuestionCase{"99 and 0 accepted for both", {"N", "99", "99", "0", "0", "Y"}, "N", 99, 99, 0, 0, "N",
                     {{recur_prompt, 0}, {apt_sec_prompt, 1}, {park_sec_prompt, 1}}},
        QuestionCase{"a parking percentage with apartment rents typed per tenant is refused",
                     {"N", "99", "5", "20", "0", "N", "3", "Y"}, "N", 99, 0, 3, 0, "N",
                     {{park_prompt, 3}, {recur_prompt, 1}, {park_sec_prompt, 0}}},
        QuestionCase{"parking 0 offers the recurring set-up, declined", {"N", "5", "0", "x", "N", "1", "Y"}, "N", 5, 0, 1, 0, "N",
                     {{recur_prompt, 2}, {"CODE FOR RECUR-MTHLY", 0}}},
        QuestionCase{"no apartment increase: its multiplier is not asked and is 0",
                     {"N", "0", "10", "1.5", "Y"}, "N", 0, 10, 0, 1.5f, "N", {{apt_sec_prompt, 0}, {recur_prompt, 0}}},
        QuestionCase{"no increase at all: neither multiplier is asked", {"N", "0", "0", "N", "Y"}, "N", 0, 0, 0, 0, "N",
                     {{apt_sec_prompt, 0}, {park_sec_prompt, 0}}},
        QuestionCase{"multipliers 0.5 and 3 accepted, 0.4 and 3.1 refused, the apartment one after an empty line",
                     {"N", "5", "5", "0.4", "3.1", "0.5", "0.4", "3.1", "3", "Y"}, "N", 5, 5, 0.5f, 3, "N",
                     {{"\n\n" + apt_sec_prompt, 3}, {park_sec_prompt, 3}, {"\n\n" + park_sec_prompt, 0}}},
        QuestionCase{"a multiplier of 99 is accepted", {"N", "5", "5", "99", "99", "Y"}, "N", 5, 5, 99, 99, "N", {}},
        QuestionCase{"a number prompt refuses text", {"N", "FIVE", "5", "0", "N", "1", "Y"}, "N", 5, 0, 1, 0, "N",
                     {{apt_prompt, 2}, {"?Redo from start", 1}}},
        QuestionCase{"the confirmation asks again after an empty line; N asks everything again",
                     {"Y", "5", "0", "Y", "B", "Y", "10", "1", "y", "", "N", "N", "2", "3", "1", "1", "Y"},
                     "N", 2, 3, 1, 1, "N",
                     {{"\n\n" + correct_prompt, 4}, {"\n\n" + update_prompt, 1}, {update_prompt, 2}, {recur_prompt, 1}}}));
// clang-format on

/// The recurring set-up's questions.
struct RecurringSetUpCase {
  const char* what;
  std::vector<std::string> answers;  // from the set-up answer "Y" on
  // Kept as typed, so B7 stays B7 although the name is that of B. ZZ is refused while B7 passes,
  // which fits a comparison of whole strings against Z rather than a check of length.
  const char* recur_code;
  // The name keeps its trailing spaces: LAUNDRY is filled up to 12 characters, the length of
  // STORAGE ROOM.
  const char* recur_name;
  // 30 is accepted here, where the rent percentages refuse 20.5, and 0 is refused, unlike for the
  // rents; 99 again leaves the amount to be typed per tenant.
  float recur_pct;
  // The line end in front of CORRECT matters, since IS ABOVE CORRECT (Y-N): contains the same
  // words. Z with N, then B with y and Y, makes three showings.
  std::vector<std::pair<std::string, int>> prompts_shown;
};

class RecurringSetUpTable : public Mode3Fixture, public ::testing::WithParamInterface<RecurringSetUpCase> {};

TEST_P(RecurringSetUpTable, SetUp) {
  const RecurringSetUpCase& c = GetParam();
  // Update no and both percentages 0: parking at 0 is what makes the dialogue offer the set-up.
  std::vector<std::string> answers{"N", "0", "0"};
  answers.insert(answers.end(), c.answers.begin(), c.answers.end());
  answers.push_back("Y");  // the confirmation: nothing else is asked with both percentages 0
  ask(answers);
  EXPECT_TRUE(parameters.recur_setup) << c.what;
  EXPECT_EQ(parameters.recur_code, c.recur_code) << c.what;
  EXPECT_EQ(parameters.recur_name, c.recur_name) << c.what;
  EXPECT_EQ(parameters.recur_pct, c.recur_pct) << c.what;
  for (const auto& [prompt, times] : c.prompts_shown) EXPECT_EQ(shown(prompt), times) << c.what << ": " << prompt;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Mode3Questions, RecurringSetUpTable,
    ::testing::Values(
        RecurringSetUpCase{"an empty code, a lower-case letter and two Z are refused",
                      {"Y", "", "b", "ZZ", "Z", "Y", "30"}, "Z", "LAUNDRY     ", 30,
                      {{"\n\nCODE FOR RECUR-MTHLY (A-Z):", 4}, {"CODE: ", 1}}},
        RecurringSetUpCase{"B gives the second entry of the charge-code list", {"Y", "B", "Y", "99"}, "B", "STORAGE ROOM", 99, {}},
        RecurringSetUpCase{"a longer answer beginning with a letter before Z is accepted", {"Y", "B7", "Y", "5"}, "B7", "STORAGE ROOM", 5, {}},
        RecurringSetUpCase{"CORRECT N asks the code again; another answer asks only CORRECT again",
                      {"Y", "Z", "N", "B", "y", "Y", "10"}, "B", "STORAGE ROOM", 10,
                      {{"CODE FOR RECUR-MTHLY (A-Z):", 2}, {"CODE: ", 2}, {"\nCORRECT (Y-N):", 3}}},
        RecurringSetUpCase{"percentage 30 accepted, 31 and 0 refused, each after an empty line",
                      {"Y", "B", "Y", "31", "0", "30"}, "B", "STORAGE ROOM", 30,
                      {{"\n\n% STORAGE ROOM INCREASE (XX.X, 99=STOP):", 3}}}));
// clang-format on

TEST_F(Mode3Fixture, ANewRunForgetsTheRecurringSetUp) {
  ask({"N", "0", "0", "Y", "B", "Y", "10", "Y"});
  // Without this the checks below could pass on a flag that was never set.
  ASSERT_TRUE(parameters.recur_setup);
  // Parking at 5 % skips the recurring question, so no answer turns the flag off; the dialogue
  // must clear it itself.
  ask({"N", "5", "5", "1", "1", "Y"});
  EXPECT_FALSE(parameters.recur_setup);
  EXPECT_FALSE(parameters.recur_setup);
}

// ---------------------------------------------------------------------------------------
// The tenant dialogue.

struct TenantFixture : Mode3Fixture {
  test::TenantEntry entry = test::tenant();

  /// Holds the tenant dialogue over the answers; returns whether the letter follows.
  bool enter(const std::vector<std::string>& answers, TenantAmounts& amounts) {
    testing::select_tenant(*harness, files, test::building(), entry);
    // An empty screen makes sure that row_of finds only lines put there by this dialogue.
    harness->terminal.clear();
    for (const auto& a : answers) harness->terminal.push_answer(a);
    // False means that the tenant was passed with 99 and gets no letter.
    const bool letter = tenant_dialogue(harness->answers, harness->tenant, parameters, options, amounts);
    EXPECT_EQ(harness->terminal.answers_left(), 0);
    return letter;
  }

  /// The row of the screen that begins with text.
  int row_of(const std::string& text) const {
    // Rows count from 1, which leaves 0 free for not found; the first matching row wins when a
    // prompt was shown twice.
    for (int row = 1; row <= 25; ++row) {
      if (harness->terminal.row_text(row).rfind(text, 0) == 0) return row;
    }
    return 0;
  }
};

TEST_F(TenantFixture, ApartmentRentTypedLineByLineInItsColours) {
  // 99 leaves the rent to be typed for each tenant. The security multiplier of 1.5 is not 99, so
  // no security question follows, but it does bring CUR-SEC onto the tenant's line.
  parameters.apt_rent_pct = 99;
  options.apt_sec_mult = 1.5f;
  options.park_sec_mult = 0;
  TenantAmounts amounts;
  // 999.99 is below the current 1,000.00 and is asked again; 1050 is taken and Y confirms it.
  EXPECT_TRUE(enter({"999.99", "1050", "Y"}, amounts));
  EXPECT_EQ(amounts.new_apt, 1050.0);
  EXPECT_EQ(harness->terminal.transcript(),
            "\n"
            "APT:1A      JOHN SMITH                APT-RENT:1,000.00   CUR-SEC:1,000.00\n"
            "\n"
            "\n"
            "NEW APT-RENT (99=PASS TENANT):999.99\n"
            "NEW APT-RENT (99=PASS TENANT):1050\n"
            "\n"
            "IS ABOVE CORRECT (Y-N):Y\n");
  const int tenant_row = row_of("APT:1A");
  ASSERT_NE(tenant_row, 0);
  EXPECT_EQ(harness->terminal.colours_at(tenant_row, 1), (platform::Colours{12, 1}));
  const int entry_row = row_of("NEW APT-RENT");
  ASSERT_NE(entry_row, 0);
  EXPECT_EQ(harness->terminal.colours_at(entry_row, 1), (platform::Colours{15, 1}));
}

TEST_F(TenantFixture, NinetyNinePassesTheTenant) {
  parameters.apt_rent_pct = 99;
  TenantAmounts amounts;
  EXPECT_FALSE(enter({"99"}, amounts));
}

TEST_F(TenantFixture, GarageTenantIsNotAskedForAnApartmentRent) {
  parameters.apt_rent_pct = 99;
  parameters.park_rent_pct = 99;
  options.apt_sec_mult = 0;
  options.park_sec_mult = 0;
  // Status G makes this a garage tenant, so the apartment entry is skipped although the percentage
  // is 99. The current rent is still shown.
  entry.status_code = "G";
  entry.park_rent1 = 75;
  TenantAmounts amounts;
  EXPECT_TRUE(enter({"80", "Y"}, amounts));
  EXPECT_EQ(amounts.new_apt, 0);
  EXPECT_EQ(amounts.new_park1, 80.0f);
  EXPECT_EQ(amounts.new_park, 80.0);
  const std::string transcript = harness->terminal.transcript();
  EXPECT_EQ(transcript.find("NEW APT-RENT"), std::string::npos);
  EXPECT_EQ(transcript.find("NEW PARK-RENT2"), std::string::npos) << "PARK-RENT2 is 0";
  // Both multipliers 0: no current security on the tenant's line; the parking line from
  // column 13.
  EXPECT_NE(transcript.find("\nAPT:1A      JOHN SMITH                APT-RENT:1,000.00\n"
                            "            PARK-RENT1: 75.00\n"
                            "\n"
                            "NEW PARK-RENT1 (0=PASS PARK-RENT1 INCREASE):80\n"),
            std::string::npos)
      << transcript;
}

TEST_F(TenantFixture, ParkingTotalBelowTheCurrentOneAsksAgainFromSpaceOne) {
  parameters.park_rent_pct = 99;
  options.park_sec_mult = 0;
  options.apt_sec_mult = 0;
  entry.park_rent1 = 60;
  entry.park_rent2 = 40;
  TenantAmounts amounts;
  // 50 + 10 = 60 is below the current 60 + 40 = 100, so the entry starts again at space 1. The 0
  // typed there then ends the parking entry: space 2 is not asked, and the total of 0 is accepted.
  EXPECT_TRUE(enter({"50", "10", "0", "Y"}, amounts));
  EXPECT_EQ(amounts.new_park1, 0.0f);
  EXPECT_EQ(amounts.new_park2, 0.0f);
  EXPECT_EQ(amounts.new_park, 0.0);
  EXPECT_EQ(shown("NEW PARK-RENT1 (0=PASS PARK-RENT1 INCREASE):"), 2);
  EXPECT_EQ(shown("NEW PARK-RENT2 (0=PASS PARK-RENT2 INCREASE):"), 1);
  EXPECT_NE(harness->terminal.transcript().find("PARK-RENT1: 60.00       PARK-RENT2:   40.00\n"), std::string::npos);

  TenantAmounts renewed;
  // 66 + 44 = 110 is above the current 100 and passes in one round. Fresh amounts are used, so
  // nothing from the first dialogue can stand in.
  EXPECT_TRUE(enter({"66", "44", "Y"}, renewed));
  EXPECT_EQ(renewed.new_park1, 66.0f);
  EXPECT_EQ(renewed.new_park2, 44.0f);
  EXPECT_EQ(renewed.new_park, 110.0);
}

TEST_F(TenantFixture, RecurringAmountAndSecurityTyped) {
  parameters.apt_rent_pct = 99;
  parameters.recur_setup = true;
  parameters.recur_code = "B";
  parameters.recur_name = "STORAGE ROOM";
  parameters.recur_pct = 99;
  options.apt_sec_mult = 99;
  options.park_sec_mult = 0;
  // The charge sits in the second slot; the dialogue has to find its 25.00 by the code B.
  entry.recur_code2 = "B";
  entry.recur_amt2 = 25;
  TenantAmounts amounts;
  EXPECT_TRUE(enter({"1100", "30", "150", "Y"}, amounts));
  EXPECT_EQ(amounts.cur_recur, 25.0f);
  EXPECT_EQ(amounts.new_apt, 1100.0);
  EXPECT_EQ(amounts.new_recur, 30.0);
  EXPECT_EQ(amounts.add_sec_due, 150.0);
  EXPECT_EQ(harness->terminal.transcript(),
            "\n"
            "APT:1A      JOHN SMITH                APT-RENT:1,000.00   CUR-SEC:1,000.00\n"
            "CUR-STORAGE ROOM:   25.00\n"
            "\n"
            "\n"
            "NEW APT-RENT (99=PASS TENANT):1100\n"
            "NEW STORAGE ROOM (0=PASS):30\n"
            "ADDITIONAL SECURITY REQUIRED:150\n"
            "\n"
            "IS ABOVE CORRECT (Y-N):Y\n");
}

TEST_F(TenantFixture, NoAsksEveryEntryAgainFromZero) {
  parameters.apt_rent_pct = 99;
  options.apt_sec_mult = 99;
  TenantAmounts amounts;
  // 1200 and 300 are the first round; n is refused, N starts over. In the second round 1000, equal
  // to the current rent, is accepted, the empty answer counts as 0 for the security, and Y
  // confirms.
  EXPECT_TRUE(enter({"1200", "300", "n", "N", "1000", "", "Y"}, amounts));
  EXPECT_EQ(amounts.new_apt, 1000.0);
  EXPECT_EQ(amounts.add_sec_due, 0.0);
  EXPECT_EQ(shown("NEW APT-RENT (99=PASS TENANT):"), 2);
  EXPECT_EQ(shown("\n\nIS ABOVE CORRECT (Y-N):"), 3);
  // The tenant's line is shown once; each new round of entries begins with two line ends.
  EXPECT_EQ(shown("APT:1A"), 1);
  // The line end after the echoed N and the two of the new round make three in a row.
  EXPECT_EQ(shown("N\n\n\nNEW APT-RENT"), 1);
}

/// When the tenant dialogue is held.
TEST(TenantDialogueHeld, OnlyWhenSomethingIsTypedPerTenant) {
  // One value of 99 is enough, be it a rent percentage, a multiplier or the recurring percentage,
  // but the last counts only with the set-up on: 99 with N gives false.
  struct Case {
    float apt, park, recur_pct;
    const char* recur_setup;
    float apt_sec, park_sec;
    bool held;
  };
  const Case cases[] = {
      {5, 10, 0, "N", 1, 1, false}, {99, 0, 0, "N", 0, 0, true},  {0, 99, 0, "N", 0, 0, true},
      {0, 0, 99, "Y", 0, 0, true},  {0, 0, 10, "Y", 0, 0, false}, {0, 0, 99, "N", 0, 0, false},
      {5, 0, 0, "N", 99, 0, true},  {0, 5, 0, "N", 0, 99, true},
  };
  for (const Case& c : cases) {
    Mode3Parameters parameters;
    parameters.apt_rent_pct = c.apt;
    parameters.park_rent_pct = c.park;
    parameters.recur_pct = c.recur_pct;
    parameters.recur_setup = yes(c.recur_setup);
    newyork::RenewalOptions options;
    options.apt_sec_mult = c.apt_sec;
    options.park_sec_mult = c.park_sec;
    EXPECT_EQ(tenant_dialogue_held(parameters, options), c.held)
        << c.apt << " " << c.park << " " << c.recur_pct << " " << c.recur_setup << " " << c.apt_sec << " "
        << c.park_sec;
  }
}

}  // namespace
}  // namespace renewals::nonauto
