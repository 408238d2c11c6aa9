// The history's database: what is written comes back as written, a transaction is whole or
// absent, a file that is no history of this program is refused and left as it was, the
// journal follows the file system, and a history that cannot be written says so.
#include "history/database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "history/journal.h"
#include "history/schema.h"
#include "history/session.h"
#include "sqlite_files.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

using outside::slurp;
using outside::spill;
using outside::sql;

/// A history of version 1 as a program made it before runs were marked as check runs, with
/// one run.
void history_before_check_runs(const fs::path& path) {
  // The application id marks the file as this program's and user_version 1 as the older schema.
  // The INSERT goes round Database, because begin_run is code under test, and it names neither a
  // check column nor an end, so the run reads as one that was interrupted.
  sql(path, detail::schema_v1_before_check_column() + "PRAGMA application_id = " + std::to_string(application_id) +
                "; PRAGMA user_version = 1; INSERT INTO runs (kind, mode, mode_name, started, user, host, "
                "data_prefix, printer, updates, first_building, thru_building, start_account, expire_date, "
                "exp_code) VALUES ('letters', 3, 'NON-AUTOMATIC', '2026-11-15T09:30:12-05:00', 'clerk', "
                "'office-pc', '/srv/office/', '|lp', 1, 1, 6, 0, '01/31/27', 127);");
}

// Gives the same values at each call apart from the mode, so a test can compare what it read with
// a fresh a_start() instead of keeping the one it wrote. The run number is not part of it:
// begin_run returns that.
RunStart a_start(int mode = 3) {
  RunStart start;
  start.session = {"clerk", "office-pc", "/srv/office/", "|lp -d office"};
  start.started = "2026-11-15T09:30:12-05:00";
  start.mode = mode;
  start.mode_name = "NON-AUTOMATIC";
  start.updates = true;
  start.first_building = 1;
  start.thru_building = 6;
  start.start_account = 0;
  start.expire_date = "01/31/27";
  start.exp_code = 127;
  start.answers = {"A", "N", "ABG", "", "01/31/27", "Y", "5", "10", "1.5", "1", "Y"};
  return start;
}

// A tenant of building 1 with an apartment lease, two offers and the outcome rewritten; a test
// changes the fields it is about. The seq must differ within a run, since later batches and the
// tests find a tenant by run and seq. The name has letters beyond ASCII, so each whole-tenant
// comparison also covers the text encoding.
TenantHandled a_tenant(int seq, std::int16_t account) {
  TenantHandled tenant;
  tenant.seq = seq;
  tenant.building = 1;
  tenant.account = account;
  tenant.apt_no = "4C";
  tenant.tenant_name = "MÜLLER, JOSÉ";
  tenant.status_code = "A";
  tenant.action_code = "";
  tenant.lease = Lease::apartment;
  tenant.apt_lease_exp = 127;
  tenant.park_lease_exp = 0;
  tenant.current_rent = 1000.0;
  tenant.current_garage_rent = 0.0;
  tenant.current_security = 1000.0;
  tenant.park_rent1 = 0.0;
  tenant.park_rent2 = 0.0;
  // The rent of 1000 raised by 5 percent is 1050, and one and a half times that is 1575. The two
  // offers differ in their flag as well as in their amount, so a flag lost or exchanged between
  // them breaks the comparison.
  tenant.offered[static_cast<std::size_t>(Offered::rent_1yr)] = {1050.0, false};
  tenant.offered[static_cast<std::size_t>(Offered::security_1yr)] = {1575.0, true};
  tenant.outcome = Outcome::rewritten;
  return tenant;
}

// Fills each image with a single byte value, so a test can tell from one number which writing an
// image came from. The building is fixed at 1, which leaves the account to tell the records apart.
RecordImages images_of(std::int16_t account, std::uint8_t before, std::uint8_t after) {
  RecordImages images;
  images.building = 1;
  images.account = account;
  images.before.fill(before);
  images.after.fill(after);
  return images;
}

// Each test gets a folder of its own, and the history in it does not exist until the test makes
// it. The folder is declared before the path because members are initialized in that order and the
// path is built from it.
class DatabaseTest : public ::testing::Test {
 protected:
  TempFolder folder;
  fs::path path = folder.path() / "RENEWALS.DB";
};

// The writer stays open while a second database reads the same path, so the values compared have
// gone through the file and not through anything the writer holds in memory.
TEST_F(DatabaseTest, WhatARunRecordsComesBackAsRecorded) {
  const auto database = Database::open(path, Access::read_write, Journal::wal);
  const std::int64_t run = database->begin_run(a_start());
  Batch first;
  first.tenants = {a_tenant(1, 10), a_tenant(2, 11)};
  first.tenants[1].lease = Lease::garage;
  first.tenants[1].outcome = Outcome::passed;
  first.tenants[1].passed_by = PassedBy::typed_99;
  // a_tenant puts in two offers; they are cleared because this tenant was passed, and the row is
  // later compared as a whole.
  first.tenants[1].offered = {};
  first.tenants[1].current_recurring = 25.0;
  // The trailing blanks belong to the value: the comparison of the whole tenant fails if they are
  // trimmed on the way in or out.
  first.tenants[1].recurring_name = "PARKING     ";
  first.skipped = {{4, SkipReason::foreign}, {5, SkipReason::empty}, {6, SkipReason::missing}};
  first.images = {images_of(10, 0x11, 0x22)};
  database->commit(run, first);
  database->end_run(run, {"2026-11-15T09:31:00-05:00", RunOutcome::ended, {1, 1, 1}});
  // This run is left without end_run on purpose, so that the reader finds one run with an end and
  // one without.
  const std::int64_t second = database->begin_run(a_start(2));
  EXPECT_GT(second, run);

  const auto reader = Database::open(path, Access::read_only, Journal::wal);
  const auto runs = reader->runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].run, second) << "newest first";
  EXPECT_FALSE(runs[0].end) << "a run without its end shows as interrupted";
  const RunRecord& recorded = runs[1];
  EXPECT_EQ(recorded.start.session.user, "clerk");
  EXPECT_EQ(recorded.start.session.printer, "|lp -d office");
  EXPECT_EQ(recorded.start.mode_name, "NON-AUTOMATIC");
  EXPECT_TRUE(recorded.start.updates);
  EXPECT_EQ(recorded.start.exp_code, 127);
  ASSERT_TRUE(recorded.end);
  EXPECT_EQ(recorded.end->outcome, RunOutcome::ended);
  EXPECT_EQ(recorded.end->counts, (RunCounts{1, 1, 1}));
  EXPECT_EQ(reader->answers(run), a_start().answers);
  EXPECT_EQ(reader->skipped(run), first.skipped);
  EXPECT_EQ(reader->rewrites(run), first.images);

  TenantFilter filter;
  filter.run = run;
  const auto tenants = reader->tenants(filter);
  ASSERT_EQ(tenants.size(), 2u);
  EXPECT_EQ(tenants[0].tenant, first.tenants[0]);
  EXPECT_EQ(tenants[1].tenant, first.tenants[1]);
  EXPECT_EQ(tenants[0].exp_code, 127);
  filter.offers_only = true;
  EXPECT_EQ(reader->tenants(filter).size(), 1u) << "a tenant passed is no offer";
  // With the run no longer set, the filter looks through all runs. Account 11 was recorded once,
  // in the first run, so one row is found.
  filter = {};
  filter.account = 11;
  EXPECT_EQ(reader->tenants(filter).size(), 1u);
}

// Two runs get the same batch and differ in their start alone, so whatever the offers filter
// leaves out is left out because of the check mark and not because of the tenants.
TEST_F(DatabaseTest, ACheckRunIsMarkedAndItsTenantsAreNoOffers) {
  const auto database = Database::open(path, Access::read_write, Journal::rollback);
  RunStart checked = a_start();
  checked.check = true;
  checked.updates = false;
  Batch batch;
  batch.tenants = {a_tenant(1, 10)};
  // The outcome is one that counts as an offer in a plain run; with a passed tenant the filter
  // would leave out both rows and the test would show nothing.
  batch.tenants[0].outcome = Outcome::printed;
  for (const RunStart& start : {a_start(), checked}) {
    const std::int64_t run = database->begin_run(start);
    database->commit(run, batch);
    database->end_run(run, {"2026-11-15T09:31:00-05:00", RunOutcome::completed, {1, 1, 0}});
  }
  const auto reader = Database::open(path, Access::read_only, Journal::rollback);
  const auto runs = reader->runs();
  ASSERT_EQ(runs.size(), 2u);
  // Runs come newest first, so the checked run, begun second, is at 0 and the plain one at 1.
  EXPECT_TRUE(runs[0].start.check);
  EXPECT_FALSE(runs[1].start.check);
  TenantFilter everyone;
  EXPECT_EQ(reader->tenants(everyone).size(), 2u) << "a check run's tenants are on record";
  TenantFilter offers;
  offers.offers_only = true;
  const auto offered = reader->tenants(offers);
  ASSERT_EQ(offered.size(), 1u) << "but no letter reached them";
  EXPECT_EQ(offered[0].run, runs[1].run);
}

// Follows one old file through three opens: a report that reads it, a report whose effect on the
// bytes is checked, and a writer that must bring it up to date without changing what its old run
// says.
TEST_F(DatabaseTest, AHistoryWithoutTheCheckColumnReadsAsNoCheckRunsAndGetsItWhenWritten) {
  history_before_check_runs(path);
  {
    // The reader lives in a block of its own, so it is closed before the file's bytes are taken
    // for the comparison.
    const auto reader = Database::open(path, Access::read_only, Journal::rollback);
    const auto runs = reader->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].start.check);
    TenantFilter offers;
    offers.offers_only = true;
    EXPECT_TRUE(reader->tenants(offers).empty());
  }
  const std::string before = slurp(path);
  Database::open(path, Access::read_only, Journal::rollback);
  EXPECT_EQ(slurp(path), before) << "a report writes nothing";

  RunStart checked = a_start();
  checked.check = true;
  const auto writer = Database::open(path, Access::read_write, Journal::rollback);
  const std::int64_t run = writer->begin_run(checked);
  const auto runs = writer->runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].run, run);
  EXPECT_TRUE(runs[0].start.check);
  // The run from before the column existed still reads as no check run after the file was opened
  // for writing and a checked run was added.
  EXPECT_FALSE(runs[1].start.check);
}

// A history written before a tenant could be passed with nothing to offer (version 1, as the
// program released with it wrote it) has a tenants table whose CHECK refuses that reason: a
// report reads it as it is and writes nothing, and its first open for writing makes the table
// again with every row kept, as a new history makes it, so that the reason is recorded.
TEST_F(DatabaseTest, AHistoryWithoutTheNothingToOfferReasonTakesItWhenWritten) {
  // Reads the CREATE TABLE text straight from SQLite's own schema table. Going through Database
  // for writing would remake the table that is to be looked at. The text is copied into a string
  // before the statement is finalized, since the pointer from sqlite3_column_text is not valid
  // after that. No such table gives an empty string.
  const auto tenants_table = [](const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'tenants'", -1, &statement, nullptr);
    std::string table;
    if (sqlite3_step(statement) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return table;
  };
  // A history made new serves as the pattern: the remade table is compared with its text at the
  // end, so the test needs no copy of the schema.
  const fs::path fresh = folder.path() / "NEW.DB";
  Database::open(fresh, Access::read_write, Journal::rollback);
  const std::string table = tenants_table(fresh);
  ASSERT_NE(table.find("passed_by = 'nothing_to_offer'"), std::string::npos) << table;

  // Works on a copy, because the open for writing below changes the file and the fixture must stay
  // at version 1 for the next run of the test.
  fs::copy_file(fs::path(RENEWALS_SOURCE_DIR) / "tests/history/fixtures/v1/RENEWALS.DB", path);
  ASSERT_EQ(tenants_table(path).find("nothing_to_offer"), std::string::npos) << "the fixture is of version 1";
  const std::string before = slurp(path);
  // The database is a temporary that closes at the end of this statement, before the bytes are
  // compared. The count must not be zero, or the check that every row is kept would hold for an
  // empty table.
  const std::size_t rows = Database::open(path, Access::read_only, Journal::rollback)->tenants({}).size();
  ASSERT_GT(rows, 0u);
  EXPECT_EQ(slurp(path), before) << "a report writes nothing";

  const auto writer = Database::open(path, Access::read_write, Journal::rollback);
  // Keyed by run and seq, so two rows with the same key would fall together and the size would
  // come out below the count taken before. Equal sizes mean no row was lost and none had its key
  // changed into another's.
  std::map<std::pair<std::int64_t, int>, PassedBy> kept;
  for (const auto& row : writer->tenants({})) kept[{row.run, row.tenant.seq}] = row.tenant.passed_by;
  EXPECT_EQ(kept.size(), rows) << "every row kept";
  const std::int64_t run = writer->begin_run(a_start());
  Batch batch;
  batch.tenants = {a_tenant(1, 12)};
  batch.tenants[0].outcome = Outcome::passed;
  batch.tenants[0].passed_by = PassedBy::nothing_to_offer;
  batch.tenants[0].offered = {};
  writer->commit(run, batch);
  TenantFilter filter;
  filter.run = run;
  ASSERT_EQ(writer->tenants(filter).size(), 1u);
  EXPECT_EQ(writer->tenants(filter)[0].tenant, batch.tenants[0]);
  EXPECT_EQ(writer->tenants({}).size(), rows + 1);
  // Compares the whole text, so a constraint or column that differs from a new history's table is
  // found even when no row in this test touches it.
  EXPECT_EQ(tenants_table(path), table) << "the table made again as a new history makes it";
}

TEST_F(DatabaseTest, ATenantsPdfComesInItsRowOrFromALaterBatchOfItsRun) {
  const auto database = Database::open(path, Access::read_write, Journal::wal);
  // This run has a tenant 2 as well. Were the later batch's file name stored by seq alone, it
  // would land in this run's row too, which the last check would show.
  const std::int64_t other = database->begin_run(a_start());
  Batch others;
  others.tenants = {a_tenant(2, 11)};
  database->commit(other, others);
  const std::int64_t run = database->begin_run(a_start(2));
  Batch first;
  first.tenants = {a_tenant(1, 10), a_tenant(2, 11), a_tenant(3, 12)};
  first.tenants[0].pdf_file = "001-010-MULLER_JOSE.pdf";
  database->commit(run, first);
  Batch later;  // the file of tenant 2 written after its row was committed
  later.pdfs = {{2, "001-011-MULLER_JOSE.pdf"}};
  database->commit(run, later);

  TenantFilter filter;
  filter.run = run;
  std::vector<std::string> files;
  for (const TenantRecord& record : database->tenants(filter)) files.push_back(record.tenant.pdf_file);
  // Tenant 1 has its name from its own row, tenant 2 from the later batch, and tenant 3 was never
  // given one and reads as an empty string.
  EXPECT_EQ(files, (std::vector<std::string>{"001-010-MULLER_JOSE.pdf", "001-011-MULLER_JOSE.pdf", ""}));
  filter.run = other;
  EXPECT_EQ(database->tenants(filter).at(0).tenant.pdf_file, "") << "another run's tenant 2";
}

TEST_F(DatabaseTest, ABatchThatFailsLeavesNothingAndMayBeRepeated) {
  const auto database = Database::open(path, Access::read_write, Journal::rollback);
  const std::int64_t run = database->begin_run(a_start());
  // Another program's trigger refuses the batch's second tenant, after its first went in.
  sql(path,
      "CREATE TRIGGER refuse BEFORE INSERT ON tenants WHEN NEW.account = 11 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  Batch batch;
  // The batch also carries an image, so the test sees that tenants and images are undone together
  // and not just the table in which the insert failed.
  batch.images = {images_of(10, 1, 2)};
  batch.tenants = {a_tenant(1, 10), a_tenant(2, 11)};
  EXPECT_THROW(database->commit(run, batch), OperationError);
  TenantFilter filter;
  filter.run = run;
  EXPECT_TRUE(database->tenants(filter).empty()) << "the rows of a failed batch are not kept";
  EXPECT_TRUE(database->rewrites(run).empty());
  sql(path, "DROP TRIGGER refuse;");
  // The very same batch goes in once the trigger is gone. Two tenants and one image, not more,
  // show that the failed attempt left nothing to collide with or to be counted twice.
  database->commit(run, batch);
  EXPECT_EQ(database->tenants(filter).size(), 2u);
  EXPECT_EQ(database->rewrites(run).size(), 1u);
}

TEST_F(DatabaseTest, ImagesAreNotWrittenWhenSQLiteRefusesTheFullFlush) {
  const auto database = Database::open(path, Access::read_write, Journal::wal);
  const std::int64_t run = database->begin_run(a_start());
  Batch batch;
  batch.images = {images_of(10, 1, 2)};
  batch.tenants = {a_tenant(1, 10)};
  // Inside a transaction SQLite keeps its flush level, answering nothing to the request.
  try {
    // read_together holds a transaction open around the commit, which is the state in which the
    // flush level cannot be raised. The commit has to notice this by itself and throw before any
    // image is stored.
    database->read_together([&] { database->commit(run, batch); });
    ADD_FAILURE() << "the images were committed without the full flush";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::device_io);
    // The number in the message is the level SQLite reports as still in force: 1 is NORMAL, where
    // FULL would be 2.
    EXPECT_EQ(std::string(error.what()), "history " + path.string() +
                                             ": SQLite did not take the full flush that the images of the records to "
                                             "be rewritten need (synchronous 1)");
  }
  EXPECT_TRUE(database->rewrites(run).empty());
  // Where the level holds, the same batch goes in.
  database->commit(run, batch);
  EXPECT_EQ(database->rewrites(run).size(), 1u);
}

TEST_F(DatabaseTest, ARecordWrittenTwiceInARunHasTheFirstBeforeAndTheLastAfter) {
  const auto database = Database::open(path, Access::read_write, Journal::rollback);
  const std::int64_t run = database->begin_run(a_start());
  Batch first;
  // Account 12 is given before 10, yet the rewrites are expected with 10 first: they come in the
  // order of the records, not of the writing.
  first.images = {images_of(12, 1, 2), images_of(10, 5, 6)};
  database->commit(run, first);
  Batch second;
  second.images = {images_of(10, 6, 7)};
  database->commit(run, second);
  const std::vector<RecordImages> images = database->rewrites(run);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].account, 10);
  // Record 10 went from 5 to 6 in the first batch and from 6 to 7 in the second, so the run as a
  // whole took it from 5 to 7. The 6 in between is in neither image.
  EXPECT_EQ(images[0].before, images_of(10, 5, 7).before);
  EXPECT_EQ(images[0].after, images_of(10, 5, 7).after);
  EXPECT_EQ(images[1].account, 12);
}

TEST_F(DatabaseTest, ANewOrEmptyFileGetsTheSchemaAndTheProgramsIdentity) {
  // A file of no bytes counts as a new history, the same as no file. Both rounds must end with the
  // same header.
  for (const bool empty_file : {false, true}) {
    fs::remove(path);
    if (empty_file) spill(path, "");
    Database::open(path, Access::read_write, Journal::rollback);
    const std::string header = slurp(path);
    ASSERT_GE(header.size(), 100u);
    // The length is given because the 16 bytes end in a NUL, at which a string made from the
    // literal alone would stop.
    EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
    // Read as unsigned, since a plain char may be signed and a byte above 0x7F would then spoil
    // the shifts and the comparison.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(header[at]); };
    // SQLite keeps header numbers with the high byte first: the application id in bytes 68 to 71,
    // the user version in 60 to 63, of which the last is enough for a small number, and the page
    // size in 16 and 17. A page size of 4096, for instance, is stored as 0x10 0x00.
    EXPECT_EQ((byte(68) << 24) | (byte(69) << 16) | (byte(70) << 8) | byte(71), application_id);
    EXPECT_EQ(byte(63), schema_version);
    EXPECT_EQ((byte(16) << 8) | byte(17), page_size) << "the page size is set before the file is first written";
    EXPECT_FALSE(refusal(path)) << "the program takes its own file again";
  }
}

TEST_F(DatabaseTest, AFileThatIsNoHistoryOfThisProgramIsRefusedAndLeftAsItWas) {
  // make puts the unfit file at the path, and reason is a part of the text the refusal must
  // contain. The cases run in one folder, one after the other, so each starts by clearing the
  // path.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a text file", [](const fs::path& p) { spill(p, std::string(4096, 'x')); }, "not an SQLite database"},
      {"a short file", [](const fs::path& p) { spill(p, "SQLite format 3"); }, "not an SQLite database"},
      {"another program's database",
       [](const fs::path& p) { sql(p, "CREATE TABLE accounts (id INTEGER); INSERT INTO accounts VALUES (1);"); },
       "of another program"},
      {"another program's, with its own id",
       [](const fs::path& p) { sql(p, "PRAGMA application_id = 1234; CREATE TABLE t (x);"); }, "of another program"},
      {"a newer schema",
       [](const fs::path& p) {
         // This temporary is closed before the statement below changes the file from outside. The
         // case therefore starts as a proper history of this program and differs from one in a
         // single point.
         Database::open(p, Access::read_write, Journal::rollback);
         sql(p, "PRAGMA user_version = 7;");
       },
       "newer version of the program (history schema 7; this program knows 2)"},
      {"a table missing",
       [](const fs::path& p) {
         Database::open(p, Access::read_write, Journal::rollback);
         sql(p, "DROP TABLE rewrites;");
       },
       "damaged"},
      {"pages overwritten",
       [](const fs::path& p) {
         Database::open(p, Access::read_write, Journal::rollback);
         std::string bytes = slurp(p);
         // Starts after the 100 bytes of the header, so the file still carries SQLite's mark and
         // this program's id, and the damage has to be found in what follows.
         for (std::size_t at = 100; at < bytes.size(); ++at) bytes[at] = static_cast<char>(0xA5);
         spill(p, bytes);
       },
       "damaged"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, "not a regular file"},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }, "to nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path);
    c.make(path);
    // Looks at the name itself without following a link. A folder, a pipe or a dangling link must
    // not be read here: opening a pipe that has no writer would wait without end.
    const bool regular = fs::is_regular_file(fs::symlink_status(path));
    const std::string before = regular ? slurp(path) : "";
    const auto reason = refusal(path);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(path.string()), std::string::npos) << *reason;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    EXPECT_EQ(reason->find('\n'), std::string::npos) << "one line";
    for (const Access access : {Access::read_write, Access::read_only}) {
      EXPECT_THROW(Database::open(path, access, Journal::rollback), Refused);
    }
    if (regular) {
      // Compared inside EXPECT_TRUE so that a failure does not print the bytes of both files.
      EXPECT_TRUE(slurp(path) == before) << "the refused file was changed";
    }
    // An empty journal is harmless, but one with content would be played back into the refused
    // file by the next SQLite program to open it, and so change it after all.
    EXPECT_FALSE(fs::exists(path.string() + "-journal") && fs::file_size(path.string() + "-journal") > 0);
  }
}

TEST_F(DatabaseTest, ALinkIsFollowedOnlyWhenItIsTheOperatorsOwnOrRoots) {
  const fs::path target = folder.path() / "history-elsewhere.db";
  // The run recorded here is what the open through the link must find, which shows that the link
  // leads to this file and no new one was made.
  Database::open(target, Access::read_write, Journal::rollback)->begin_run(a_start());
  fs::create_symlink(target, path);
  EXPECT_FALSE(refusal(path));
  EXPECT_EQ(Database::open(path, Access::read_only, Journal::rollback)->runs().size(), 1u);

  // The part above holds for any user and has been checked by now; only root can give a link away,
  // so for others the test ends here as skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  // lchown changes the owner of the link and not of the history it points to, so the refusal can
  // only come from the link.
  ASSERT_EQ(::lchown(path.c_str(), 4321, 4321), 0);
  const std::string before = slurp(target);
  const auto reason = refusal(path);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("symbolic link of another user"), std::string::npos) << *reason;
  EXPECT_THROW(Database::open(path, Access::read_write, Journal::rollback), Refused);
  EXPECT_TRUE(slurp(target) == before);

  // A journal beside the database that is another user's link is refused too.
  fs::remove(path);
  Database::open(path, Access::read_write, Journal::rollback);
  const fs::path journal = path.string() + "-journal";
  // The journal may or may not have been left behind; removing a file that is not there is no
  // error, and the name must be free for the link.
  fs::remove(journal);
  fs::create_symlink(target, journal);
  ASSERT_EQ(::lchown(journal.c_str(), 4321, 4321), 0);
  EXPECT_THROW(Database::open(path, Access::read_write, Journal::rollback), Untrusted)
      << "a journal that is another user's link is not trusted";
}

// WAL shares its index between programs through memory mapped from a file, which works only when
// they all run on one machine. Hence each type that is not local, and a folder whose type cannot
// be found out, must give the rollback journal.
TEST(Journal, WalOnlyOnTheFileSystemsOfThisMachine) {
  struct Case {
    unsigned long type;
    bool local;
  };
  for (const Case c : {Case{0xEF53, true}, Case{0x58465342, true}, Case{0x9123683E, true}, Case{0x01021994, true},
                       Case{0x6969, false}, Case{0xFF534D42, false}, Case{0xFE534D42, false}, Case{0x517B, false},
                       Case{0x65735546, false}, Case{0x01021997, false}, Case{0x00C36400, false}}) {
    // The type is printed in hex on a failure, the form in which the cases are written.
    EXPECT_EQ(local_file_system(c.type), c.local) << std::hex << c.type;
  }
  EXPECT_EQ(journal_for("/no/such/folder/RENEWALS.DB"), Journal::rollback) << "a folder statfs cannot see";
}

TEST_F(DatabaseTest, TheJournalAskedForIsTheOneTheFileUses) {
  // Goes from WAL to rollback and back on one file, so both changes are made on an existing
  // history. Each round's database closes at the end of its round; SQLite cannot take a file out
  // of WAL while another connection has it open.
  for (const Journal journal : {Journal::wal, Journal::rollback, Journal::wal}) {
    const auto database = Database::open(path, Access::read_write, journal);
    database->begin_run(a_start());
    // Bytes 18 and 19 of the header: 2 for WAL, 1 for the rollback journal.
    const std::string header = slurp(path);
    EXPECT_EQ(static_cast<int>(header[18]), journal == Journal::wal ? 2 : 1) << journal_name(journal);
  }
}

TEST_F(DatabaseTest, AnotherProgramsTransactionIsWaitedForThenReported) {
  // The last argument is the busy timeout in milliseconds: how long a statement waits for another
  // program's lock before it fails.
  const auto database = Database::open(path, Access::read_write, Journal::rollback, 200);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // With a rollback journal, an exclusive transaction keeps out readers as well as writers, so
  // even opening the history has to wait and then fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_THROW(Database::open(path, Access::read_write, Journal::rollback, 100), OperationError)
      << "nor is the history opened meanwhile";
  const auto started = std::chrono::steady_clock::now();
  try {
    database->begin_run(a_start());
    ADD_FAILURE() << "the run was recorded past another program's transaction";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::permission_denied);
  }
  // The limit is somewhat below the timeout of 200 to leave room for how SQLite divides its
  // waiting; a failure reported at once would still be far below it.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150)) << "the busy timeout";
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The number 1 shows that the refused start left no run behind.
  EXPECT_EQ(database->begin_run(a_start()), 1) << "once it is done the same start is recorded";
}

TEST_F(DatabaseTest, ProgramsOpeningANewHistoryTogetherEachGetIt) {
  // Each opens the file as a program of its own would, while the others make it and set
  // its journal.
  for (const Journal journal : {Journal::wal, Journal::rollback}) {
    // Which thread comes first differs from round to round, so the race is tried 20 times for each
    // journal, each time from no file at all.
    for (int round = 0; round < 20; ++round) {
      // The side files go too: a WAL or journal left from the round before would be taken as
      // belonging to the new database.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
      // Has its full size before the threads start, so each can write to its own string without a
      // lock and no element moves meanwhile.
      std::vector<std::string> failures(4);
      std::vector<std::thread> programs;
      for (std::string& failure : failures) {
        // failure is a reference to an element of the vector, so the capture stays good after the
        // loop has moved on. The exception is caught inside the thread, since one that escaped
        // would end the whole test program.
        programs.emplace_back([&] {
          try {
            Database::open(path, Access::read_write, journal)->begin_run(a_start());
          } catch (const std::exception& error) {
            failure = error.what();
          }
        });
      }
      for (std::thread& program : programs) program.join();
      for (const std::string& failure : failures) EXPECT_EQ(failure, "") << journal_name(journal) << " round " << round;
      EXPECT_EQ(Database::open(path, Access::read_only)->runs().size(), 4u);
    }
  }
}

/// Makes path unwritable for this process: its permissions, or for root the immutable flag.
bool make_unwritable(const fs::path& path) {
  // A folder keeps its search permission (0555), so names in it can still be looked up and only
  // making or removing files fails. Root is not held back by permission bits, which is why it
  // takes the other way; that one fails where chattr is missing or the file system has no such
  // flag.
  if (::geteuid() != 0) return ::chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444) == 0;
  return std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) == 0;
}
// Has to be called for whatever make_unwritable changed before the test's folder is removed, since
// a file with the immutable flag cannot be deleted even by root.
void make_writable(const fs::path& path) {
  if (::geteuid() != 0) {
    ::chmod(path.c_str(), 0755);
  } else {
    std::system(("chattr -i '" + path.string() + "' 2>/dev/null").c_str());
  }
}

TEST_F(DatabaseTest, AHistoryThatCannotBeWrittenSaysSo) {
  // A database the operator may only read.
  Database::open(path, Access::read_write, Journal::rollback);
  if (!make_unwritable(path)) GTEST_SKIP() << "no way to make a file unwritable here";
  EXPECT_THROW(Database::open(path, Access::read_write, Journal::rollback), NotWritable);
  EXPECT_NO_THROW(Database::open(path, Access::read_only, Journal::rollback)) << "reports still read it";
  make_writable(path);

  // A folder the operator may only read, with no history yet.
  const fs::path locked = folder.path() / "read-only";
  fs::create_directory(locked);
  ASSERT_TRUE(make_unwritable(locked));
  EXPECT_THROW(Database::open(locked / "RENEWALS.DB", Access::read_write, Journal::rollback), NotWritable);
  make_writable(locked);
  // The failed open must not have left an empty file behind, which a later open would take for a
  // new history.
  EXPECT_FALSE(fs::exists(locked / "RENEWALS.DB"));
}

TEST_F(DatabaseTest, AReportsDatabaseRefusesAWriteAndTheFileKeepsItsRuns) {
  // The statements of the writes are prepared at a database's first write: one opened for
  // reading still prepares them when asked to write, and the write is refused, not made.
  {
    const auto writer = Database::open(path, Access::read_write, Journal::wal);
    writer->end_run(writer->begin_run(a_start()), {"2026-11-15T09:31:00-05:00", RunOutcome::completed, {}});
  }
  const auto reader = Database::open(path, Access::read_only, Journal::wal);
  EXPECT_THROW(reader->begin_run(a_start(2)), NotWritable);
  // The refused write left no run, and the reader can still be used after the exception.
  EXPECT_EQ(reader->runs().size(), 1u);
  const auto writer = Database::open(path, Access::read_write, Journal::wal);
  EXPECT_EQ(writer->runs().size(), 1u);
  EXPECT_GT(writer->begin_run(a_start(2)), reader->runs().front().run) << "a writer's first write prepares them";
}

TEST_F(DatabaseTest, AReportOpensTheHistoryThatIsThereAndFindsNoneWhereThereIsNone) {
  // A prefix for file names and not a folder: the office's files would be called A- and so on
  // within the test's folder. Here open takes it in place of a journal.
  const std::string office = (folder.path() / "A-").string();
  {
    const auto writer = Database::open(path, Access::read_write, office);
    writer->end_run(writer->begin_run(a_start()), {"2026-11-15T09:31:00-05:00", RunOutcome::completed, {}});
  }
  fs::create_directory(folder.path() / "FOLDER.DB");
  struct Case {
    const char* what;
    fs::path path;
    std::size_t runs;  // of the history opened; none when missing
    bool opened;
  };
  const Case cases[] = {
      {"a history", path, 1, true},
      {"no file", folder.path() / "NONE.DB", 0, false},
      {"no folder", folder.path() / "gone" / "RENEWALS.DB", 0, false},
  };
  for (const Case& c : cases) {
    // A missing file or folder gives a null pointer and no exception, so a caller must test the
    // pointer before using it.
    const auto found = Database::open_if_present(c.path, office);
    EXPECT_EQ(found != nullptr, c.opened) << c.what;
    if (found) {
      EXPECT_EQ(found->runs().size(), c.runs) << c.what;
    }
    // Checked after each case, because SQLite by itself makes the file it is asked to open when it
    // is allowed to.
    EXPECT_FALSE(fs::exists(folder.path() / "NONE.DB")) << c.what << ": nothing made";
  }
  // A folder at the name is refused, never taken for a missing history; open still fails
  // with error 53 where there is no file.
  EXPECT_THROW(Database::open_if_present(folder.path() / "FOLDER.DB", office), Refused);
  try {
    Database::open(folder.path() / "NONE.DB", Access::read_only, office);
    ADD_FAILURE() << "a missing history opened";
  } catch (const OperationError& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::file_not_found);
  }
}

/// Programs writing runs into one history at once, and a report reading it meanwhile, in
/// either journal: no row lost, no batch seen in part, no run ended without all its rows.
class ConcurrentRuns : public ::testing::TestWithParam<Journal> {};

TEST_P(ConcurrentRuns, LoseNoRowAndShowNoBatchInPart) {
  TempFolder folder;
  const fs::path path = folder.path() / "RENEWALS.DB";
  const Journal journal = GetParam();
  // The history is made, and this connection closed, before the first fork: an SQLite connection
  // must not be carried into a child process.
  Database::open(path, Access::read_write, journal);
  // Each run ends with 30 times 20, that is 600 rows, and 30 images.
  constexpr int writers = 3;
  constexpr int batches = 30;
  constexpr int per_batch = 20;

  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        const auto database = Database::open(path, Access::read_write, journal);
        const std::int64_t run = database->begin_run(a_start());
        for (int b = 0; b < batches; ++b) {
          Batch batch;
          for (int i = 1; i <= per_batch; ++i) {
            // Numbers the rows on through the run: batch 0 has 1 to 20 and batch 29 has 581 to
            // 600. The accounts repeat from batch to batch, which the rows allow.
            batch.tenants.push_back(a_tenant(b * per_batch + i, static_cast<std::int16_t>(10 + i)));
          }
          // Each batch rewrites a different account, 10 to 39. Images of one account in one run
          // are joined into one, so a repeated account would break the count of one image for each
          // batch.
          batch.images = {images_of(static_cast<std::int16_t>(10 + b), 1, 2)};
          database->commit(run, batch);
        }
        database->end_run(run, {"2026-11-15T10:00:00-05:00", RunOutcome::completed, {batches * per_batch, 0, 0}});
      } catch (const std::exception& error) {
        std::fprintf(stderr, "writer %d: %s\n", w, error.what());
        status = 1;
      }
      // Leaves without running the destructors of the test, which would remove the folder the
      // other writers are using, and without going on in the child as a second test program. The
      // database was closed at the end of the try block.
      std::_Exit(status);
    }
    children.push_back(pid);
  }

  int reads = 0;
  std::vector<std::string> problems;
  const auto check = [&](const Database& reader) {
    std::map<std::int64_t, int> rows;
    for (const TenantRecord& record : reader.tenants({})) ++rows[record.run];
    for (const RunRecord& run : reader.runs()) {
      // A run that has begun but committed nothing yet gives 0 here, which passes the checks on
      // batches below.
      const int count = rows[run.run];
      if (count % per_batch != 0)
        problems.push_back("run " + std::to_string(run.run) + " seen with " + std::to_string(count) + " rows");
      if (run.end && count != batches * per_batch) problems.push_back("an ended run without all its rows");
      // One image goes with 20 rows: a reader that sees 7 batches must find 7 images and 140 rows.
      if (static_cast<int>(reader.rewrites(run.run).size()) * per_batch != count) {
        problems.push_back("rows and images of a batch seen apart");
      }
    }
  };
  // waitpid with WNOHANG gives 0 for a child still at work, and something else once it has ended
  // or was already waited for. The history is read after the children are looked at, so the last
  // pass reads it with every writer done.
  for (bool running = true; running;) {
    running = false;
    for (const pid_t pid : children) running = running || ::waitpid(pid, nullptr, WNOHANG) == 0;
    const auto reader = Database::open(path, Access::read_only, journal);
    // The check makes several queries, and a batch committed between two of them would look like
    // one seen in part. read_together lets them all see the same state.
    reader->read_together([&] { check(*reader); });
    ++reads;
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  // The message is built only when the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  const auto reader = Database::open(path, Access::read_only, journal);
  const auto runs = reader->runs();
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(writers));
  for (const RunRecord& run : runs) {
    ASSERT_TRUE(run.end) << "run " << run.run << " has no end";
    TenantFilter filter;
    filter.run = run.run;
    EXPECT_EQ(reader->tenants(filter).size(), static_cast<std::size_t>(batches * per_batch));
  }
  // Puts the number of reads into the test report, where it shows how often the history was looked
  // at during the writing.
  RecordProperty("reads", reads);
}

INSTANTIATE_TEST_SUITE_P(BothJournals, ConcurrentRuns, ::testing::Values(Journal::wal, Journal::rollback),
                         [](const auto& info) { return info.param == Journal::wal ? "wal" : "rollback"; });

// The form is that of 2026-11-15T09:30:12-05:00, which has 25 characters: the T at 10, the sign of
// the offset at 19 and its colon at 22. A time in UTC must have a numeric offset too, since a Z
// would be too short.
TEST(Session, TheTimeIsLocalWithItsOffset) {
  const std::string time = now();
  ASSERT_EQ(time.size(), 25u) << time;
  EXPECT_EQ(time[10], 'T');
  EXPECT_EQ(time[22], ':');
  EXPECT_TRUE(time[19] == '+' || time[19] == '-') << time;
  const Session session = this_session("/srv/office/", "LPT1.PRN");
  EXPECT_FALSE(session.user.empty());
  EXPECT_EQ(session.data_prefix, "/srv/office/");
  EXPECT_EQ(session.printer, "LPT1.PRN");
}

}  // namespace
}  // namespace renewals::history
