// Whole runs whose printer fails in the middle: what reached the printer and what was written
// into the tenant records must agree, whatever the operator answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "platform/error.h"
#include "scenarios.h"
#include "session_office.h"

namespace renewals::app {
namespace {

using test::Bytes;
using test::Office;

/// How many tenant records of building 1 differ between two images of its tenant file.
int records_changed(const Bytes& before, const Bytes& after) {
  int changed = 0;
  for (std::size_t at = 0; at < before.size(); at += data::tenant_record_length) {
    changed += !std::equal(before.begin() + static_cast<std::ptrdiff_t>(at),
                           before.begin() + static_cast<std::ptrdiff_t>(std::min(at + 256, before.size())),
                           after.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return changed;
}

int letters(const std::string& printed) { return static_cast<int>(std::count(printed.begin(), printed.end(), '\f')); }

// A mode-3 update run of building 1 whose printer fails at the k-th letter, for every k: "E"
// leaves exactly the tenants whose letters were printed updated, so that a run restarted at
// the next account renews nobody twice and nobody without a letter; "R" prints them all.
TEST(PrinterFailingInAnUpdateRun, EveryUpdatedTenantHasItsLetter) {
  const std::vector<std::string> run = {"3", "1", "1",  "N",   "ABG", "",  "01/31/27",
                                        "Y", "5", "10", "1.5", "1",   "Y", "E"};
  Office clean;
  clean.run(run);
  const Bytes before = Office().file("A-APT.1");
  const int all = letters(clean.printer.bytes());
  ASSERT_GE(all, 3);
  ASSERT_EQ(records_changed(before, clean.file("A-APT.1")), all) << "every tenant printed is updated";

  for (int k = 1; k <= all; ++k) {
    for (const std::string answer : {"E", "R"}) {
      Office office;
      office.terminal.answer_error_line([&](const std::string&) { return answer; });
      office.printer.fail_after(k - 1, ErrorCode::printer_fault);
      office.run(run);
      SCOPED_TRACE("letter " + std::to_string(k) + ", answer " + answer);
      ASSERT_EQ(office.terminal.error_lines().size(), 1u);
      const int printed = letters(office.printer.bytes());
      EXPECT_EQ(printed, answer == "E" ? k - 1 : all);
      EXPECT_EQ(records_changed(before, office.file("A-APT.1")), printed);
      office.expect_intact("A-APT.1", before);
    }
  }
}

// "E" at a failure of the printer gives up the print job, so that a print command is not
// given the failed job again with the next run's pages; "E" at a failure of a data file keeps
// the job, whose pages go out when the run's job ends.
TEST(PrinterFailureEndedAtTheErrorLine, GivesUpThePrintJobOnlyForThePrinter) {
  const std::vector<std::string> run = {"2", "1", "1", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y"};
  {
    Office office;
    office.terminal.answer_error_line([](const std::string&) { return "E"; });
    office.printer.fail_next_end_job(ErrorCode::printer_fault);
    std::vector<std::string> twice = run;
    twice.insert(twice.end(), run.begin(), run.end());
    twice.push_back("E");
    office.run(twice);
    EXPECT_EQ(office.terminal.error_lines().size(), 1u);
    EXPECT_EQ(office.printer.abandoned_jobs(), 1);
    EXPECT_EQ(office.printer.end_jobs(), 1);  // the second run's job ends as usual
  }
  {
    Office office;
    office.terminal.answer_error_line([](const std::string&) { return "E"; });
    Bytes cut = office.file("A-APT.1");
    cut.resize(13 * data::tenant_record_length + 100);  // account 14's record cut by the end
    office.put("A-APT.1", cut);
    std::vector<std::string> answers = run;
    answers.push_back("E");
    office.run(answers);
    ASSERT_EQ(office.terminal.error_lines().size(), 1u);
    EXPECT_NE(office.terminal.error_lines()[0].find("FILE IN USE"), std::string::npos);
    EXPECT_EQ(office.printer.abandoned_jobs(), 0);
    EXPECT_GE(letters(office.printer.bytes()), 1);
    EXPECT_EQ(office.printer.end_jobs(), 1);
  }
}

}  // namespace
}  // namespace renewals::app
