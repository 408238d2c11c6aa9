// The renewal options questions of modes 1, 2 and 6: answers in, prompts and values out.
#include "newyork/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "laser/state_form.h"
#include "newyork/mode1.h"
#include "nonauto/nonauto_modes.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork {
namespace {

// The expected transcripts are built from these texts and compared whole, so a space or full stop
// changed in one of the program's prompts fails the cases that ask it.
constexpr const char* garage = "INCLUDE GARAGE RENT (Y-N):";
constexpr const char* garage_security = "SECURITY ON GARAGE IS (0=NONE, 1=1, 2=2, 3=1.5) X RENT:";
constexpr const char* apartment_security = "SECURITY ON APT. IS (1=1, 2=2, 3=1.5, A=AUTO-MODE#6) X RENT:";
constexpr const char* lawful = "NO. OF LAWFUL PROVISIONS ATTACHED (0-9):";
constexpr const char* written = "NO. OF WRITTEN AGREEMENTS ATTACHED (0-9):";
constexpr const char* minimum = "MINIMUM $-AMT INCREASE (Y-N):";

/// A prompt answered, as the transcript shows it.
std::string asked(const std::string& prompt, const std::string& answer) { return prompt + answer + "\n"; }
/// An empty line.
constexpr const char* blank = "\n";

// The tables fill this struct by position, so a field added before the last one shifts the values
// of the cases below. The last three fields may be left out; they then equal what the test puts in
// the run beforehand, so a case of mode 1 or 2 that omits them checks that the run's amounts stay
// untouched.
struct OptionsCase {
  const char* what;
  int mode;
  std::vector<std::string> answers;
  std::string transcript;
  // The values afterwards. Before the questions the options hold INCLUDE-GARAGE "Y",
  // PARK-SEC-MULT 2, no "A", APT-SEC-MULT 2, 7 and 8 attachments, and the run's minimum
  // amounts 33 and 44.
  bool include_garage;
  // The multiplier kept, not the answer typed: 3 becomes 1.5, while 2.9 stays 2.9. Mode 1 leaves 0
  // here even after "Y" to the garage.
  float park_sec_mult;
  bool apt_sec_auto;
  // "A" in mode 6 sets the flag above and leaves this at its earlier 2. In mode 2 the same answer
  // is refused and the question asked again.
  float apt_sec_mult;
  float lawful_provisions;
  float written_agreements;
  bool min_amt_flag = false;
  float year_override_amt1 = 33;
  float year_override_amt2 = 44;

  // GoogleTest finds this through argument-dependent lookup and shows a failing case by its text.
  friend void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.what; }
};

class OptionsTable : public ::testing::TestWithParam<OptionsCase> {
 protected:
  // Members are built in the order of declaration, so the files must stand before the harness that
  // is handed them.
  testing::MemoryFileSystem files;
  testing::RunHarness harness{"", files};
};

/// The renewal options that mode asks.
void renewal_options(int mode, ask::Answers& answers, run::RunParameters& run, RenewalOptions& options) {
  // Modes 1 and 2 are not given the run, so it matters to mode 6 alone, which also asks for the
  // minimum amounts.
  switch (mode) {
    case 1: new_york_renewal_options(answers, options); return;
    case 2: nonauto::automatic_renewal_options(answers, options); return;
    case 6: laser::state_form_renewal_options(answers, run, options); return;
  }
  // FAIL returns from the function it stands in, which therefore has to be void. The calling test
  // still goes on to its own expectations.
  FAIL() << "mode " << mode << " asks no renewal options";
}

TEST_P(OptionsTable, AsksAndSets) {
  const OptionsCase& c = GetParam();
  // Two different amounts, neither of them 0, so that an amount cleared, overwritten or stored
  // under the wrong year shows up.
  harness.run.year_override_amt(1) = 33;
  harness.run.year_override_amt(2) = 44;
  // The questions run to their end within one call, so the answers have to be queued before it.
  for (const std::string& answer : c.answers) harness.terminal.push_answer(answer);
  RenewalOptions options{true, 2, false, 2, 7, 8};

  renewal_options(c.mode, harness.answers, harness.run, options);

  // Comparing the whole transcript checks the order of the questions, the empty lines between them
  // and how often a refused answer is asked again.
  EXPECT_EQ(harness.terminal.transcript(), c.transcript);
  // An answer left over means that a question was skipped or that an answer meant to be refused
  // was taken.
  EXPECT_EQ(harness.terminal.answers_left(), 0);
  EXPECT_EQ(options.include_garage, c.include_garage);
  // The comparison is exact: "2.9" as typed must become the same single as the literal 2.9F.
  EXPECT_EQ(options.park_sec_mult, c.park_sec_mult);
  EXPECT_EQ(options.apt_sec_auto, c.apt_sec_auto);
  EXPECT_EQ(options.apt_sec_mult, c.apt_sec_mult);
  // In mode 1 the answers 10 and -1 are refused before 9 is kept, and then 9.5 and -0.5 before 0
  // is kept as the other count. Mode 2 does not ask, and the 7 and 8 set above must come through.
  EXPECT_EQ(options.lawful_provisions, c.lawful_provisions);
  EXPECT_EQ(options.written_agreements, c.written_agreements);
  EXPECT_EQ(harness.run.min_amt_flag, c.min_amt_flag);
  // In mode 6 "Y" to the minimum leads to both amounts: 14.99 is refused and 15 kept for year 1,
  // 100.01 is refused and 100 kept for year 2. After "N" the 33 and 44 stay.
  EXPECT_EQ(harness.run.year_override_amt(1), c.year_override_amt1);
  EXPECT_EQ(harness.run.year_override_amt(2), c.year_override_amt2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Mode1, OptionsTable,
    ::testing::Values(
        OptionsCase{"the garage and the attachments only; the garage security is not asked", 1,
                    {"Y", "3", "2"},
                    asked(garage, "Y") + blank + asked(lawful, "3") + asked(written, "2") + blank,
                    true, 0, false, 2, 3, 2},
        OptionsCase{"lower case and empty answers, counts out of 0 to 9 are refused", 1,
                    {"y", "", "N", "10", "-1", "9", "9.5", "-0.5", "0"},
                    asked(garage, "y") + asked(garage, "") + asked(garage, "N") +
                        blank + asked(lawful, "10") + blank + asked(lawful, "-1") + blank + asked(lawful, "9") +
                        asked(written, "9.5") + asked(written, "-0.5") + asked(written, "0") + blank,
                    false, 0, false, 2, 9, 0}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Mode2, OptionsTable,
    ::testing::Values(
        OptionsCase{"garage security 3 means 1.5; then the apartment security", 2,
                    {"Y", "3", "2"},
                    asked(garage, "Y") + asked(garage_security, "3") + blank + asked(apartment_security, "2"),
                    true, 1.5F, false, 2, 7, 8},
        OptionsCase{"garage security -1 and 4 asked again, 2.9 kept; A, 0.5 and X refused in mode 2", 2,
                    {"Y", "-1", "4", "2.9", "A", "0.5", "X", "3"},
                    asked(garage, "Y") + asked(garage_security, "-1") + asked(garage_security, "4") +
                        asked(garage_security, "2.9") + blank + asked(apartment_security, "A") +
                        asked(apartment_security, "0.5") + asked(apartment_security, "X") +
                        asked(apartment_security, "3"),
                    true, 2.9F, false, 1.5F, 7, 8},
        OptionsCase{"no garage: no garage security, which becomes 0; the empty line still", 2,
                    {"N", "1"},
                    asked(garage, "N") + blank + asked(apartment_security, "1"),
                    false, 0, false, 1, 7, 8},
        OptionsCase{"garage security 0 and apartment security 1.5 as typed", 2,
                    {"Y", "0", "1.5"},
                    asked(garage, "Y") + asked(garage_security, "0") + blank + asked(apartment_security, "1.5"),
                    true, 0, false, 1.5F, 7, 8}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Mode6, OptionsTable,
    ::testing::Values(
        OptionsCase{"no minimum; A keeps APT-SEC-MULT and goes on to the attachments", 6,
                    {"N", "A", "4", "5"},
                    asked(minimum, "N") + asked(apartment_security, "A") + blank + asked(lawful, "4") +
                        asked(written, "5") + blank,
                    true, 2, true, 2, 4, 5, false},
        OptionsCase{"minimum amounts: 14.99 and 100.01 asked again, 15 and 100 accepted", 6,
                    {"n", "Y", "14.99", "15", "100.01", "100", "2", "0", "9"},
                    asked(minimum, "n") + asked(minimum, "Y") + blank + asked(" 1 YEAR $-AMOUNT OVER-RIDE:", "14.99") +
                        blank + asked(" 1 YEAR $-AMOUNT OVER-RIDE:", "15") + blank +
                        asked(" 2 YEAR $-AMOUNT OVER-RIDE:", "100.01") + blank +
                        asked(" 2 YEAR $-AMOUNT OVER-RIDE:", "100") + blank + asked(apartment_security, "2") +
                        blank + asked(lawful, "0") + asked(written, "9") + blank,
                    true, 2, false, 2, 0, 9, true, 15, 100},
        OptionsCase{"apartment security 3 means 1.5; 0.5 refused", 6,
                    {"N", "0.5", "3", "1", "1"},
                    asked(minimum, "N") + asked(apartment_security, "0.5") + asked(apartment_security, "3") + blank +
                        asked(lawful, "1") + asked(written, "1") + blank,
                    true, 2, false, 1.5F, 1, 1, false}));
// clang-format on

}  // namespace
}  // namespace renewals::newyork
