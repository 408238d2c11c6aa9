// The undo of a run: each record back as it was where it still holds what the run wrote,
// everything else left as it is and said so; nothing written while another program holds a
// tenant file; the undo recorded, so that a second one finds nothing to do and an undo can
// itself be undone.
#include "history/undo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/codec.h"
#include "data/field.h"
#include "history/database.h"
#include "sqlite_files.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/office_builder.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::MemoryFileSystem;

// Goes in front of each file name and is also the office recorded with the run. The refusal tests
// repeat it as the literal /office/, in the expected messages and in the SQL that resets the runs
// table, so a change here has to be made there too.
const std::string prefix = "/office/";

// The state before any run: lease code 127 and the rent passed in. The fixture's run moves the
// lease code to 128 and sets a new rent, so the images before and after it differ.
testing::TenantEntry tenant(std::int16_t acct, double rent) {
  testing::TenantEntry entry;
  entry.filler = testing::Filler::distinct;
  entry.acct = acct;
  entry.apt_no = std::to_string(acct) + "A";
  entry.tenant_name = "TENANT " + std::to_string(acct);
  entry.status_code = "A";
  entry.apt_rent = rent;
  entry.apt_lease_exp = 127;
  return entry;
}

// Three buildings with accounts 10 to 13 in each, at rents 1010 to 1013. The fixture's run
// rewrites buildings 1 and 2 only; building 3 stays untouched, as a control and as a place for the
// images that single tests add.
testing::OfficeEntry office() {
  testing::OfficeEntry entry;
  entry.bldg_count = 3;
  entry.letter_date = "11/15/26";
  for (std::int16_t bldg = 1; bldg <= 3; ++bldg) {
    testing::BuildingEntry building;
    building.bldg = bldg;
    building.bldg_addr1 = "BUILDING " + std::to_string(bldg);
    for (std::int16_t acct = 10; acct <= 13; ++acct) building.tenants.push_back(tenant(acct, 1000 + acct));
    entry.buildings.push_back(building);
  }
  return entry;
}

// Reads straight from the file's bytes, without opening it, so it also works while a file is held.
// The file must reach the end of the record: there is no bounds check, and a cut-off record has to
// be compared another way.
data::TenantFileRecord record_of(const MemoryFileSystem& files, std::int16_t bldg, std::int16_t acct) {
  const Bytes& bytes = files.contents(prefix + "A-APT." + std::to_string(bldg));
  data::TenantFileRecord record{};
  // Records are numbered from 1 and are 256 bytes long, so account 10 starts at byte 9 * 256 =
  // 2304.
  std::copy_n(bytes.begin() + (acct - 1) * 256, 256, record.begin());
  return record;
}

// Replaces the whole file with a changed copy instead of opening it and writing a record. This is
// how the tests play both the run and another program that changes a tenant.
void put_record_into(MemoryFileSystem& files, std::int16_t bldg, std::int16_t acct,
                     const data::TenantFileRecord& record) {
  Bytes bytes = files.contents(prefix + "A-APT." + std::to_string(bldg));
  testing::put_record(bytes, acct, record);
  files.put_file(prefix + "A-APT." + std::to_string(bldg), bytes);
}

/// Runs SQL on the history with SQLite itself, as a colleague could.
void run_sql(const fs::path& path, const std::string& statements) { outside::sql(path, statements); }

/// A 256-byte image in SQL whose account field holds account.
std::string image_sql(int account) {
  // The account sits in the first two bytes of the image. The cast means that the account has to
  // fit in 16 bits, as 30000 and -107 do.
  const auto field = data::encode_int16(static_cast<std::int16_t>(account));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X", field[0], field[1]);
  // Four hex digits for the account and 508 zeros make 512 digits, which is 256 bytes: a
  // full-length image in which only the account can be set.
  return "X'" + std::string(hex) + std::string(254 * 2, '0') + "'";
}

// Gives each test an office in memory and a history in a real SQLite file holding one finished
// run. The run is staged by hand: the fixture changes the tenant files and commits matching
// images, so what the undo should find is known exactly.
class UndoTest : public ::testing::Test {
 protected:
  // Order matters here: the tenant files must exist before their records are read as
  // before-images, and begin_run supplies the number under which the images are committed and the
  // run is ended.
  void SetUp() override {
    testing::put_files(files, testing::office_files(prefix, office()));
    database = Database::open(folder.path() / "RENEWALS.DB", Access::read_write, Journal::rollback);
    // The run: every tenant of buildings 1 and 2 renewed, its rent raised.
    RunStart start;
    start.session.data_prefix = prefix;
    start.started = "2026-11-15T09:30:00-05:00";
    start.mode = 3;
    start.mode_name = "NON-AUTOMATIC";
    start.updates = true;
    start.exp_code = 127;
    run = database->begin_run(start);
    Batch batch;
    int seq = 0;
    for (std::int16_t bldg = 1; bldg <= 2; ++bldg) {
      for (std::int16_t acct = 10; acct <= 13; ++acct) {
        // Has to be read before the renewed record is put into the file, or both images would be
        // the same and the undo would have nothing to restore.
        const data::TenantFileRecord before = record_of(files, bldg, acct);
        data::TenantFileRecord after = before;
        data::set(after, data::tenant::new_apt_rent, 2000.0 + acct);
        data::set(after, data::tenant::apt_lease_exp, std::int16_t{128});
        put_record_into(files, bldg, acct, after);
        RecordImages images{bldg, acct, {}, {}};
        std::copy(before.begin(), before.end(), images.before.begin());
        std::copy(after.begin(), after.end(), images.after.begin());
        batch.images.push_back(images);
        TenantHandled row;
        // Numbered on across both buildings, 1 to 8, not from 1 again in building 2.
        row.seq = ++seq;
        row.building = bldg;
        row.account = acct;
        row.apt_no = std::to_string(acct) + "A";
        row.tenant_name = "TENANT " + std::to_string(acct);
        row.outcome = Outcome::rewritten;
        batch.tenants.push_back(row);
        // Kept apart from the history, so that the tests compare restored files with what was
        // really there and not with what the database returns.
        originals[{bldg, acct}] = before;
      }
    }
    database->commit(run, batch);
    // Two buildings of four accounts give the 8 in each count.
    database->end_run(run, {"2026-11-15T09:31:00-05:00", RunOutcome::completed, {8, 8, 8}});
  }

  // Undoes the fixture's run over the plain memory files. Tests that undo another run, or put a
  // failing or watched file system in between, call undo_run themselves.
  UndoReport undo(bool dry_run = false) {
    return undo_run(*database, files, prefix, run, Session{"clerk", "office-pc", prefix, ""}, dry_run);
  }

  // Declared before the database: members are destroyed in reverse order, so the history is closed
  // before its folder object goes. SQLite needs a real file, while the tenant files live in
  // memory.
  testing::TempFolder folder;
  MemoryFileSystem files;
  // A pointer, so that a test can close the history with reset, work on its file from outside and
  // open it again.
  std::unique_ptr<Database> database;
  std::int64_t run = 0;
  std::map<std::pair<std::int16_t, std::int16_t>, data::TenantFileRecord> originals;
};

TEST_F(UndoTest, PutsBackWhatStillHoldsTheRunsRecordsAndLeavesTheRest) {
  // Another program changed one record since; one is as before already; building 2's
  // account 13 is cut off by its file's end (it holds neither image).
  data::TenantFileRecord changed = record_of(files, 1, 11);
  // Flipping all the bits of one byte makes it differ whatever it held, so the record can't match
  // the image the run wrote.
  changed[40] ^= 0xFF;
  put_record_into(files, 1, 11, changed);
  put_record_into(files, 1, 12, originals[{1, 12}]);
  Bytes building2 = files.contents(prefix + "A-APT.2");
  // 3072 + 100 = 3172 bytes: accounts 1 to 12 stay whole and account 13 keeps only its first 100
  // bytes.
  building2.resize(12 * 256 + 100);
  files.put_file(prefix + "A-APT.2", building2);
  const Bytes cut = building2;
  const Bytes building3 = files.contents(prefix + "A-APT.3");

  const UndoReport report = undo();
  ASSERT_EQ(report.records.size(), 8u);
  const std::map<std::pair<int, int>, UndoResult> expected = {
      {{1, 10}, UndoResult::restored}, {{1, 11}, UndoResult::changed},  {{1, 12}, UndoResult::already},
      {{1, 13}, UndoResult::restored}, {{2, 10}, UndoResult::restored}, {{2, 11}, UndoResult::restored},
      {{2, 12}, UndoResult::restored}, {{2, 13}, UndoResult::changed}};
  // The lookup throws for a record not in the table, and with the size checked above a missing
  // record can't go unnoticed either.
  for (const UndoneRecord& record : report.records) {
    EXPECT_EQ(record.result, expected.at({record.building, record.account}))
        << record.building << "-" << record.account << ": " << undo_result_name(record.result);
  }
  EXPECT_FALSE(report.all_as_before());
  EXPECT_FALSE(report.none_as_before());
  EXPECT_EQ(record_of(files, 1, 10), (originals[{1, 10}]));
  EXPECT_EQ(record_of(files, 1, 11), changed) << "a record changed since is left as it is";
  EXPECT_EQ(record_of(files, 2, 12), (originals[{2, 12}]));
  // Compared as raw bytes from offset 3072, since record_of would read past the end of the
  // shortened file.
  EXPECT_TRUE(std::equal(cut.begin() + 12 * 256, cut.end(), files.contents(prefix + "A-APT.2").begin() + 12 * 256))
      << "the cut record is left as it is";
  EXPECT_EQ(files.contents(prefix + "A-APT.3"), building3) << "a building the run did not touch";

  // The undo is a run of its own, with the images of what it wrote.
  ASSERT_TRUE(report.undo);
  const auto recorded = database->run(*report.undo);
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(recorded->undo);
  EXPECT_EQ(recorded->undoes, run);
  ASSERT_TRUE(recorded->end);
  // The five restored: 1-10, 1-13, 2-10, 2-11 and 2-12.
  EXPECT_EQ(recorded->end->counts.records_rewritten, 5);
  // Images are kept just for the five records written, while a result is kept for each of the
  // eight examined, including the one that was as before and the two left alone.
  EXPECT_EQ(database->rewrites(*report.undo).size(), 5u);
  EXPECT_EQ(database->undone(*report.undo).size(), 8u);
}

TEST_F(UndoTest, TwiceChangesNothingTheSecondTimeAndAnUndoCanBeUndone) {
  std::map<std::string, Bytes> renewed;
  for (const char* name : {"A-APT.1", "A-APT.2"}) renewed[name] = files.contents(prefix + name);
  const UndoReport first = undo();
  // Records restored now and records found as before both count here, which is why the second undo
  // below, restoring nothing, also answers true.
  EXPECT_TRUE(first.all_as_before());
  EXPECT_EQ(first.count(UndoResult::restored), 8);
  std::map<std::string, Bytes> restored;
  for (const char* name : {"A-APT.1", "A-APT.2"}) restored[name] = files.contents(prefix + name);

  const UndoReport second = undo();
  EXPECT_TRUE(second.all_as_before());
  EXPECT_EQ(second.count(UndoResult::already), 8);
  ASSERT_EQ(second.earlier_undos.size(), 1u);
  EXPECT_EQ(second.earlier_undos[0].run, *first.undo);
  EXPECT_FALSE(second.undo) << "an undo with nothing to write is not recorded";
  EXPECT_EQ(database->runs().size(), 2u) << "the run and the first undo only";
  for (const char* name : {"A-APT.1", "A-APT.2"}) EXPECT_EQ(files.contents(prefix + name), restored[name]);

  // The first undo undone: the run's records are back.
  const UndoReport redo =
      undo_run(*database, files, prefix, *first.undo, Session{"clerk", "office-pc", prefix, ""}, false);
  // The first undo's own images go from renewed to original, so undoing it writes the renewed
  // records. This works only because an undo records images as a run does.
  EXPECT_EQ(redo.count(UndoResult::restored), 8);
  for (const char* name : {"A-APT.1", "A-APT.2"}) EXPECT_EQ(files.contents(prefix + name), renewed[name]);
}

TEST_F(UndoTest, ADryRunSaysWhatWouldBeDoneAndDoesNothing) {
  const std::map<std::string, Bytes> before = {{"A-APT.1", files.contents(prefix + "A-APT.1")},
                                               {"A-APT.2", files.contents(prefix + "A-APT.2")}};
  const UndoReport report = undo(true);
  // In a dry run this result means that the record would be restored; the files are compared below
  // to show that it was not.
  EXPECT_EQ(report.count(UndoResult::restored), 8);
  EXPECT_FALSE(report.undo);
  for (const auto& [name, bytes] : before) EXPECT_EQ(files.contents(prefix + name), bytes);
  EXPECT_EQ(database->runs().size(), 1u) << "a dry run is not recorded";
}

TEST_F(UndoTest, NothingIsWrittenWhileAnotherProgramHoldsATenantFile) {
  const Bytes building1 = files.contents(prefix + "A-APT.1");
  const Bytes building2 = files.contents(prefix + "A-APT.2");
  // The handle must stay in scope to the end of the test, as it is what keeps the undo from
  // getting building 2. Building 1 is free, so the test shows that the files are all obtained
  // before the first write.
  const auto held = files.open(prefix + "A-APT.2", 256, platform::OpenMode::shared_read);
  try {
    undo();
    ADD_FAILURE() << "the undo wrote past another program's lock";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::permission_denied);
  }
  EXPECT_EQ(files.contents(prefix + "A-APT.1"), building1) << "not even the files it could lock";
  EXPECT_EQ(files.contents(prefix + "A-APT.2"), building2);
  EXPECT_EQ(database->runs().size(), 1u);
  // Asked of building 1 only, because building 2 is still open through the handle held by this
  // test.
  EXPECT_EQ(files.open_count(prefix + "A-APT.1"), 0) << "every file closed again";
}

TEST_F(UndoTest, AnImageThatIsNoRecordOfThisOfficeRefusesTheWholeUndoAndNamesItAsTheHistorys) {
  const fs::path history = folder.path() / "RENEWALS.DB";
  // Rows as a colleague with SQLite could add them: each case's images beside the run's own.
  const auto forged = [&](int building, int account, int before_length, int after_account) {
    // Each argument can be wrong on its own. With a length of 256 the before-image carries the
    // row's account; another length gives zeros of that length. So forged(3, 11, 256, 12) has a
    // good before-image for account 11 and an after-image that claims account 12.
    return "INSERT INTO rewrites (run, building, account, before, after) VALUES (" + std::to_string(run) + ", " +
           std::to_string(building) + ", " + std::to_string(account) + ", " +
           (before_length == 256 ? image_sql(account) : "zeroblob(" + std::to_string(before_length) + ")") + ", " +
           image_sql(after_account) + ");";
  };
  const std::string line = "history run " + std::to_string(run) + ": image of building ";
  // The named texts must each appear in the message, and their number must equal the number of
  // problems reported, so a case also fails if the undo complains of something extra.
  struct Case {
    const char* name;
    std::function<std::string()> statements;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"the building header", [&] { return forged(1, 1, 256, 1); }, {line + "1 account 1: account out of range"}},
      {"an account past the file's last",
       [&] { return forged(1, 30000, 256, 30000); },
       {line + "1 account 30000: account out of range"}},
      {"a negative account",
       [&] { return forged(1, -107, 256, -107); },
       {line + "1 account -107: account out of range"}},
      {"a building past the last",
       [&] { return forged(65537, 10, 256, 10); },
       {line + "65537 account 10: building out of range"}},
      {"a short image",
       [&] { return "PRAGMA ignore_check_constraints = ON; " + forged(3, 10, 100, 10); },
       {line + "3 account 10: before-image of 100 bytes, not 256"}},
      {"another account's image",
       [&] { return forged(3, 11, 256, 12); },
       {line + "3 account 11: after-image holds account 12"}},
      {"a building without its tenant file",
       [&] { return forged(7, 10, 256, 10); },
       {line + "7 account 10: no tenant file /office/A-APT.7"}},
      {"a run of another office",
       [&] { return "UPDATE runs SET office = '/elsewhere/' WHERE run = " + std::to_string(run) + ";"; },
       {"history run " + std::to_string(run) + " ran on the office /elsewhere/, not on /office/"}},
      {"a run before the offices, in another office's history",
       [&] { return "UPDATE runs SET office = NULL WHERE run = " + std::to_string(run) + ";"; },
       {"history run " + std::to_string(run) + " was recorded before the history named the office"}},
  };
  const Bytes building1 = files.contents(prefix + "A-APT.1");
  const Bytes building2 = files.contents(prefix + "A-APT.2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_sql(history, c.statements());
    // The dry run has to refuse just as the real one does, or it would promise an undo that can't
    // be carried out.
    for (const bool dry_run : {false, true}) {
      try {
        undo(dry_run);
        // Records a failure without leaving the test, so the clean-up at the end of the loop still
        // runs and the next case starts from a good history.
        ADD_FAILURE() << "the undo went on";
      } catch (const UndoRefused& refused) {
        const std::string what = refused.what();
        for (const std::string& named : c.named) EXPECT_NE(what.find(named), std::string::npos) << what;
        EXPECT_EQ(refused.problems().size(), c.named.size()) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
      }
    }
    EXPECT_EQ(files.contents(prefix + "A-APT.1"), building1) << "nothing written";
    EXPECT_EQ(files.contents(prefix + "A-APT.2"), building2);
    EXPECT_FALSE(files.exists(prefix + "A-APT.7")) << "nothing created";
    EXPECT_EQ(database->runs().size(), 1u) << "the undo is not recorded";
    EXPECT_EQ(files.open_count(prefix + "A-APT.1"), 0) << "every file closed again";
    // The run's images are the first eight rows, so a forged one comes after them. Without this
    // reset the next case would meet the previous problem as well and its count would be wrong.
    run_sql(history, "DELETE FROM rewrites WHERE rowid > 8; UPDATE runs SET office = '/office/';");
  }
  EXPECT_EQ(undo().count(UndoResult::restored), 8) << "the run's own images alone are undone";
}

TEST_F(UndoTest, ADamagedHistoryIsNotUndoneFrom) {
  const fs::path history = folder.path() / "RENEWALS.DB";
  // Closed first, so that the file is changed with no connection of the fixture open on it and the
  // later open reads the damaged pages from disk.
  database.reset();
  // Bytes flipped in a table the undo does not read: only the check of every page finds them.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  // The schema table gives the page where this table's tree starts, so the damage lands in that
  // table whatever the layout of the file.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'skipped_buildings'", -1,
                               &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  const auto root = static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
  // A statement has to be finalized before the close: sqlite3_close refuses with SQLITE_BUSY while
  // one is left, and the connection would stay open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  {
    // Opening for both input and output keeps the existing contents; output alone would empty the
    // file. The enclosing block closes the stream, and so flushes the bytes, before the history is
    // opened again.
    std::fstream file(history, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page 5 would start at 4 * page_size.
    const auto at = static_cast<std::streamoff>((root - 1) * static_cast<std::size_t>(page_size));
    file.seekp(at);
    // Sixteen bytes cover the header at the start of the page, whose first byte tells SQLite the
    // kind of page; 0x7F is none of the valid kinds.
    const std::string junk(16, '\x7F');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  database = Database::open(history, Access::read_write, Journal::rollback);
  const Bytes building1 = files.contents(prefix + "A-APT.1");
  EXPECT_NO_THROW(undo(true)) << "a dry run writes nothing and reads what it can";
  // The same history that served the dry run is refused once the undo is to write.
  EXPECT_THROW(undo(), Refused);
  EXPECT_EQ(files.contents(prefix + "A-APT.1"), building1) << "nothing written";
}

TEST_F(UndoTest, ARecordTheRunWroteBackUnchangedIsAsBeforeAlready) {
  // A tenant with nothing new: the update writes its record back as it was.
  RunStart start;
  start.session.data_prefix = prefix;
  start.started = "2026-11-16T09:30:00-05:00";
  start.mode = 3;
  const std::int64_t unchanged = database->begin_run(start);
  const data::TenantFileRecord record = record_of(files, 3, 10);
  RecordImages images{3, 10, {}, {}};
  std::copy(record.begin(), record.end(), images.before.begin());
  // With equal images the record matches both at once. The test fixes which wins: it counts as
  // already as before, not as restored. This run is never ended either, and that doesn't stop its
  // undo.
  images.after = images.before;
  Batch batch;
  batch.images = {images};
  database->commit(unchanged, batch);
  // The second pass proves that the first left no trace: had it been recorded, the report would
  // carry an undo.
  for (int time = 1; time <= 2; ++time) {
    const UndoReport report = undo_run(*database, files, prefix, unchanged, Session{}, false);
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0].result, UndoResult::already) << "undo " << time;
    EXPECT_FALSE(report.undo) << "undo " << time << ": nothing to write, nothing recorded";
  }
  EXPECT_EQ(database->runs().size(), 2u) << "the two runs, no undo";
}

/// The files of another file system, with a call made before every record written.
class WatchedFiles final : public platform::FileSystem {
 public:
  // Holds the inner file system by reference, so that must outlive this object; the callback is
  // moved in and owned here.
  WatchedFiles(platform::FileSystem& inner, std::function<void()> before_write)
      : inner_(inner), before_write_(std::move(before_write)) {}
  platform::Found open_if_present(const std::string& path, std::size_t record_length,
                                  platform::OpenMode mode) override {
    platform::Found found = inner_.open_if_present(path, record_length, mode);
    // A file that wasn't found passes through as null, so that the caller sees the same answer as
    // from the inner file system.
    if (found.file != nullptr) found.file = std::make_unique<File>(std::move(found.file), before_write_);
    return found;
  }

 private:
  // Refers to the callback in the WatchedFiles that opened it, so the file must not be written
  // after that object is gone.
  struct File final : platform::RecordFile {
    File(std::unique_ptr<platform::RecordFile> inner, std::function<void()>& before_write)
        : inner(std::move(inner)), before_write(before_write) {}
    std::size_t read(int recno, std::span<std::uint8_t> buffer) override { return inner->read(recno, buffer); }
    void write(int recno, std::span<const std::uint8_t> record) override {
      // Called before the inner write, so whatever the callback sets up is in place before the
      // record changes.
      before_write();
      inner->write(recno, record);
    }
    void sync() override { inner->sync(); }
    void close() override { inner->close(); }
    std::size_t record_length() const override { return inner->record_length(); }
    std::unique_ptr<platform::RecordFile> inner;
    std::function<void()>& before_write;
  };
  platform::FileSystem& inner_;
  std::function<void()> before_write_;
};

// Once a record is written the undo throws nothing: what it did comes back, with what failed.
TEST_F(UndoTest, AWriteThatFailsStopsTheUndoAndTheReportSaysWhatWasPutBack) {
  testing::FaultFileSystem faults(files);
  // The second write to building 2 fails. The four records of building 1 and then 2-10 are
  // written, which makes 5 restored; 2-11 fails and the undo stops, leaving 3 unwritten.
  faults.fail(testing::FileOperation::write, "A-APT.2", ErrorCode::device_io, 2);
  const UndoReport report = undo_run(*database, faults, prefix, run, Session{}, false);
  EXPECT_FALSE(report.stopped.empty());
  EXPECT_EQ(report.unwritten, 3) << "2-11, 2-12 and 2-13 not written";
  EXPECT_EQ(report.count(UndoResult::restored), 5);
  EXPECT_FALSE(report.all_as_before());
  EXPECT_FALSE(report.none_as_before());
  EXPECT_EQ(record_of(files, 2, 10), (originals[{2, 10}]));
  EXPECT_NE(record_of(files, 2, 11), (originals[{2, 11}])) << "the record whose write failed";
  ASSERT_TRUE(report.undo);
  const auto recorded = database->run(*report.undo);
  ASSERT_TRUE(recorded && recorded->end);
  // An undo that stopped early is still closed in the history, but as ended and not as completed.
  EXPECT_EQ(recorded->end->outcome, RunOutcome::ended);
  EXPECT_EQ(recorded->end->counts.records_rewritten, 5);
  EXPECT_EQ(database->undone(*report.undo).size(), 5u) << "the records not written are not recorded as restored";
  // More images than results: 8 against 5. As the images come first, a record that did get written
  // always has its image in the history, whatever happens afterwards.
  EXPECT_EQ(database->rewrites(*report.undo).size(), 8u) << "every image committed before the writes";

  // The undo again puts back the rest.
  const UndoReport rest = undo();
  // The three unwritten records still hold what the run wrote and are restored now; the five from
  // the first attempt are found as before.
  EXPECT_EQ(rest.count(UndoResult::restored), 3);
  EXPECT_EQ(rest.count(UndoResult::already), 5);
  EXPECT_TRUE(rest.all_as_before());
}

TEST_F(UndoTest, AnEndThatCannotBeRecordedLeavesTheRecordsPutBackAndSaysSo) {
  const std::filesystem::path path = folder.path() / "RENEWALS.DB";
  // The old connection is closed before the same file is opened again with a different setting.
  database.reset();
  database = Database::open(path, Access::read_write, Journal::rollback, 50);
  // Another program takes the history's write lock as the first record is written, and holds
  // it past the undo's wait: the end of the undo cannot be recorded.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  bool locked = false;
  WatchedFiles watched(files, [&] {
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // statement. The flag keeps later writes from starting a second transaction, and a failed
    // attempt is tried again at the next write.
    if (!locked) locked = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  });
  const UndoReport report = undo_run(*database, watched, prefix, run, Session{}, false);
  // Rolled back and closed before the assertion on the lock, which would otherwise leave the test
  // with the connection still open.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(locked);
  EXPECT_FALSE(report.end_not_recorded.empty());
  // The two failures are reported apart: stopped is for records that weren't written,
  // end_not_recorded for a history that couldn't be closed after they were.
  EXPECT_TRUE(report.stopped.empty());
  EXPECT_EQ(report.count(UndoResult::restored), 8);
  EXPECT_TRUE(report.all_as_before());
  for (const auto& [where, record] : originals) EXPECT_EQ(record_of(files, where.first, where.second), record);
  ASSERT_TRUE(report.undo);
  const auto recorded = database->run(*report.undo);
  ASSERT_TRUE(recorded);
  EXPECT_FALSE(recorded->end) << "the undo shows as interrupted";
  EXPECT_EQ(database->rewrites(*report.undo).size(), 8u) << "its images are recorded: it can be undone";
}

TEST_F(UndoTest, ARunTheHistoryDoesNotHoldIsRefused) {
  // The fixture's history holds a single run, so a number 100 higher can't exist.
  EXPECT_THROW(undo_run(*database, files, prefix, run + 100, Session{}, false), RequestRefused);
  // One of the program's failures, worded as the tool shows it; a dry run likewise.
  for (const bool dry_run : {false, true}) {
    try {
      undo_run(*database, files, prefix, run + 100, Session{}, dry_run);
      ADD_FAILURE() << "no run " << run + 100 << " undone";
    } catch (const OperationError& refused) {
      // Caught as the base class to show that general handling of OperationError covers this
      // refusal. The cast on a pointer gives null for another type, so a wrong class shows up as a
      // failed check.
      EXPECT_NE(dynamic_cast<const RequestRefused*>(&refused), nullptr);
      EXPECT_EQ(std::string(refused.what()), "the history has no run " + std::to_string(run + 100));
    }
  }
}

}  // namespace
}  // namespace renewals::history
