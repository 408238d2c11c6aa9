// The fold of the history's log into its file: after it the database file alone holds the
// whole history (a copy of it, a log deleted); another program holding the history makes it
// wait for the next time, when it is done; a report never folds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "history/database.h"
#include "history/journal.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

namespace fs = std::filesystem;

RunStart a_start() {
  RunStart start;
  start.session = {"clerk", "office-pc", "/srv/office/", "LPT1.PRN"};
  start.started = "2026-11-15T09:30:12-05:00";
  start.mode = 2;
  start.mode_name = "AUTOMATIC % INCR";
  start.first_building = 1;
  start.thru_building = 1;
  start.expire_date = "01/31/27";
  start.exp_code = 127;
  return start;
}

/// Records one whole run.
void record_a_run(Database& database) {
  const std::int64_t run = database.begin_run(a_start());
  database.end_run(run, {"2026-11-15T09:31:00-05:00", RunOutcome::completed, {3, 3, 0}});
}

std::uintmax_t log_size(const fs::path& path) {
  std::error_code none;
  const auto size = fs::file_size(path.string() + "-wal", none);
  return none ? 0 : size;
}

/// The runs the database file holds by itself: a copy of it alone, with no log beside it.
std::size_t runs_in_the_file_alone(const fs::path& path, const fs::path& copy_folder) {
  const fs::path copy = copy_folder / "RENEWALS.DB";
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
  return Database::open(copy.string(), Access::read_only, Journal::wal)->runs().size();
}

class FoldTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  testing::TempFolder copies;
  fs::path path = folder.path() / "RENEWALS.DB";
};

TEST_F(FoldTest, AfterItTheDatabaseFileAloneHoldsTheWholeHistory) {
  const auto database = Database::open(path.string(), Access::read_write, Journal::wal);
  record_a_run(*database);
  record_a_run(*database);
  EXPECT_GT(log_size(path), 0u) << "the commits are in the log until the fold";
  database->fold();
  EXPECT_EQ(log_size(path), 0u);
  EXPECT_EQ(runs_in_the_file_alone(path, copies.path()), 2u);
  // The log deleted (a cleaning script) loses nothing, and the run numbers go on.
  record_a_run(*database);
  database->fold();
  fs::remove(path.string() + "-wal");
  EXPECT_EQ(Database::open(path.string(), Access::read_write, Journal::wal)->begin_run(a_start()), 4);
}

TEST_F(FoldTest, AnotherProgramReadingMakesItWaitForTheNextTimeAndADatabaseFoldsWhenClosed) {
  auto database = Database::open(path.string(), Access::read_write, Journal::wal);
  record_a_run(*database);
  // Another program in the middle of a read, on the history as it was before the last run.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM runs;", nullptr, nullptr, nullptr), SQLITE_OK);
  record_a_run(*database);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(fold_log(db, busy_timeout_ms), Fold::busy) << "a connection with no log open yet moved nothing";
  ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM runs", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(fold_log(db, busy_timeout_ms), Fold::busy) << "it waits for nobody";
  sqlite3_close(db);
  database->fold();
  EXPECT_GT(log_size(path), 0u) << "left for the next time";
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  database.reset();  // the end of the session, or of a tool: the fold is done now
  EXPECT_EQ(log_size(path), 0u);
  EXPECT_EQ(runs_in_the_file_alone(path, copies.path()), 2u);
}

TEST_F(FoldTest, AReportNeverFolds) {
  {
    const auto database = Database::open(path.string(), Access::read_write, Journal::wal);
    record_a_run(*database);
    sqlite3* reader = nullptr;  // keeps the log from being folded when the run's program ends
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM runs;", nullptr, nullptr, nullptr), SQLITE_OK);
    record_a_run(*database);
    const auto before = log_size(path);
    ASSERT_GT(before, 0u);
    {
      const auto report = Database::open(path.string(), Access::read_only, Journal::wal);
      EXPECT_EQ(report->runs().size(), 2u);
      report->fold();
    }
    EXPECT_EQ(log_size(path), before);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
  }
}

}  // namespace
}  // namespace renewals::history
