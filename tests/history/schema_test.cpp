// The history's schema: a file holds exactly the objects of one released form of its version
// or it is refused at every open; a history of version 1, as the program released with it
// wrote it (tests/history/fixtures/v1), is read as it is by a report and brought to version 2
// in place by a writer, every row kept; the tenants' answers; the check of every page.
#include "history/schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "history/journal.h"
#include "sqlite_files.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Tests work on copies of this file, since a read-write open would bring the fixture itself to
// version 2 and spoil it for the next time.
const fs::path fixture = fs::path(RENEWALS_SOURCE_DIR) / "tests/history/fixtures/v1/RENEWALS.DB";

using outside::slurp;
using outside::spill;
using outside::sql;

/// One integer that SQL gives, read with SQLite itself.
std::int64_t integer(const fs::path& path, const std::string& query) {
  sqlite3* db = nullptr;
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  // The value stays -1 when the query cannot be prepared or gives no row.
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  // The statement has to go first: sqlite3_close refuses to close a connection that still has one.
  // Finalizing a null statement does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

RunStart a_start() {
  // A complete start for tests that just need some run. The window is left unset; the migration
  // test sets its own office and window over this.
  RunStart start;
  start.session = {"clerk", "office-pc", "/srv/office/", "|lp -d office"};
  start.started = "2026-11-15T09:30:12-05:00";
  start.mode = 3;
  start.mode_name = "NON-AUTOMATIC";
  start.updates = true;
  start.first_building = 1;
  start.thru_building = 2;
  start.expire_date = "01/31/27";
  start.exp_code = 127;
  return start;
}

/// What a report reads of a whole history.
struct Everything {
  std::vector<RunRecord> runs;
  std::vector<TenantRecord> tenants;
  // This list and the two below run parallel to runs: entry i belongs to runs[i], whatever number
  // that run has.
  std::vector<std::vector<RecordImages>> images;
  std::vector<std::vector<std::string>> answers;
  std::vector<std::vector<SkippedBuilding>> skipped;
};

Everything everything(const Database& database) {
  Everything all;
  all.runs = database.runs();
  all.tenants = database.tenants({});
  for (const RunRecord& run : all.runs) {
    all.images.push_back(database.rewrites(run.run));
    all.answers.push_back(database.answers(run.run));
    all.skipped.push_back(database.skipped(run.run));
  }
  return all;
}

class SchemaTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // Built from folder, so folder must be declared before it. There is no file at this path until a
  // test makes one.
  fs::path path = folder.path() / "RENEWALS.DB";
};

TEST_F(SchemaTest, AnythingButTheProgramsOwnSchemaIsRefusedAtEveryOpenAndLeftAsItWas) {
  struct Case {
    const char* name;
    bool version_1;  ///< made on the version-1 fixture, else on a new history
    const char* statements;
    // A part of the refusal's text, enough to show that the file was refused for this change and
    // not for another.
    const char* reason;
  };
  // Each row changes a good file in one way. RAISE(IGNORE) in a BEFORE INSERT trigger skips the
  // row without an error, so images would be lost while the insert seems to succeed. The slow
  // trigger joins three copies of runs: with 100 runs it counts 1,000,000 rows at each insert. The
  // changed CHECK leaves the names of all objects alone and alters only stored text, so comparing
  // names would not find it. The rows that set user_version change only the number the objects are
  // judged by.
  const std::vector<Case> cases = {
      {"a trigger that drops the images", false,
       "CREATE TRIGGER keep_nothing BEFORE INSERT ON rewrites BEGIN SELECT RAISE(IGNORE); END;",
       "trigger keep_nothing"},
      {"the same trigger in a version-1 file", true,
       "CREATE TRIGGER keep_nothing BEFORE INSERT ON rewrites BEGIN SELECT RAISE(IGNORE); END;",
       "trigger keep_nothing"},
      {"a slow trigger on runs", false,
       "CREATE TRIGGER slow AFTER INSERT ON runs BEGIN SELECT COUNT(*) FROM runs a, runs b, runs c; END;",
       "trigger slow"},
      {"a view", false, "CREATE VIEW everyone AS SELECT * FROM tenants;", "view everyone"},
      {"another table", false, "CREATE TABLE notes (x TEXT);", "table notes"},
      {"another index", false, "CREATE INDEX tenants_by_name ON tenants (tenant_name);", "index tenants_by_name"},
      {"an index of the program's dropped", false, "DROP INDEX rewrites_by_run;", "index rewrites_by_run is missing"},
      {"a renamed column of tenants", false, "ALTER TABLE tenants RENAME COLUMN tenant_name TO name;",
       "table tenants is not the program's"},
      {"another column", true, "ALTER TABLE tenants ADD COLUMN note TEXT;", "table tenants is not the program's"},
      {"a changed CHECK", false,
       "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'length(before) = 256', "
       "'length(before) >= 0') WHERE name = 'rewrites'; PRAGMA writable_schema = OFF;",
       "table rewrites is not the program's"},
      {"version 2's table in a file of version 1", true,
       "CREATE TABLE offer_answers (id INTEGER PRIMARY KEY AUTOINCREMENT);", "table offer_answers"},
      {"version 1's form under version 2's number", true, "PRAGMA user_version = 2;", "not a history"},
      {"no version at all", false, "PRAGMA user_version = 0;", "schema version 0 is none of the program's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // copy_file throws when its target exists, so the file of the row before must go first.
    // Removing a file that is not there is no error.
    fs::remove(path);
    if (c.version_1) {
      fs::copy_file(fixture, path);
    } else {
      // The database is a temporary that closes at the end of this statement, before SQLite
      // changes the file from outside. The run puts a row into the new history.
      Database::open(path, Access::read_write, Journal::rollback)->begin_run(a_start());
    }
    sql(path, c.statements);
    // Taken after the change, so the comparison at the end shows only what refusal and the two
    // opens did to the file.
    const std::string before = slurp(path);
    const auto reason = refusal(path);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(path.string() + " is not a history of this program"), std::string::npos) << *reason;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
    for (const Access access : {Access::read_write, Access::read_only}) {
      EXPECT_THROW(Database::open(path, access, Journal::rollback), Refused);
    }
    // Compared inside EXPECT_TRUE, so that a difference does not print two whole binary files.
    EXPECT_TRUE(slurp(path) == before) << "the refused file was changed";
  }
}

/// The objects of sqlite_schema that statements make in a database of their own in memory,
/// each as "type name table: statement", sorted as the program sorts a file's.
std::vector<std::string> objects_made_by(const std::string& statements) {
  // A database in memory starts empty, so the objects listed come from the statements alone.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  struct Object {
    std::string type, name, table;
    std::optional<std::string> sql;
    // Compares the members in the order they are declared: type, name, table, then statement. The
    // sort below rests on that order, so moving a member changes the result.
    auto operator<=>(const Object&) const = default;
  };
  std::vector<Object> objects;
  sqlite3_stmt* select = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &select, nullptr),
            SQLITE_OK);
  while (sqlite3_step(select) == SQLITE_ROW) {
    // Copies the text at once, because SQLite's pointer holds only until the next step. A NULL
    // column gives a null pointer, from which no string can be made; that is why column 3 is
    // tested before it is read.
    const auto text = [&](int column) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
    };
    Object object{text(0), text(1), text(2), std::nullopt};
    // SQLite keeps no statement for the indexes it makes by itself for a UNIQUE or PRIMARY KEY
    // constraint.
    if (sqlite3_column_type(select, 3) != SQLITE_NULL) object.sql = text(3);
    objects.push_back(std::move(object));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  // The lists are compared entry by entry, so the order in which the statements made the objects
  // must not matter.
  std::sort(objects.begin(), objects.end());
  std::vector<std::string> described;
  for (const Object& object : objects) {
    // The word for a missing statement must be the same one that the test below uses for a
    // released object without SQL.
    described.push_back(object.type + " " + object.name + " " + object.table + ": " + object.sql.value_or("(none)"));
  }
  return described;
}

TEST(ReleasedForms, AreWhatTheProgramsOwnStatementsMake) {
  // A file of each form is made by these statements (a new file by the first, and so on), so
  // the forms the program takes at every open must be exactly what SQLite makes of them: a
  // change to a statement or to SQLite that changes a form shows here, not as a refused file.
  using namespace detail;
  const std::string v1 = schema_v1;
  const std::string v1_before_check = schema_v1_before_check_column();
  // ALTER TABLE ADD COLUMN makes SQLite edit the CREATE statement it keeps, so the text can differ
  // from that of a table made with the column from the start. Hence this is a form of its own.
  const std::string v1_check_added = v1_before_check + add_check_column_sql() + ";";
  struct Case {
    const char* name;
    int version;
    bool check_column;
    std::string statements;
  };
  // The rows stand in the order of released_forms(), as the two are matched by index. No form of
  // version 2 lacks the check column: an old file is given the column before version 2's
  // statements.
  const std::vector<Case> cases = {
      {"version 1 made new", 1, true, v1},
      {"version 1 before the check runs", 1, false, v1_before_check},
      {"version 1 given the check column", 1, true, v1_check_added},
      {"version 2 made new", 2, true, v1 + version_2_statements()},
      {"version 2 from version 1 given the check column", 2, true, v1_check_added + version_2_statements()},
  };
  const auto forms = released_forms();
  // Must end the test on a mismatch, since the loop reads forms by the index of cases.
  ASSERT_EQ(forms.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(forms[i].version, cases[i].version);
    EXPECT_EQ(forms[i].check_column, cases[i].check_column);
    std::vector<std::string> released;
    for (const ReleasedObject& object : forms[i].objects) {
      released.push_back(std::string(object.type) + " " + std::string(object.name) + " " + std::string(object.table) +
                         ": " + (object.sql != nullptr ? object.sql : "(none)"));
    }
    EXPECT_EQ(released, objects_made_by(cases[i].statements));
  }
}

TEST_F(SchemaTest, EveryReleasedFormOfEitherVersionIsTaken) {
  // The text taken out has to match the stored statement exactly, line break and spaces included,
  // because replace() changes nothing when it does not find it.
  const auto make_v1_before_check_runs = [](const fs::path& p) {
    fs::copy_file(fixture, p);
    // The fixture's tables as a program before the check runs had them: the column added
    // last by that program's successor taken out of the statement SQLite keeps.
    sql(p,
        "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, ',\n  check_run INTEGER NOT NULL "
        "DEFAULT 0', '') WHERE name = 'runs'; PRAGMA writable_schema = OFF;");
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    int version;  ///< as a report reads it
  };
  // Where a row just opens a database and lets go of it, the read-write open does the work: it
  // makes a new file of version 2, or brings a file of version 1 to version 2.
  const std::vector<Case> cases = {
      {"version 1 as its program wrote it", [](const fs::path& p) { fs::copy_file(fixture, p); }, 1},
      {"version 1 before the check runs", make_v1_before_check_runs, 1},
      {"version 1 given the check column",
       [&](const fs::path& p) {
         make_v1_before_check_runs(p);
         sql(p, "ALTER TABLE runs ADD COLUMN check_run INTEGER NOT NULL DEFAULT 0;");
       },
       1},
      {"version 2 made new", [](const fs::path& p) { Database::open(p, Access::read_write, Journal::rollback); }, 2},
      {"version 2 from version 1",
       [](const fs::path& p) {
         fs::copy_file(fixture, p);
         Database::open(p, Access::read_write, Journal::rollback);
       },
       2},
      {"version 2 from version 1 before the check runs",
       [&](const fs::path& p) {
         make_v1_before_check_runs(p);
         Database::open(p, Access::read_write, Journal::rollback);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    c.make(path);
    // The second call runs only when the check has failed, so the reason is not dereferenced for a
    // file that is taken.
    EXPECT_FALSE(refusal(path)) << *refusal(path);
    // The report has to come before the writer: the writer brings the file to version 2, and the
    // rows that expect 1 would then fail.
    EXPECT_EQ(Database::open(path, Access::read_only, Journal::rollback)->version(), c.version);
    const auto writer = Database::open(path, Access::read_write, Journal::rollback);
    EXPECT_EQ(writer->version(), 2);
    // Shows that the file can be written to after the open, and not only that its schema is
    // accepted.
    EXPECT_NO_THROW(writer->begin_run(a_start()));
  }
}

TEST_F(SchemaTest, AVersion1HistoryIsReadAsItIsAndBroughtToVersion2InPlaceByAWriter) {
  fs::copy_file(fixture, path);
  // Kept to show, once the report is done, that not a byte of the file has changed.
  const std::string original = slurp(path);
  Everything before;
  {
    const auto reader = Database::open(path, Access::read_only, Journal::wal);
    EXPECT_EQ(reader->version(), 1);
    before = everything(*reader);
    // A file of version 1 has no table of answers, and the reader gives an empty list for it, not
    // an error.
    EXPECT_TRUE(reader->offer_answers().empty());
  }
  // The lines below read the first run and its images, so a fixture with no runs must end the test
  // here.
  ASSERT_EQ(before.runs.size(), 2u) << "the fixture: a letters run and a mode-3 update";
  EXPECT_EQ(before.runs[0].start.mode, 3);
  EXPECT_FALSE(before.images[0].empty());
  EXPECT_FALSE(before.tenants.empty());
  EXPECT_TRUE(slurp(path) == original) << "a report does not migrate";
  // A report may leave no log or an empty one, but none with content.
  EXPECT_FALSE(fs::exists(path.string() + "-wal") && fs::file_size(path.string() + "-wal") > 0);

  {
    // The open alone does the migration; nothing more is asked of this writer.
    const auto writer = Database::open(path, Access::read_write, Journal::wal);
    EXPECT_EQ(writer->version(), 2);
  }
  // Read through SQLite itself, so it does not rest on what the program says of its own version.
  EXPECT_EQ(integer(path, "PRAGMA user_version"), 2);
  const auto reader = Database::open(path, Access::read_only, Journal::wal);
  const Everything after = everything(*reader);
  ASSERT_EQ(after.runs.size(), before.runs.size());
  for (std::size_t at = 0; at < after.runs.size(); ++at) {
    EXPECT_EQ(after.runs[at].run, before.runs[at].run);
    EXPECT_EQ(after.runs[at].start.started, before.runs[at].start.started);
    EXPECT_EQ(after.runs[at].start.answers, before.runs[at].start.answers);
    EXPECT_EQ(after.runs[at].end.has_value(), before.runs[at].end.has_value());
    // The migration leaves what version 1 did not record empty, where a guess would pass for a
    // recorded fact.
    EXPECT_FALSE(after.runs[at].office) << "a run of version 1 named no office";
    EXPECT_FALSE(after.runs[at].start.window) << "nor a notice window's verdict";
  }
  ASSERT_EQ(after.tenants.size(), before.tenants.size());
  for (std::size_t at = 0; at < after.tenants.size(); ++at)
    EXPECT_EQ(after.tenants[at].tenant, before.tenants[at].tenant);
  // Compared whole, with the lists of each run in the same places as before.
  EXPECT_EQ(after.images, before.images);
  EXPECT_EQ(after.answers, before.answers);
  EXPECT_EQ(after.skipped, before.skipped);

  // The next run goes on from the last number, with its office and verdict.
  const auto writer = Database::open(path, Access::read_write, Journal::wal);
  RunStart start = a_start();
  // A folder that exists, so that the office recorded is a resolved one.
  start.session.data_prefix = folder.path().string() + "/";
  start.window = WindowVerdict::late;
  const std::int64_t next = writer->begin_run(start);
  // The newest run stands first in the list, so runs[0] holds the highest number, and the next run
  // takes the one after it.
  EXPECT_EQ(next, before.runs[0].run + 1);
  const auto recorded = writer->run(next);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->office, office_of(folder.path().string() + "/"));
  EXPECT_EQ(recorded->start.window, WindowVerdict::late);
}

TEST(Office, IsTheFolderResolvedWithThePrefixsNamePart) {
  TempFolder folder;
  // The temporary folder may itself lie behind a link, so the expected paths start from its
  // resolved form.
  const fs::path real = fs::canonical(folder.path());
  fs::create_directory(real / "office");
  fs::create_symlink(real / "office", real / "link");
  // The part up to the last slash is a folder and is resolved; what follows it is kept as it
  // stands. So "link/OFF-" becomes "office/OFF-", and a prefix that ends in a slash keeps the
  // slash.
  EXPECT_EQ(office_of(real.string() + "/office/"), real.string() + "/office/");
  EXPECT_EQ(office_of(real.string() + "/link/"), real.string() + "/office/");
  EXPECT_EQ(office_of(real.string() + "/link/../office/OFF-"), real.string() + "/office/OFF-");
  EXPECT_EQ(office_of(real.string() + "/link/OFF-"), real.string() + "/office/OFF-");
  EXPECT_EQ(office_of("/nowhere-at-all/OFF-"), "/nowhere-at-all/OFF-") << "taken as given";
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  const fs::path here = fs::current_path();
  fs::current_path(real);
  EXPECT_EQ(office_of("link/"), real.string() + "/office/");
  // With no slash in the prefix the folder is the current one, and all of the prefix is the name
  // part.
  EXPECT_EQ(office_of("OFF-"), real.string() + "/OFF-");
  fs::current_path(here);
}

TEST_F(SchemaTest, AnAnswerIsKeptWithEveryEarlierOneAndOnlyAsTheTableAllows) {
  const auto database = Database::open(path, Access::read_write, Journal::rollback);
  const std::int64_t run = database->begin_run(a_start());
  // The values go by position, from the id to the time of recording. The id of 0 only fills the
  // place: record_answer returns the real one.
  OfferAnswer accepted{0,
                       run,
                       3,
                       Lease::apartment,
                       Response::accepted,
                       2,
                       "2026-12-01",
                       std::nullopt,
                       "clerk",
                       "office-pc",
                       "2026-12-01T10:00:00-05:00"};
  // Sending the lease back is recorded as a second full answer, which leaves the first as it was.
  OfferAnswer signed_back = accepted;
  signed_back.signed_back = "2026-12-20";
  signed_back.recorded = "2026-12-20T10:00:00-05:00";
  const std::int64_t first = database->record_answer(accepted);
  const std::int64_t second = database->record_answer(signed_back);
  EXPECT_LT(first, second) << "the newer answer has the higher id";
  // The ids are filled in so that whole records can be compared. The list comes with the oldest
  // answer first.
  accepted.id = first;
  signed_back.id = second;
  EXPECT_EQ(database->offer_answers(), (std::vector<OfferAnswer>{accepted, signed_back}));
  // Given a run's number, the call lists the answers to that run alone; the number after it has
  // none.
  EXPECT_EQ(database->offer_answers(run + 1), std::vector<OfferAnswer>{});

  struct Case {
    const char* name;
    std::function<void(OfferAnswer&)> change;
  };
  // Each change starts from the accepted answer that was taken above and breaks one rule. The
  // second row keeps the term of 2 on a declined answer. The last one clears the term, so that the
  // date of sending back is all that is left wrong.
  const std::vector<Case> refused = {
      {"accepted without a term", [](OfferAnswer& a) { a.term.reset(); }},
      {"declined with a term", [](OfferAnswer& a) { a.response = Response::declined; }},
      {"a term of three years", [](OfferAnswer& a) { a.term = 3; }},
      {"a date that is no date", [](OfferAnswer& a) { a.answered = "12/01/26"; }},
      {"signed back after a decline",
       [](OfferAnswer& a) {
         a.response = Response::declined;
         a.term.reset();
         a.signed_back = "2026-12-20";
       }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    OfferAnswer answer = accepted;
    c.change(answer);
    // The error is OperationError and not Refused: one answer is turned down, not the file.
    EXPECT_THROW(database->record_answer(answer), OperationError);
  }
  EXPECT_EQ(database->offer_answers().size(), 2u) << "nothing of a refused answer is kept";
}

TEST_F(SchemaTest, ADamagedPageIsFoundByTheCheckOfEveryPage) {
  {
    // With a rollback journal the commits go into the database file itself, so the bytes read
    // after this block hold all the rows.
    const auto database = Database::open(path, Access::read_write, Journal::rollback);
    const std::int64_t run = database->begin_run(a_start());
    Batch batch;
    // The accounts 10 to 199 make 190 rows. With 256 bytes in each before image that is 48,640
    // bytes, far more than one page of SQLite's usual 4096.
    for (std::int16_t account = 10; account < 200; ++account) {
      RecordImages images;
      images.building = 1;
      images.account = account;
      images.before.fill(0x11);
      images.after.fill(0x22);
      batch.images.push_back(images);
    }
    database->commit(run, batch);
    // The same check must pass on the whole file first, or a failure after the damage would prove
    // nothing.
    EXPECT_NO_THROW(database->check_pages());
  }
  // Bytes flipped inside a page of the images' table, past the header and the schema's pages.
  std::string bytes = slurp(path);
  const std::size_t page = static_cast<std::size_t>(integer(path, "PRAGMA page_size"));
  // SQLite numbers pages from 1, and page 1 holds the file header and the start of the schema. The
  // table's root page is another one, which is why the open still succeeds later.
  const auto rootpage =
      static_cast<std::size_t>(integer(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'rewrites'"));
  // The whole page must lie inside the bytes read, as the loop writes to them without a check of
  // its own.
  ASSERT_GT(bytes.size(), rootpage * page);
  // Page r begins at byte (r - 1) times the page size: page 5 of 4096 bytes begins at 16384. XOR
  // with a value other than 0 changes every byte it touches, whatever the byte held.
  for (std::size_t at = (rootpage - 1) * page; at < (rootpage - 1) * page + 64; ++at) bytes[at] ^= 0x5A;
  spill(path, bytes);
  EXPECT_FALSE(refusal(path)) << "the open reads the schema only";
  const auto database = Database::open(path, Access::read_write, Journal::rollback);
  // Caught by hand and not with EXPECT_THROW, because the message is read as well.
  try {
    database->check_pages();
    ADD_FAILURE() << "the damaged page was not found";
  } catch (const Refused& refused) {
    EXPECT_NE(std::string(refused.what()).find(path.string() + " is damaged"), std::string::npos) << refused.what();
  }
}

}  // namespace
}  // namespace renewals::history
