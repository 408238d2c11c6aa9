// The schema of the history, its check at every open and its creation in a new file.
#include "history/schema.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "history/database.h"
#include "history/statement.h"

namespace renewals::history::detail {

const char* const schema = R"sql(
CREATE TABLE runs (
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
);
CREATE TABLE answers (
  run INTEGER NOT NULL REFERENCES runs (run),
  seq INTEGER NOT NULL,
  answer TEXT NOT NULL,
  PRIMARY KEY (run, seq)
) WITHOUT ROWID;
CREATE TABLE skipped_buildings (
  run INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  reason TEXT NOT NULL CHECK (reason = 'missing' OR reason = 'empty' OR reason = 'foreign'),
  PRIMARY KEY (run, building)
) WITHOUT ROWID;
CREATE TABLE tenants (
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
);
CREATE TABLE rewrites (
  run INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  before BLOB NOT NULL CHECK (length(before) = 256),
  after BLOB NOT NULL CHECK (length(after) = 256)
);
CREATE INDEX rewrites_by_run ON rewrites (run);
CREATE TABLE undone (
  undo INTEGER NOT NULL REFERENCES runs (run),
  building INTEGER NOT NULL,
  account INTEGER NOT NULL,
  result TEXT NOT NULL CHECK (result = 'restored' OR result = 'already' OR result = 'changed' OR result = 'missing'),
  PRIMARY KEY (undo, building, account)
) WITHOUT ROWID;
)sql";

const std::set<std::string> schema_tables = {"runs", "answers", "skipped_buildings", "tenants", "rewrites", "undone"};

const char* const tenant_columns =
    "run, seq, building, account, apt_no, tenant_name, status_code, action_code, lease, apt_lease_exp, "
    "park_lease_exp, current_rent, current_garage_rent, current_security, park_rent1, park_rent2, "
    "current_recurring, rent_1yr, rent_2yr, garage_rent_1yr, garage_rent_2yr, garage_tax, security_1yr, "
    "security_2yr, recurring_charge, recurring_name, wider, outcome, passed_by, pdf_file";

const char* const run_columns =
    "run, kind, undoes, mode, mode_name, started, ended, outcome, user, host, data_prefix, printer, updates, "
    "first_building, thru_building, start_account, expire_date, exp_code, tenants_printed, pages, "
    "records_rewritten";

/// The column of the runs table that says a run was a check run. A history written before it
/// was added is given it at its first open for writing; until then it reads as 0.
const char* const check_column = "check_run";

}  // namespace renewals::history::detail

namespace renewals::history {

using namespace detail;

void Database::set_journal() {
  const char* mode = journal_ == Journal::wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = TRUNCATE";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_timeout_);
  for (;;) {
    const int rc = sqlite3_exec(db_, mode, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) fail(rc, "set the journal");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Database::prepare_schema(Access access) {
  const auto integer_pragma = [&](const char* sql) {
    Statement statement(db_, path_, sql);
    std::int64_t value = 0;
    if (statement.step()) value = statement.integer(0);
    statement.reset();
    return value;
  };
  const auto table_names = [&] {
    std::set<std::string> names;
    Statement statement(db_, path_, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (statement.step()) names.insert(statement.text(0));
    return names;
  };
  const auto check_ours = [&](std::int64_t id, std::int64_t version, const std::set<std::string>& tables) {
    if (id == 0 && tables.empty()) return false;  // a new file
    if (id != application_id) throw Refused(path_ + " is an SQLite database of another program");
    if (version > schema_version) {
      throw Refused(path_ + " was written by a newer version of the program (history schema " +
                    std::to_string(version) + "; this program knows " + std::to_string(schema_version) + ")");
    }
    for (const std::string& table : schema_tables) {
      if (!tables.contains(table)) throw Refused(path_ + " is damaged: its table " + table + " is missing");
    }
    return true;
  };

  // The file's identity and its tables, read in this order: inside a transaction they are
  // seen as of one moment, so that a schema another program commits meanwhile is seen whole
  // or not at all.
  const auto read_ours = [&] {
    const std::int64_t id = integer_pragma("PRAGMA application_id");
    const std::int64_t version = integer_pragma("PRAGMA user_version");
    return check_ours(id, version, table_names());
  };
  const auto ours = [&] {
    bool result = false;
    read_together([&] { result = read_ours(); });
    return result;
  };

  const auto has_check_column = [&] {
    Statement statement(
        db_, path_, std::string("SELECT COUNT(*) FROM pragma_table_info('runs') WHERE name = '") + check_column + "'");
    const bool found = statement.step() && statement.integer(0) != 0;
    statement.reset();
    return found;
  };

  if (access == Access::read_only) {
    empty_ = !ours();
    check_column_ = empty_ || has_check_column();
    return;
  }
  // The page size of a new file (an existing file keeps its own).
  sqlite3_exec(db_, ("PRAGMA page_size = " + std::to_string(page_size)).c_str(), nullptr, nullptr, nullptr);
  set_journal();
  if (journal_ == Journal::wal) {
    // A checkpoint waits for the disk twice: none is made by a commit, which a run may wait
    // for; the upkeep at a run's start makes one when the log holds a few runs.
    const std::string pragmas =
        "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0; "
        "PRAGMA journal_size_limit = " +
        std::to_string(checkpoint_log_size);
    sqlite3_exec(db_, pragmas.c_str(), nullptr, nullptr, nullptr);
  }
  if (ours()) {
    if (!has_check_column()) {
      transaction("add the check runs' column", [&] {
        if (has_check_column()) return;
        const std::string alter =
            std::string("ALTER TABLE runs ADD COLUMN ") + check_column + " INTEGER NOT NULL DEFAULT 0";
        if (const int rc = sqlite3_exec(db_, alter.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
          fail(rc, "add the check runs' column");
        }
      });
    }
    return;
  }
  // A new file: its schema, unless another program gave it one meanwhile.
  transaction("create the schema", [&] {
    if (read_ours()) return;
    const std::string create = std::string(schema) + "PRAGMA application_id = " + std::to_string(application_id) +
                               "; PRAGMA user_version = " + std::to_string(schema_version) + ";";
    if (const int rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      fail(rc, "create the schema");
    }
  });
}

}  // namespace renewals::history
