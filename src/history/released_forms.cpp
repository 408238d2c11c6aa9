// The released forms of the history's schema, as SQLite keeps them in sqlite_schema: the
// statement texts it stores for each object of a file that the program made or migrated. They
// are written out here so that a start-up compares a file's schema with them directly, rather
// than making every form again in memory; tests/history/schema_test.cpp makes each form with
// the program's own statements (schema.cpp) and checks that it is exactly the one here.
// Each form's objects are sorted as form_of sorts a file's: by type, name, table, statement.
#include <array>

#include "history/schema.h"

namespace renewals::history::detail {

namespace {

// Every character of these texts counts, blanks and line breaks included, since a file's stored
// statement has to equal one of them. This index serves the reads by run, as rewrites has no key
// that begins with run.
constexpr const char* rewrites_by_run_sql = R"sql(CREATE INDEX rewrites_by_run ON rewrites (run))sql";
// The key holds one answer for each place in a run's dialogue. WITHOUT ROWID stores the rows in
// key order, so the answers of a run lie together, sorted by seq.
constexpr const char* answers_sql = R"sql(CREATE TABLE answers (
  run INTEGER NOT NULL REFERENCES runs (run),
  seq INTEGER NOT NULL,
  answer TEXT NOT NULL,
  PRIMARY KEY (run, seq)
) WITHOUT ROWID)sql";
// There is no primary key, so a record rewritten twice in one run can have two rows. The table
// keeps its implicit rowid, by which Database::rewrites tells the first from the last. The 256 of
// the CHECKs is record_image_length.
constexpr const char* rewrites_sql = R"sql(CREATE TABLE rewrites (
  run INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  before BLOB NOT NULL CHECK (length(before) = 256),
  after BLOB NOT NULL CHECK (length(after) = 256)
))sql";
// Version 1 with check_run inside the CREATE statement itself. ended, outcome and the three counts
// may be NULL, as they are for a run without a recorded end. SQLite lets a CHECK pass when it
// comes to NULL, so an interrupted run can leave outcome empty although the list has no word for
// it.
constexpr const char* runs_v1 = R"sql(CREATE TABLE runs (
  run INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind = 'letters' OR kind = 'undo'),
  undoes INTEGER REFERENCES runs (run),
  mode INTEGER NOT NULL,
  mode_name TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome = 'completed' OR outcome = 'ended' OR outcome = 'end_of_input'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  data_prefix TEXT NOT NULL,
  printer TEXT NOT NULL,
  updates INTEGER NOT NULL,
  first_building INTEGER NOT NULL,
  thru_building INTEGER NOT NULL,
  start_account INTEGER NOT NULL,
  expire_date TEXT NOT NULL,
  exp_code INTEGER NOT NULL,
  tenants_printed INTEGER,
  pages INTEGER,
  records_rewritten INTEGER,
  check_run INTEGER NOT NULL DEFAULT 0
))sql";
// The key allows a building once in each run. The reasons are the words of skip_reason_name.
constexpr const char* skipped_buildings_sql = R"sql(CREATE TABLE skipped_buildings (
  run INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  reason TEXT NOT NULL CHECK (reason = 'missing' OR reason = 'empty' OR reason = 'foreign'),
  PRIMARY KEY (run, building)
) WITHOUT ROWID)sql";
// SQLite makes this table itself once a database has an AUTOINCREMENT table, which runs is. The
// spelling without blanks is SQLite's own and has to stay as it is.
constexpr const char* sqlite_sequence_sql = R"sql(CREATE TABLE sqlite_sequence(name,seq))sql";
// The REAL columns may be NULL, which means an amount not loaded or not printed, whereas 0 is an
// amount. The CHECK on passed_by does not take 'nothing_to_offer'; that word comes with
// tenants_v2.
constexpr const char* tenants_v1 = R"sql(CREATE TABLE tenants (
  run INTEGER NOT NULL REFERENCES runs (run),
  seq INTEGER NOT NULL,
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  apt_no TEXT NOT NULL,
  tenant_name TEXT NOT NULL,
  status_code TEXT NOT NULL,
  action_code TEXT NOT NULL,
  lease TEXT NOT NULL CHECK (lease = 'apartment' OR lease = 'garage'),
  apt_lease_exp INTEGER NOT NULL,
  park_lease_exp INTEGER NOT NULL,
  current_rent REAL,
  current_garage_rent REAL,
  current_security REAL,
  park_rent1 REAL,
  park_rent2 REAL,
  current_recurring REAL,
  rent_1yr REAL,
  rent_2yr REAL,
  garage_rent_1yr REAL,
  garage_rent_2yr REAL,
  garage_tax REAL,
  security_1yr REAL,
  security_2yr REAL,
  recurring_charge REAL,
  recurring_name TEXT NOT NULL,
  wider TEXT NOT NULL,
  outcome TEXT NOT NULL CHECK (outcome = 'printed' OR outcome = 'passed' OR outcome = 'rewritten'),
  passed_by TEXT NOT NULL CHECK (passed_by = '' OR passed_by = 'action_letter' OR passed_by = 'typed_99'),
  pdf_file TEXT NOT NULL DEFAULT ''
))sql";
// The key gives each record one result in an undo. The undo column refers to the undo's own row in
// runs, whose undoes column leads to the run that was undone.
constexpr const char* undone_sql = R"sql(CREATE TABLE undone (
  undo INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  result TEXT NOT NULL CHECK (result = 'restored' OR result = 'already' OR result = 'changed' OR result = 'missing'),
  PRIMARY KEY (undo, building, account)
) WITHOUT ROWID)sql";
// The same as runs_v1 but without check_run, so its last column is records_rewritten. For such a
// file Database::run_select puts a literal 0 where the check column would be.
constexpr const char* runs_v1_before_check = R"sql(CREATE TABLE runs (
  run INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind = 'letters' OR kind = 'undo'),
  undoes INTEGER REFERENCES runs (run),
  mode INTEGER NOT NULL,
  mode_name TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome = 'completed' OR outcome = 'ended' OR outcome = 'end_of_input'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  data_prefix TEXT NOT NULL,
  printer TEXT NOT NULL,
  updates INTEGER NOT NULL,
  first_building INTEGER NOT NULL,
  thru_building INTEGER NOT NULL,
  start_account INTEGER NOT NULL,
  expire_date TEXT NOT NULL,
  exp_code INTEGER NOT NULL,
  tenants_printed INTEGER,
  pages INTEGER,
  records_rewritten INTEGER
))sql";
// What ALTER TABLE ADD COLUMN leaves of runs_v1_before_check: SQLite writes the new column just
// before the closing parenthesis, hence the last line that begins with a comma. The columns and
// their order equal those of runs_v1; only the text differs, and the text is what is compared.
constexpr const char* runs_v1_check_added = R"sql(CREATE TABLE runs (
  run INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind = 'letters' OR kind = 'undo'),
  undoes INTEGER REFERENCES runs (run),
  mode INTEGER NOT NULL,
  mode_name TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome = 'completed' OR outcome = 'ended' OR outcome = 'end_of_input'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  data_prefix TEXT NOT NULL,
  printer TEXT NOT NULL,
  updates INTEGER NOT NULL,
  first_building INTEGER NOT NULL,
  thru_building INTEGER NOT NULL,
  start_account INTEGER NOT NULL,
  expire_date TEXT NOT NULL,
  exp_code INTEGER NOT NULL,
  tenants_printed INTEGER,
  pages INTEGER,
  records_rewritten INTEGER
, check_run INTEGER NOT NULL DEFAULT 0))sql";
// run, seq and lease together name one offer. The index is not unique, because a later answer is
// added beside the earlier one.
constexpr const char* offer_answers_by_offer_sql =
    R"sql(CREATE INDEX offer_answers_by_offer ON offer_answers (run, seq, lease))sql";
// AUTOINCREMENT does not give out an id again, even after its row is deleted, so the highest id
// stays the newest answer. The CHECKs at the end tie the fields together: an accepted answer needs
// a term and the others may have none, so 'declined' with term 2 compares 0 with 1 and is refused.
// The GLOB patterns hold the shape of a day: '2026-12-01' matches, '2026-12-1' does not.
constexpr const char* offer_answers_sql = R"sql(CREATE TABLE offer_answers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  run INTEGER NOT NULL REFERENCES runs (run),
  seq INTEGER NOT NULL,
  lease TEXT NOT NULL CHECK (lease = 'apartment' OR lease = 'garage'),
  response TEXT NOT NULL CHECK (response = 'accepted' OR response = 'declined' OR response = 'withdrawn'),
  term INTEGER CHECK (term = 1 OR term = 2),
  answered TEXT NOT NULL CHECK (answered GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
  signed_back TEXT CHECK (signed_back GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  recorded TEXT NOT NULL,
  CHECK ((response = 'accepted') = (term IS NOT NULL)),
  CHECK (signed_back IS NULL OR response = 'accepted')
))sql";
// The text of runs_v1 with two columns added behind its last line, as ALTER TABLE leaves them.
// Both may be NULL, so rows from version 1 need no value for them. The words for notice_window are
// those of window_verdict_name, with a blank and not an underscore.
constexpr const char* runs_v2 = R"sql(CREATE TABLE runs (
  run INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind = 'letters' OR kind = 'undo'),
  undoes INTEGER REFERENCES runs (run),
  mode INTEGER NOT NULL,
  mode_name TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome = 'completed' OR outcome = 'ended' OR outcome = 'end_of_input'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  data_prefix TEXT NOT NULL,
  printer TEXT NOT NULL,
  updates INTEGER NOT NULL,
  first_building INTEGER NOT NULL,
  thru_building INTEGER NOT NULL,
  start_account INTEGER NOT NULL,
  expire_date TEXT NOT NULL,
  exp_code INTEGER NOT NULL,
  tenants_printed INTEGER,
  pages INTEGER,
  records_rewritten INTEGER,
  check_run INTEGER NOT NULL DEFAULT 0
, office TEXT, notice_window TEXT CHECK (notice_window = 'in window' OR notice_window = 'late' OR notice_window = 'early' OR notice_window = 'no window')))sql";
// Differs from tenants_v1 only in the CHECK on passed_by, which also takes 'nothing_to_offer'. The
// columns and their order are the same, so one column list reads both versions.
constexpr const char* tenants_v2 = R"sql(CREATE TABLE tenants (
  run INTEGER NOT NULL REFERENCES runs (run),
  seq INTEGER NOT NULL,
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  apt_no TEXT NOT NULL,
  tenant_name TEXT NOT NULL,
  status_code TEXT NOT NULL,
  action_code TEXT NOT NULL,
  lease TEXT NOT NULL CHECK (lease = 'apartment' OR lease = 'garage'),
  apt_lease_exp INTEGER NOT NULL,
  park_lease_exp INTEGER NOT NULL,
  current_rent REAL,
  current_garage_rent REAL,
  current_security REAL,
  park_rent1 REAL,
  park_rent2 REAL,
  current_recurring REAL,
  rent_1yr REAL,
  rent_2yr REAL,
  garage_rent_1yr REAL,
  garage_rent_2yr REAL,
  garage_tax REAL,
  security_1yr REAL,
  security_2yr REAL,
  recurring_charge REAL,
  recurring_name TEXT NOT NULL,
  wider TEXT NOT NULL,
  outcome TEXT NOT NULL CHECK (outcome = 'printed' OR outcome = 'passed' OR outcome = 'rewritten'),
  passed_by TEXT NOT NULL CHECK (passed_by = '' OR passed_by = 'action_letter' OR passed_by = 'typed_99' OR passed_by = 'nothing_to_offer'),
  pdf_file TEXT NOT NULL DEFAULT ''
))sql";
// Version 2 as it follows from runs_v1_check_added: all three added columns stand behind the line
// break, where runs_v2 has only the last two. The column order is again the same.
constexpr const char* runs_v2_check_added = R"sql(CREATE TABLE runs (
  run INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind = 'letters' OR kind = 'undo'),
  undoes INTEGER REFERENCES runs (run),
  mode INTEGER NOT NULL,
  mode_name TEXT NOT NULL,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome = 'completed' OR outcome = 'ended' OR outcome = 'end_of_input'),
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  data_prefix TEXT NOT NULL,
  printer TEXT NOT NULL,
  updates INTEGER NOT NULL,
  first_building INTEGER NOT NULL,
  thru_building INTEGER NOT NULL,
  start_account INTEGER NOT NULL,
  expire_date TEXT NOT NULL,
  exp_code INTEGER NOT NULL,
  tenants_printed INTEGER,
  pages INTEGER,
  records_rewritten INTEGER
, check_run INTEGER NOT NULL DEFAULT 0, office TEXT, notice_window TEXT CHECK (notice_window = 'in window' OR notice_window = 'late' OR notice_window = 'early' OR notice_window = 'no window')))sql";

// Each entry gives type, name, table and statement; for an index the table is the one it indexes.
// The entries have to stay sorted, with "index" before "table" and then by name, or a file's
// sorted objects would not line up with them.
constexpr ReleasedObject v1[] = {
    {"index", "rewrites_by_run", "rewrites", rewrites_by_run_sql},
    {"table", "answers", "answers", answers_sql},
    {"table", "rewrites", "rewrites", rewrites_sql},
    {"table", "runs", "runs", runs_v1},
    {"table", "skipped_buildings", "skipped_buildings", skipped_buildings_sql},
    {"table", "sqlite_sequence", "sqlite_sequence", sqlite_sequence_sql},
    {"table", "tenants", "tenants", tenants_v1},
    {"table", "undone", "undone", undone_sql},
};

// Only the runs entry differs from v1; the other objects share the same texts.
constexpr ReleasedObject v1_before_check[] = {
    {"index", "rewrites_by_run", "rewrites", rewrites_by_run_sql},
    {"table", "answers", "answers", answers_sql},
    {"table", "rewrites", "rewrites", rewrites_sql},
    {"table", "runs", "runs", runs_v1_before_check},
    {"table", "skipped_buildings", "skipped_buildings", skipped_buildings_sql},
    {"table", "sqlite_sequence", "sqlite_sequence", sqlite_sequence_sql},
    {"table", "tenants", "tenants", tenants_v1},
    {"table", "undone", "undone", undone_sql},
};

// Has the same columns as v1 in every table, but needs its own form because the stored text of
// runs is different.
constexpr ReleasedObject v1_check_added[] = {
    {"index", "rewrites_by_run", "rewrites", rewrites_by_run_sql},
    {"table", "answers", "answers", answers_sql},
    {"table", "rewrites", "rewrites", rewrites_sql},
    {"table", "runs", "runs", runs_v1_check_added},
    {"table", "skipped_buildings", "skipped_buildings", skipped_buildings_sql},
    {"table", "sqlite_sequence", "sqlite_sequence", sqlite_sequence_sql},
    {"table", "tenants", "tenants", tenants_v1},
    {"table", "undone", "undone", undone_sql},
};

// Adds offer_answers and its index to v1, each at its sorted place, and takes runs and tenants in
// their version-2 texts. sqlite_sequence now serves two AUTOINCREMENT tables, which does not
// change its statement.
constexpr ReleasedObject v2[] = {
    {"index", "offer_answers_by_offer", "offer_answers", offer_answers_by_offer_sql},
    {"index", "rewrites_by_run", "rewrites", rewrites_by_run_sql},
    {"table", "answers", "answers", answers_sql},
    {"table", "offer_answers", "offer_answers", offer_answers_sql},
    {"table", "rewrites", "rewrites", rewrites_sql},
    {"table", "runs", "runs", runs_v2},
    {"table", "skipped_buildings", "skipped_buildings", skipped_buildings_sql},
    {"table", "sqlite_sequence", "sqlite_sequence", sqlite_sequence_sql},
    {"table", "tenants", "tenants", tenants_v2},
    {"table", "undone", "undone", undone_sql},
};

// Differs from v2 in the text of runs alone.
constexpr ReleasedObject v2_check_added[] = {
    {"index", "offer_answers_by_offer", "offer_answers", offer_answers_by_offer_sql},
    {"index", "rewrites_by_run", "rewrites", rewrites_by_run_sql},
    {"table", "answers", "answers", answers_sql},
    {"table", "offer_answers", "offer_answers", offer_answers_sql},
    {"table", "rewrites", "rewrites", rewrites_sql},
    {"table", "runs", "runs", runs_v2_check_added},
    {"table", "skipped_buildings", "skipped_buildings", skipped_buildings_sql},
    {"table", "sqlite_sequence", "sqlite_sequence", sqlite_sequence_sql},
    {"table", "tenants", "tenants", tenants_v2},
    {"table", "undone", "undone", undone_sql},
};

// Each row gives the version, whether runs has check_run, and the objects. The flag is false for
// v1_before_check alone; both forms of version 2 have the column. A further form needs a row here
// and the array size raised with it.
constexpr std::array<ReleasedForm, 5> forms = {{
    {1, true, v1},
    {1, false, v1_before_check},
    {1, true, v1_check_added},
    {2, true, v2},
    {2, true, v2_check_added},
}};

}  // namespace

// The span points at the constant array above, which lasts as long as the program, so a caller may
// keep it.
std::span<const ReleasedForm> released_forms() { return forms; }

}  // namespace renewals::history::detail
