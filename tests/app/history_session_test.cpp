// Whole sessions over the in-memory demo office with a history: every mode's run recorded with
// its answers, the tenants it printed or passed with what their letters printed, the buildings
// it skipped and its end; the images of every record a mode-3 update rewrites committed before
// the record is written; a history that cannot be written for lack of permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "platform/signals.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/memory_history.h"
#include "support/memory_terminal.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::MemoryHistory;
// Goes before the bare file names, such as "A-APT.1", wherever a test puts bytes into the
// in-memory files or takes them out; the run start must record the same prefix.
const std::string prefix = testing::memory_office_prefix;

// What a session leaves behind, copied out so that a test can look at it after the session's
// terminal, printer and own files are gone.
struct Recorded {
  Outcome outcome{};
  std::string printed;
  std::string transcript;
  std::vector<std::string> error_lines;
  // Keyed by bare name, without the prefix, so that it compares directly with demo_office_files()
  // and can serve as the office of another session.
  std::map<std::string, Bytes> files;
  std::vector<MemoryHistory::Run> runs;
};

/// The record of account acct in a tenant file's bytes.
data::TenantFileRecord record_in(const Bytes& file, int acct) {
  // Starts as zero bytes, which is what the caller gets when the file ends before the whole record
  // does.
  data::TenantFileRecord record{};
  // Accounts count from 1, so account 10 begins after nine records: at byte 9 * 256 = 2304 with
  // records of 256 bytes. acct must be at least 1, since the subtraction comes before the cast to
  // an unsigned size.
  const std::size_t at = static_cast<std::size_t>(acct - 1) * data::tenant_record_length;
  if (at + record.size() <= file.size())
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), record.size(), record.begin());
  return record;
}

/// A session over the demo office (or the office given), its history behind open.
Recorded session(const std::vector<std::string>& answers, const run::HistoryOpener& open,
                 const std::map<std::string, Bytes>& office = testing::demo_office_files(),
                 platform::FileSystem* files_over = nullptr, testing::MemoryFileSystem* memory_given = nullptr,
                 const std::function<std::string(const std::string&)>& error_answer = nullptr) {
  testing::MemoryFileSystem own;
  // The office is loaded into this memory and read back from it, even when the session itself
  // works through files_over. A caller that wraps its files must therefore pass the wrapper and
  // the memory beneath it together, or the session would not find the office.
  testing::MemoryFileSystem& memory = memory_given != nullptr ? *memory_given : own;
  for (const auto& [name, bytes] : office) memory.put_file(prefix + name, bytes);
  testing::MemoryTerminal terminal;
  // The answers are queued in the order the session asks; once they are used up the terminal is at
  // the end of its input.
  for (const auto& answer : answers) terminal.push_answer(answer);
  if (error_answer) terminal.answer_error_line(error_answer);
  testing::CapturedPrinter printer;
  Recorded recorded;
  recorded.outcome =
      run_session(testing::demo_settings(), terminal, printer, files_over != nullptr ? *files_over : memory, open);
  recorded.printed = printer.bytes();
  recorded.transcript = terminal.transcript();
  recorded.error_lines = terminal.error_lines();
  // Taken from the memory rather than through files_over, so a wrapper has no part in what the
  // tests compare. Names outside the given office are not collected.
  for (const auto& [name, bytes] : office) recorded.files[name] = memory.contents(prefix + name);
  return recorded;
}

// Each call makes a new handle for the session to own and destroy, while the history itself stays
// with the test, which reads its runs afterwards. The history is captured by reference and must
// outlive the opener.
run::HistoryOpener opener_of(history::History& history) {
  return [&history] { return std::make_unique<testing::HistoryHandle>(history); };
}

/// An amount as the letters print it in full: "1,288.27".
std::string in_full(double amount) { return format::picture_in_full(amount, "#.##"); }

class EveryMode : public ::testing::TestWithParam<test::Scenario> {};

// Checks the recorded run against sources that do not depend on the history: the answers typed,
// the bytes printed, and the tenant files before and after the session.
TEST_P(EveryMode, RecordsItsRunTheTenantsItPrintedAndTheirOffersAsPrinted) {
  const test::Scenario& scenario = GetParam();
  MemoryHistory history;
  const Recorded recorded = session(scenario.answers, opener_of(history));
  ASSERT_EQ(recorded.outcome, Outcome::exit_to_menu);
  const auto runs = history.runs();
  // Leaves before the checks below, which need a run to look at.
  if (scenario.reaches == ask::Location::write_letter_editor) {
    EXPECT_TRUE(runs.empty()) << "the letter text editor is no run";
    return;
  }
  ASSERT_EQ(runs.size(), 1u);
  const MemoryHistory::Run& run = runs[0];

  // The start: the mode and every answer of the dialogue as typed, from the first question on.
  EXPECT_EQ(run.start.mode, std::stoi(scenario.answers[0]));
  EXPECT_FALSE(run.start.mode_name.empty());
  EXPECT_EQ(run.start.updates, scenario.updates);
  ASSERT_GE(run.start.answers.size(), 4u);
  // Strictly fewer than the scenario's answers, because the comparison below starts at the
  // scenario's second one: of 15 answers at most 14 may be recorded, and begin() + 1 + 14 is just
  // the end.
  ASSERT_LT(run.start.answers.size(), scenario.answers.size());
  // The scenario's first answer is the mode, checked above as a number, so the recorded answers
  // line up from the second.
  EXPECT_TRUE(std::equal(run.start.answers.begin(), run.start.answers.end(), scenario.answers.begin() + 1));
  EXPECT_EQ(run.start.expire_date, "01/31/27");
  EXPECT_EQ(run.start.session.data_prefix, prefix);

  // The buildings the scan skipped, when it went over all of them.
  if (scenario.answers[1] == "A") {
    const std::vector<history::SkippedBuilding> skipped = {
        {4, history::SkipReason::foreign}, {5, history::SkipReason::empty}, {6, history::SkipReason::missing}};
    EXPECT_EQ(run.skipped(), skipped);
  }

  // The tenants, in the order handled; each offered amount as its letter printed it.
  const auto tenants = run.tenants();
  // The checks on seqs after the loop dereference its first and last elements, so an empty list
  // has to stop the test here.
  ASSERT_FALSE(tenants.empty());
  std::set<int> seqs;
  int printed = 0;
  int rewritten = 0;
  for (const history::TenantHandled& tenant : tenants) {
    SCOPED_TRACE(std::to_string(tenant.building) + "-" + std::to_string(tenant.account) + " " + tenant.tenant_name);
    seqs.insert(tenant.seq);
    EXPECT_FALSE(tenant.tenant_name.empty());
    // The position of the last non-blank plus one equals the length just when no blank follows: 4
    // + 1 = 5 for "SMITH", but 5 against 6 for "SMITH ". A name of blanks alone gives 0 and fails
    // too.
    EXPECT_EQ(tenant.tenant_name.find_last_not_of(' ') + 1, tenant.tenant_name.size()) << "trailing blanks removed";
    // A passed tenant got no letter, so it has no amounts to look for and does not count as
    // printed.
    if (tenant.outcome == history::Outcome::passed) continue;
    ++printed;
    // A rewritten tenant counts as printed as well; the comparison adds 1 or 0.
    rewritten += tenant.outcome == history::Outcome::rewritten;
    bool any = false;
    for (const history::Offered item : history::all_offered()) {
      // The offers are indexed by the value of the Offered enumerator; an item without an amount
      // was not offered to this tenant.
      const history::OfferedAmount& offered = tenant.offered[static_cast<std::size_t>(item)];
      if (!offered.amount) continue;
      any = true;
      // Searches the whole output, not the tenant's own page: it shows that the amount was printed
      // in this form, not where.
      EXPECT_NE(recorded.printed.find(in_full(*offered.amount)), std::string::npos)
          << history::column_name(item) << " " << *offered.amount << " is not on the pages printed";
    }
    EXPECT_TRUE(any) << "a letter printed offers something";
  }
  // Together with the next two checks this proves the numbering: n distinct whole numbers with
  // least 1 and greatest n can only be 1 to n, so none is missing or given twice.
  EXPECT_EQ(seqs.size(), tenants.size());
  EXPECT_EQ(*seqs.begin(), 1);
  EXPECT_EQ(*seqs.rbegin(), static_cast<int>(tenants.size()));

  // The end, with the counts of the "LAST RUN" line.
  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->outcome, history::RunOutcome::completed);
  EXPECT_EQ(run.end->counts.tenants_printed, printed);
  EXPECT_EQ(run.end->counts.records_rewritten, rewritten);
  // Holds in both directions: an updating scenario must rewrite something, and another must
  // rewrite nothing.
  EXPECT_EQ(rewritten > 0, scenario.updates);

  // A rewritten record: its images are its bytes before the run and after it.
  const auto images = run.images();
  EXPECT_EQ(static_cast<int>(images.size()), rewritten);
  for (const history::RecordImages& image : images) {
    const std::string name = "A-APT." + std::to_string(image.building);
    // The demo office as generated stands for the state before the run, because session() works on
    // a copy of it in memory.
    const auto before = record_in(testing::demo_office_files().at(name), image.account);
    const auto after = record_in(recorded.files.at(name), image.account);
    // The length compared is that of the file's record; the image must hold at least as many
    // bytes.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.before.begin())) << name << " " << image.account;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), image.after.begin())) << name << " " << image.account;
  }
}

// The scenario's name becomes the end of the test's name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DemoOffice, EveryMode, ::testing::ValuesIn(test::scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

/// Files whose writes wait for a lock that the history below holds while it looks at them.
class GuardedFiles final : public platform::FileSystem {
 public:
  GuardedFiles(platform::FileSystem& inner, std::mutex& guard) : inner_(inner), guard_(guard) {}
  platform::Found open_if_present(const std::string& path, std::size_t record_length,
                                  platform::OpenMode mode) override {
    class Guarded final : public platform::RecordFile {
     public:
      Guarded(std::unique_ptr<platform::RecordFile> inner, std::mutex& guard)
          : inner_(std::move(inner)), guard_(guard) {}
      std::size_t read(int recno, std::span<std::uint8_t> buffer) override { return inner_->read(recno, buffer); }
      void write(int recno, std::span<const std::uint8_t> record) override {
        const std::lock_guard lock(guard_);
        inner_->write(recno, record);
      }
      void sync() override { inner_->sync(); }
      void close() override { inner_->close(); }
      std::size_t record_length() const override { return inner_->record_length(); }

     private:
      std::unique_ptr<platform::RecordFile> inner_;
      std::mutex& guard_;
    };
    platform::Found found = inner_.open_if_present(path, record_length, mode);
    if (found.file != nullptr) found.file = std::make_unique<Guarded>(std::move(found.file), guard_);
    return found;
  }

 private:
  platform::FileSystem& inner_;
  std::mutex& guard_;
};

/// A history that, at each commit, looks at the record of every image in the files: it must
/// still hold the before-image.
class WatchingHistory final : public history::History {
 public:
  // Needs the memory beneath the guarded files and the same mutex they use; with another mutex the
  // comparison could run during a write.
  WatchingHistory(history::History& inner, const testing::MemoryFileSystem& files, std::mutex& guard)
      : inner_(inner), files_(files), guard_(guard) {}
  std::int64_t begin_run(const history::RunStart& start) override { return inner_.begin_run(start); }
  void commit(std::int64_t run, const history::Batch& batch) override {
    {
      // The inner braces release the lock before the batch is passed on, so writes are held back
      // during the comparison but not during the commit itself.
      const std::lock_guard lock(guard_);
      for (const history::RecordImages& image : batch.images) {
        const auto now = record_in(files_.contents(prefix + "A-APT." + std::to_string(image.building)), image.account);
        // The inner history has not been given this batch yet, so a record that already differs
        // from its before-image was written too early.
        if (!std::equal(now.begin(), now.end(), image.before.begin())) ++written_ahead_;
        ++images_;
      }
    }
    inner_.commit(run, batch);
  }
  void end_run(std::int64_t run, const history::RunEnd& end) override { inner_.end_run(run, end); }
  // Passes on the inner history's answer, so that the session treats the watched history as it
  // would the one inside.
  bool commits_in_background() const override { return inner_.commits_in_background(); }

  // Images compared so far; a test needs it above zero to know that the check ran at all.
  int images_ = 0;
  int written_ahead_ = 0;  ///< records written before their images were committed

 private:
  history::History& inner_;
  const testing::MemoryFileSystem& files_;
  std::mutex& guard_;
};

// The parameter tells whether the history commits in the background (true) or at once (false).
class WriteAhead : public ::testing::TestWithParam<bool> {};

TEST_P(WriteAhead, EveryRewrittenRecordIsWrittenOnlyAfterItsImagesAreCommitted) {
  const bool in_background = GetParam();
  const auto& all = test::scenarios();
  for (const test::Scenario& scenario : all) {
    if (!scenario.updates) continue;
    SCOPED_TRACE(scenario.name);
    testing::MemoryFileSystem memory;
    std::mutex guard;
    // The session writes through files, while the watching history looks straight into memory; the
    // shared guard keeps the two apart.
    GuardedFiles files(memory, guard);
    MemoryHistory inner(in_background);
    WatchingHistory watching(inner, memory, guard);
    // Passes both the wrapper to work through and the memory to load and read back.
    const Recorded recorded =
        session(scenario.answers, opener_of(watching), testing::demo_office_files(), &files, &memory);
    ASSERT_EQ(recorded.outcome, Outcome::exit_to_menu);
    // Without this, a run that committed no images would pass the next check for nothing.
    EXPECT_GT(watching.images_, 0);
    EXPECT_EQ(watching.written_ahead_, 0);

    // And the same history and files as without the second thread.
    MemoryHistory plain;
    // The same scenario again with a plain history and its own unwrapped files, as the standard
    // for the files, tenants, images and pages of the watched run.
    const Recorded foreground = session(scenario.answers, opener_of(plain));
    EXPECT_TRUE(recorded.files == foreground.files);
    EXPECT_EQ(inner.runs()[0].tenants(), plain.runs()[0].tenants());
    EXPECT_EQ(inner.runs()[0].images(), plain.runs()[0].images());
    EXPECT_EQ(recorded.printed, foreground.printed);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEitherThread, WriteAhead, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "behind_the_scan" : "at_once"; });

TEST(PassedTenants, AreRecordedByTheirActionLetterAndByNinetyNine) {
  // Mode 1 over every building, passing the action letters X and Y.
  std::vector<std::string> answers = {"1", "A", "N", "ABG", "",  "01/31/27", "3", "5",
                                      "0", "Y", "1", "0",   "Y", "R",        "Y", "E"};
  MemoryHistory all;
  session(answers, opener_of(all));
  // Fifth answer, empty in the first session: the action letters to pass. The rest stays the same,
  // so the two sessions differ in nothing else.
  answers[4] = "XY";
  MemoryHistory passing;
  session(answers, opener_of(passing));
  std::map<std::pair<int, int>, history::TenantHandled> passed;
  int printed = 0;
  for (const auto& tenant : passing.runs()[0].tenants()) {
    if (tenant.outcome == history::Outcome::passed) {
      EXPECT_EQ(tenant.passed_by, history::PassedBy::action_letter);
      EXPECT_TRUE(tenant.action_code == "X" || tenant.action_code == "Y") << tenant.action_code;
      EXPECT_TRUE(std::all_of(tenant.offered.begin(), tenant.offered.end(), [](const auto& o) { return !o.amount; }));
      // Keyed by building and account, so a tenant recorded as passed twice counts once here and
      // leaves the sum below short.
      passed[{tenant.building, tenant.account}] = tenant;
    } else {
      ++printed;
    }
  }
  EXPECT_FALSE(passed.empty());
  // Printed and passed together are the tenants printed when nobody is passed.
  const auto everyone = all.runs()[0].tenants();
  EXPECT_EQ(printed + static_cast<int>(passed.size()), static_cast<int>(everyone.size()));

  // Mode 3 with the rents typed: "99" passes the first tenant.
  std::vector<std::string> typed = test::scenarios()[4].answers;
  // Pins the scenario taken by its position, so that a change in their order fails here instead of
  // altering the answers of another one.
  ASSERT_STREQ(test::scenarios()[4].name, "mode3_update_typed");
  const auto first_rent = std::find(typed.begin(), typed.end(), "9000");
  ASSERT_NE(first_rent, typed.end());
  *first_rent = "99";
  // Removes the two answers after "99", as the end of the range is not included; the next answer
  // left is then the one for the tenant that follows.
  typed.erase(first_rent + 1, first_rent + 3);  // its parking rent and the confirmation are not asked
  MemoryHistory typed_history;
  const Recorded recorded = session(typed, opener_of(typed_history));
  const auto tenants = typed_history.runs()[0].tenants();
  ASSERT_FALSE(tenants.empty());
  EXPECT_EQ(tenants[0].outcome, history::Outcome::passed);
  EXPECT_EQ(tenants[0].passed_by, history::PassedBy::typed_99);
  EXPECT_EQ(tenants[0].account, 10);
  // Passing the tenant neither adds records to the file nor takes any away.
  EXPECT_EQ(recorded.files.at("A-APT.1").size(), testing::demo_office_files().at("A-APT.1").size());
  // Both ranges are the same and the predicate looks at its first argument alone, so this asks
  // whether the tenants after the first were all handled without being passed.
  EXPECT_TRUE(std::equal(tenants.begin() + 1, tenants.end(), tenants.begin() + 1,
                         [](const auto& a, const auto&) { return a.outcome != history::Outcome::passed; }));
}

TEST(Offers, AnAmountWiderThanItsPictureIsRecordedInFullAndSaysSo) {
  auto office = testing::demo_office_files();
  Bytes& building1 = office.at("A-APT.1");
  auto record = record_in(building1, 10);
  data::set(record, data::tenant::apt_rent, 123456.78);
  // record_in returned a copy, so the changed rent has to go back to the same place: nine records
  // of 256 bytes come before account 10.
  std::copy(record.begin(), record.end(), building1.begin() + 9 * 256);
  MemoryHistory history;
  const Recorded recorded = session({"3", "1", "1", "N", "ABG", "", "01/31/27", "N", "5", "0", "N", "0", "Y", "E"},
                                    opener_of(history), office);
  const auto tenants = history.runs()[0].tenants();
  ASSERT_FALSE(tenants.empty());
  const history::OfferedAmount& rent = tenants[0].offered[static_cast<std::size_t>(history::Offered::rent_1yr)];
  ASSERT_TRUE(rent.amount);
  // The rent raised by 5 percent: 123456.78 * 1.05 = 129629.619, rounded to the cent.
  EXPECT_DOUBLE_EQ(*rent.amount, 129629.62);
  EXPECT_TRUE(rent.wider);
  EXPECT_NE(recorded.printed.find("129,629.62"), std::string::npos);
  // The next tenant keeps its ordinary rent, which shows that the mark belongs to the single
  // amount and not to the run.
  EXPECT_FALSE(tenants[1].offered[static_cast<std::size_t>(history::Offered::rent_1yr)].wider);
}

TEST(NoHistory, AnOperatorWhoMayOnlyReadStillPrintsAndIsToldOnce) {
  testing::MemoryHistory memory;
  testing::FaultHistory faulty([&memory] { return std::make_unique<testing::HistoryHandle>(memory); });
  // Three runs follow on this opener, two of mode 2 in one session and then the update, and three
  // failures are armed for them.
  for (int i = 0; i < 3; ++i) {
    faulty.fail(testing::HistoryOperation::open, ErrorCode::permission_denied, 1,
                testing::FaultHistory::Failure::not_writable);
  }
  const std::vector<std::string> mode2 = {"2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y"};
  std::vector<std::string> answers = mode2;
  answers.insert(answers.end(), mode2.begin(), mode2.end());
  answers.push_back("E");
  const Recorded twice = session(answers, [&faulty] { return faulty.open(); });
  EXPECT_EQ(twice.outcome, Outcome::exit_to_menu);
  EXPECT_TRUE(twice.error_lines.empty());
  std::size_t told = 0;
  // Counts the places where the message stands: the search goes on one character after each find
  // and stops at npos.
  for (std::size_t at = 0; (at = twice.transcript.find("NO HISTORY IS KEPT", at)) != std::string::npos; ++at) ++told;
  EXPECT_EQ(told, 1u) << twice.transcript;
  MemoryHistory kept;
  const Recorded with_history =
      session({"2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y", "E"}, opener_of(kept));
  // One run with a history gives the expected pages; the two runs without one must print exactly
  // those pages twice.
  EXPECT_EQ(twice.printed, with_history.printed + with_history.printed) << "both runs printed everything";
  EXPECT_TRUE(memory.runs().empty());

  // An update needs its history for its undo: the error line, and "E" writes nothing.
  const Recorded update = session(
      test::scenarios()[3].answers, [&faulty] { return faulty.open(); }, testing::demo_office_files(), nullptr, nullptr,
      [](const std::string&) { return "E"; });
  // Unlike the mode-2 runs, which went on without an error line, the update stops and asks.
  ASSERT_EQ(update.error_lines.size(), 1u);
  EXPECT_EQ(update.error_lines[0], "FILE IN USE ( 70  40 ) TYPE (R)ETRY OR (E)ND");
  EXPECT_TRUE(update.files == testing::demo_office_files());
  EXPECT_TRUE(update.printed.empty());
}

// Before every question of the scan, every tenant whose letter has printed is committed with
// its outcome: a rewritten record's tenant as rewritten once the record is written. Whatever
// ends the run at that question (an end of input, a signal, the machine stopping) loses none.
TEST(CommitPoints, EveryTenantPrintedIsCommittedWithItsOutcomeBeforeTheNextQuestion) {
  for (const bool in_background : {false, true}) {
    SCOPED_TRACE(in_background ? "commits on the second thread" : "commits on the program's thread");
    MemoryHistory history(in_background);
    testing::MemoryFileSystem memory;
    for (const auto& [name, bytes] : testing::demo_office_files()) memory.put_file(prefix + name, bytes);
    testing::MemoryTerminal terminal;
    for (const auto& answer : test::scenarios()[4].answers) terminal.push_answer(answer);  // mode 3, rents typed
    testing::CapturedPrinter printer;
    int questions_checked = 0;
    terminal.before_read([&](const testing::LineRead&) {
      if (history.runs().empty() || history.runs()[0].end) return;  // before the scan or after it
      const std::string printed = printer.bytes();
      const auto letters = static_cast<int>(std::count(printed.begin(), printed.end(), '\f'));
      const auto tenants = history.runs()[0].tenants();
      int recorded = 0;
      for (const auto& tenant : tenants) {
        if (tenant.outcome == history::Outcome::passed) continue;
        ++recorded;
        EXPECT_EQ(tenant.outcome, history::Outcome::rewritten) << tenant.account;
        EXPECT_NE(record_in(memory.contents(prefix + "A-APT.1"), tenant.account),
                  record_in(testing::demo_office_files().at("A-APT.1"), tenant.account))
            << "recorded rewritten before its record was written: " << tenant.account;
      }
      EXPECT_EQ(recorded, letters) << "question " << questions_checked;
      ++questions_checked;
    });
    run_session(testing::demo_settings(), terminal, printer, memory, opener_of(history));
    EXPECT_GT(questions_checked, 8) << "the questions of the tenants after the first";
    ASSERT_EQ(history.runs().size(), 1u);
    ASSERT_TRUE(history.runs()[0].end);
    EXPECT_EQ(history.runs()[0].end->outcome, history::RunOutcome::completed);
  }
}

// A signal at a question of the scan (the terminal's read ends by it): the session unwinds,
// and on the way the run's tenants are committed and its end recorded as interrupted, with its
// counts. The issue's case: 1-10 and 1-11 typed and confirmed, the signal at 1-12's rent.
TEST(EndingSignal, AtAQuestionOfTheScanKeepsEveryTenantAndTheRunsCounts) {
  for (const bool in_background : {false, true}) {
    SCOPED_TRACE(in_background ? "commits on the second thread" : "commits on the program's thread");
    MemoryHistory history(in_background);
    testing::MemoryFileSystem memory;
    for (const auto& [name, bytes] : testing::demo_office_files()) memory.put_file(prefix + name, bytes);
    testing::MemoryTerminal terminal;
    for (const auto& answer :
         {"3", "1", "1", "N", "AB", "", "01/31/27", "Y", "99", "0", "N", "0", "Y", "2500", "Y", "2500", "Y"}) {
      terminal.push_answer(answer);
    }
    testing::CapturedPrinter printer;
    terminal.before_read([&](const testing::LineRead&) {
      if (terminal.answers_left() == 0) throw platform::EndingSignal(SIGINT);
    });
    EXPECT_THROW(run_session(testing::demo_settings(), terminal, printer, memory, opener_of(history)),
                 platform::EndingSignal);
    const auto runs = history.runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(runs[0].end);
    EXPECT_EQ(runs[0].end->outcome, history::RunOutcome::interrupted);
    EXPECT_EQ(runs[0].end->counts.tenants_printed, 2);
    EXPECT_EQ(runs[0].end->counts.records_rewritten, 2);
    EXPECT_EQ(runs[0].end->counts.pages, 2u);
    const auto tenants = runs[0].tenants();
    ASSERT_EQ(tenants.size(), 2u);
    for (std::size_t i = 0; i < tenants.size(); ++i) {
      EXPECT_EQ(tenants[i].account, i == 0 ? 10 : 11);
      EXPECT_EQ(tenants[i].outcome, history::Outcome::rewritten);
    }
    EXPECT_EQ(runs[0].images().size(), 2u);
    const std::string printed = printer.bytes();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
  }
}

TEST(EndOfInput, InTheMiddleOfARunRecordsItsTenantsSoFarAndHowItEnded) {
  std::vector<std::string> answers = test::scenarios()[4].answers;  // mode 3, rents typed
  // Cuts the answers in the middle of the tenants, so that some are already renewed when the input
  // runs out.
  answers.resize(answers.size() - 8);                               // the input ends at a later tenant
  MemoryHistory history;
  const Recorded recorded = session(answers, opener_of(history));
  EXPECT_EQ(recorded.outcome, Outcome::end_of_input_in_run);
  const auto runs = history.runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(runs[0].end);
  EXPECT_EQ(runs[0].end->outcome, history::RunOutcome::end_of_input);
  const auto tenants = runs[0].tenants();
  ASSERT_FALSE(tenants.empty());
  // The count at the end must cover the tenants recorded, so those answered before the input ended
  // are not lost from it.
  EXPECT_EQ(runs[0].end->counts.records_rewritten, static_cast<int>(tenants.size()));
  for (const auto& tenant : tenants) {
    EXPECT_EQ(tenant.outcome, history::Outcome::rewritten) << "every tenant answered before the end was written";
    const auto now = record_in(recorded.files.at("A-APT.1"), tenant.account);
    const auto before = record_in(testing::demo_office_files().at("A-APT.1"), tenant.account);
    // The history's word is not enough: the record in the file must really have changed.
    EXPECT_NE(now, before) << tenant.account;
  }
}

}  // namespace
}  // namespace renewals::app

namespace renewals::app {
namespace {

// "E" at a failure of the history's commit of a building's images: the records waiting for
// them are not written, and row 25 of the menu sends the operator back to the last tenant
// renewed; following it renews every tenant the clean run renews, the files as it leaves them.
// Row 24 says how many tenants printed the history lacks and which letters have no new record.
TEST(EndedAtTheImages, RowTwentyFiveGoesOnFromTheLastTenantRenewed) {
  const test::Scenario& update = test::scenarios()[3];
  ASSERT_STREQ(update.name, "mode3_update");
  MemoryHistory clean_history;
  const Recorded clean = session(update.answers, opener_of(clean_history));
  struct Case {
    int failing_commit;  // the commits of the images of building 1, 2, ... in turn
    const char* row25;
    std::vector<std::string> go_on;  // the answers that follow row 25
    const char* row24;               // above it, what the history lacks
  };
  const std::vector<Case> cases = {
      {1, "RUN ENDED BEFORE ANY TENANT WAS PRINTED: START IT AGAIN AS BEFORE", update.answers,
       "HISTORY FAILED: 7 PRINTED NOT IN IT, NO NEW RECORD: 1-10 TO 1-21"},
      {2,
       "LAST PRINTED: BLDG 1 ACCT 21. GO ON WITH FROM 1, RESTART Y, ACCOUNT 22",
       {"3", "1", "6", "Y", "22", "ABG", "", "01/31/27", "Y", "5", "10", "1.5", "1", "Y", "E"},
       // building 1's tenants, rewritten, went with building 2's images
       "HISTORY FAILED: 11 PRINTED NOT IN IT, NO NEW RECORD: 2-10 TO 2-14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_commit);
    testing::MemoryFileSystem memory;
    testing::load_demo_office(memory);
    MemoryHistory history;
    testing::FaultHistory faulty([&history] { return std::make_unique<testing::HistoryHandle>(history); });
    faulty.fail(testing::HistoryOperation::commit, ErrorCode::disk_full, c.failing_commit);
    testing::MemoryTerminal terminal;
    terminal.set_interactive(true);
    for (std::size_t i = 0; i + 1 < update.answers.size(); ++i) terminal.push_answer(update.answers[i]);
    terminal.answer_error_line([](const std::string&) { return "E"; });
    testing::CapturedPrinter printer;
    std::string row24;
    terminal.before_read([&](const testing::LineRead&) { row24 = terminal.row_trimmed(24); });
    run_session(testing::demo_settings(), terminal, printer, memory, [&faulty] { return faulty.open(); });
    ASSERT_EQ(terminal.error_lines().size(), 1u);
    EXPECT_TRUE(terminal.error_lines()[0].starts_with("FILE IN USE ( 61  43 )")) << terminal.error_lines()[0];
    const testing::LineRead& menu = terminal.reads().back();
    std::string row25 = menu.bottom_row;
    row25.erase(row25.find_last_not_of(' ') + 1);
    EXPECT_EQ(row25, c.row25);
    EXPECT_EQ(row24, c.row24);
    ASSERT_FALSE(history.runs().empty());
    ASSERT_TRUE(history.runs()[0].end);
    EXPECT_EQ(history.runs()[0].end->outcome, history::RunOutcome::ended);

    std::map<std::string, Bytes> after_e;
    for (const auto& [name, bytes] : testing::demo_office_files()) after_e[name] = memory.contents(prefix + name);
    const Recorded followed = session(c.go_on, opener_of(history), after_e);
    EXPECT_TRUE(followed.files == clean.files) << "following row 25 renews what the clean run renews";
  }
}

}  // namespace
}  // namespace renewals::app

namespace renewals::app {
namespace {

// A commit of the history that fails, on the program's thread or behind the scan. "R" commits
// the same rows again (again after a second failure, each failure its own error line) and the
// run comes out as the clean run, its history included. "E" ends the run there: no tenant
// record is written before its image is committed, and the run's end is recorded.
TEST(FailedCommit, RCommitsTheSameRowsAgainAndEEndsTheRunWithNoRecordAheadOfItsImage) {
  const test::Scenario& update = test::scenarios()[3];
  ASSERT_STREQ(update.name, "mode3_update");
  MemoryHistory clean_history;
  const Recorded clean = session(update.answers, opener_of(clean_history));
  struct Case {
    int failing_commit;  // counted from the run's first commit
    int failures;        // of that commit in a row: its retries fail too
    const char* answer;  // at each error line
  };
  const std::vector<Case> cases = {{1, 1, "R"}, {2, 1, "R"}, {2, 3, "R"}, {1, 1, "E"}, {2, 1, "E"}};
  for (const bool in_background : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(in_background ? "behind the scan" : "on the program's thread") + ", commit " +
                   std::to_string(c.failing_commit) + " failing " + std::to_string(c.failures) + " times, " + c.answer);
      MemoryHistory history(in_background);
      testing::FaultHistory faulty([&history] { return std::make_unique<testing::HistoryHandle>(history); });
      for (int i = 0; i < c.failures; ++i)
        faulty.fail(testing::HistoryOperation::commit, ErrorCode::disk_full, c.failing_commit);
      std::vector<std::string> answers = update.answers;
      if (c.answer == std::string("E")) answers.pop_back();  // the menu after "E" meets the end of input
      const Recorded recorded = session(
          answers, [&faulty] { return faulty.open(); }, testing::demo_office_files(), nullptr, nullptr,
          [&c](const std::string&) { return c.answer; });

      // Each failure its own error line, at the location of what the failed batch held.
      std::vector<std::string> expected_lines;
      for (const auto& event : faulty.events()) {
        if (event.operation != testing::HistoryOperation::commit || !event.failed) continue;
        const auto location = event.images ? ask::Location::write_record_images : ask::Location::write_tenants_handled;
        expected_lines.push_back("FILE IN USE ( 61  " + std::to_string(ask::number(location)) +
                                 " ) TYPE (R)ETRY OR (E)ND");
      }
      EXPECT_EQ(static_cast<int>(expected_lines.size()), c.answer == std::string("R") ? c.failures : 1);
      EXPECT_EQ(recorded.error_lines, expected_lines);
      const auto runs = history.runs();
      ASSERT_EQ(runs.size(), 1u);
      ASSERT_TRUE(runs[0].end);

      if (c.answer == std::string("R")) {
        EXPECT_EQ(recorded.outcome, Outcome::exit_to_menu);
        EXPECT_EQ(runs[0].end->outcome, history::RunOutcome::completed);
        EXPECT_EQ(runs[0].tenants(), clean_history.runs()[0].tenants()) << "every row once, none lost";
        EXPECT_EQ(runs[0].images(), clean_history.runs()[0].images());
        EXPECT_TRUE(recorded.files == clean.files);
        EXPECT_EQ(recorded.printed, clean.printed);
        continue;
      }
      EXPECT_EQ(runs[0].end->outcome, history::RunOutcome::ended);
      const auto images = runs[0].images();
      int changed = 0;
      for (const auto& [name, bytes] : testing::demo_office_files()) {
        if (!name.starts_with("A-APT.") || name.size() == 6 ||
            !std::all_of(name.begin() + 6, name.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
          continue;  // not a building's tenant file
        }
        const int building = std::stoi(name.substr(6));
        for (int acct = 1; static_cast<std::size_t>(acct) * data::tenant_record_length <= bytes.size(); ++acct) {
          const auto now = record_in(recorded.files.at(name), acct);
          const auto before = record_in(bytes, acct);
          if (now == before) continue;
          ++changed;
          EXPECT_TRUE(std::any_of(images.begin(), images.end(),
                                  [&](const history::RecordImages& image) {
                                    return image.building == building && image.account == acct &&
                                           std::equal(before.begin(), before.end(), image.before.begin()) &&
                                           std::equal(now.begin(), now.end(), image.after.begin());
                                  }))
              << "record " << building << "-" << acct << " written without its images committed";
        }
      }
      EXPECT_LE(changed, static_cast<int>(images.size()));
    }
  }
}

}  // namespace
}  // namespace renewals::app
