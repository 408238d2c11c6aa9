// The schema of the history: the statements of its released versions, the exact check of a
// file's schema at every open against the forms in released_forms.cpp, a new file's creation
// and the migration of a version-1 file to version 2.
#include "history/schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "history/database.h"
#include "history/statement.h"

namespace renewals::history::detail {

// Version 1, as the program has written it since runs were marked as check runs.
const char* const schema_v1 = R"sql(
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

const char* const check_column_definition = "check_run INTEGER NOT NULL DEFAULT 0";

// From version 1 to version 2: which office a run ran on, the verdict of its notice window, and
// the tenants' answers to the offers. A new history is made as version 1 and brought to
// version 2 by the same statements, so that every history of version 2 has one form.
const char* const version_2 = R"sql(
ALTER TABLE runs ADD COLUMN office TEXT;
ALTER TABLE runs ADD COLUMN notice_window TEXT CHECK (notice_window = 'in window' OR notice_window = 'late' OR notice_window = 'early' OR notice_window = 'no window');
CREATE TABLE offer_answers (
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
);
CREATE INDEX offer_answers_by_offer ON offer_answers (run, seq, lease);
)sql";

namespace {

/// The statement of version 1's schema that creates table, up to its closing ");".
std::string create_statement_v1(std::string_view table) {
  const std::string_view text(schema_v1);
  const std::size_t at = text.find("CREATE TABLE " + std::string(table) + " (");
  const std::size_t end = text.find("\n);\n", at);
  return std::string(text.substr(at, end + 3 - at));
}

}  // namespace

std::string version_2_statements() {
  // Version 2's tenants table takes one more reason for a pass, nothing to offer: the table is
  // made again with that CHECK, its rows kept.
  std::string tenants = create_statement_v1("tenants");
  const std::string reasons = "passed_by = 'typed_99')";
  tenants.replace(tenants.find(reasons), reasons.size(), "passed_by = 'typed_99' OR passed_by = 'nothing_to_offer')");
  return std::string(version_2) + "ALTER TABLE tenants RENAME TO tenants_of_version_1;\n" + tenants + "\n" +
         "INSERT INTO tenants (" + tenant_columns + ") SELECT " + tenant_columns + " FROM tenants_of_version_1;\n" +
         "DROP TABLE tenants_of_version_1;\n";
}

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

const char* const check_column = "check_run";

const char* const answer_columns = "id, run, seq, lease, response, term, answered, signed_back, user, host, recorded";

namespace {

/// One object of sqlite_schema as a file holds it: its type, name, table and the statement
/// that made it (none for the indexes SQLite makes itself).
struct SchemaObject {
  std::string type;
  std::string name;
  std::string table;
  std::optional<std::string> sql;
  auto operator<=>(const SchemaObject&) const = default;
};

std::vector<SchemaObject> objects_of(sqlite3* db, const std::string& path) {
  std::vector<SchemaObject> objects;
  Statement select(db, path, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
  while (select.step()) {
    SchemaObject object{select.text(0), select.text(1), select.text(2), std::nullopt};
    if (!select.null(3)) object.sql = select.text(3);
    objects.push_back(std::move(object));
  }
  std::sort(objects.begin(), objects.end());
  return objects;
}

/// Whether a file's object is the released one.
bool same(const SchemaObject& object, const ReleasedObject& released) {
  if (object.type != released.type || object.name != released.name || object.table != released.table) return false;
  if (released.sql == nullptr) return !object.sql;
  return object.sql && *object.sql == released.sql;
}

bool same(const std::vector<SchemaObject>& objects, const ReleasedForm& form) {
  return std::equal(objects.begin(), objects.end(), form.objects.begin(), form.objects.end(),
                    [](const SchemaObject& object, const ReleasedObject& released) { return same(object, released); });
}

std::vector<SchemaObject> objects_of(const ReleasedForm& form) {
  std::vector<SchemaObject> objects;
  for (const ReleasedObject& released : form.objects) {
    SchemaObject object{std::string(released.type), std::string(released.name), std::string(released.table),
                        std::nullopt};
    if (released.sql != nullptr) object.sql = released.sql;
    objects.push_back(std::move(object));
  }
  return objects;
}

std::string described(const SchemaObject& object) { return object.type + " " + object.name; }

/// Why objects are no released form of version: the first difference from the form nearest to them.
std::string difference(const std::vector<SchemaObject>& objects, int version) {
  std::optional<std::vector<SchemaObject>> nearest;
  std::size_t fewest = 0;
  for (const ReleasedForm& form : released_forms()) {
    if (form.version != version) continue;
    std::vector<SchemaObject> own = objects_of(form);
    std::vector<SchemaObject> apart;
    std::set_symmetric_difference(objects.begin(), objects.end(), own.begin(), own.end(), std::back_inserter(apart));
    if (!nearest || apart.size() < fewest) {
      nearest = std::move(own);
      fewest = apart.size();
    }
  }
  if (!nearest) return "its schema version " + std::to_string(version) + " is none of the program's";
  for (const SchemaObject& object : objects) {
    if (std::binary_search(nearest->begin(), nearest->end(), object)) continue;
    const bool same_name = std::any_of(nearest->begin(), nearest->end(), [&](const SchemaObject& own) {
      return own.type == object.type && own.name == object.name;
    });
    return same_name ? "its " + described(object) + " is not the program's" : "it holds a " + described(object);
  }
  for (const SchemaObject& own : *nearest) {
    if (!std::binary_search(objects.begin(), objects.end(), own)) return "its " + described(own) + " is missing";
  }
  return "";
}

}  // namespace

std::string schema_v1_before_check_column() {
  std::string text = schema_v1;
  const std::string column = std::string(",\n  ") + check_column_definition;
  text.erase(text.find(column), column.size());
  return text;
}

std::string add_check_column_sql() { return std::string("ALTER TABLE runs ADD COLUMN ") + check_column_definition; }

SchemaForm form_of(sqlite3* db, const std::string& path, std::int64_t version) {
  const std::vector<SchemaObject> objects = objects_of(db, path);
  for (const std::string& table : schema_tables) {
    const bool found = std::any_of(objects.begin(), objects.end(), [&](const SchemaObject& object) {
      return object.type == "table" && object.name == table;
    });
    if (!found) throw Refused(path + " is damaged: its table " + table + " is missing");
  }
  for (const ReleasedForm& form : released_forms()) {
    if (form.version == version && same(objects, form)) return SchemaForm{form.version, form.check_column};
  }
  const std::string why = difference(objects, static_cast<int>(version));
  throw Refused(path + " is not a history of this program: " + why);
}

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

namespace {

/// The form of the file's schema; none for a new file. Throws Refused.
std::optional<SchemaForm> read_form(sqlite3* db, const std::string& path) {
  const auto integer_pragma = [&](const char* sql) {
    Statement statement(db, path, sql);
    std::int64_t value = 0;
    if (statement.step()) value = statement.integer(0);
    statement.reset();
    return value;
  };
  const std::int64_t id = integer_pragma("PRAGMA application_id");
  const std::int64_t version = integer_pragma("PRAGMA user_version");
  if (id == 0 && integer_pragma("SELECT COUNT(*) FROM sqlite_schema") == 0) return std::nullopt;  // a new file
  if (id != application_id) throw Refused(path + " is an SQLite database of another program");
  if (version > schema_version) {
    throw Refused(path + " was written by a newer version of the program (history schema " + std::to_string(version) +
                  "; this program knows " + std::to_string(schema_version) + ")");
  }
  return form_of(db, path, version);
}

}  // namespace

void Database::run_sql(const std::string& statements, const char* what) {
  if (const int rc = sqlite3_exec(db_, statements.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, what);
}

void Database::prepare_schema(Access access) {
  // The file's identity and its schema are read in one transaction, so that a schema another
  // program commits meanwhile is seen whole or not at all.
  const auto read_together_form = [&] {
    std::optional<SchemaForm> form;
    read_together([&] { form = read_form(db_, path_); });
    return form;
  };
  const auto take = [&](const std::optional<SchemaForm>& form) {
    empty_ = !form;
    version_ = form ? form->version : schema_version;
    check_column_ = !form || form->check_column;
  };

  // Read before anything is set, so that a file refused is left as it was.
  std::optional<SchemaForm> form = read_together_form();
  if (access == Access::read_only) {
    take(form);
    return;
  }
  // The page size of a new file (an existing file keeps its own).
  sqlite3_exec(db_, ("PRAGMA page_size = " + std::to_string(page_size)).c_str(), nullptr, nullptr, nullptr);
  set_journal();
  if (journal_ == Journal::wal) {
    // A checkpoint waits for the disk twice: none is made by a commit, which a run may wait
    // for; the fold at the end of each run (on a thread of its own) makes one.
    const std::string pragmas =
        "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0; "
        "PRAGMA journal_size_limit = " +
        std::to_string(checkpoint_log_size);
    sqlite3_exec(db_, pragmas.c_str(), nullptr, nullptr, nullptr);
  }
  if (form && form->version == schema_version) {
    take(form);
    return;
  }
  // A new file is given the schema, a file of version 1 is brought to version 2: in one
  // transaction, the file read again inside it, as another program may have done either
  // meanwhile. Killed at any point, the file is as it was or wholly of version 2.
  transaction(form ? "bring the history to schema version 2" : "create the schema", [&] {
    form = read_form(db_, path_);
    if (form && form->version == schema_version) return;
    std::string statements;
    if (!form) {
      statements = std::string(schema_v1) + "PRAGMA application_id = " + std::to_string(application_id) + ";";
    } else if (!form->check_column) {
      statements = add_check_column_sql() + ";";
    }
    statements += version_2_statements();
    statements += "PRAGMA user_version = " + std::to_string(schema_version) + ";";
    run_sql(statements, form ? "bring the history to schema version 2" : "create the schema");
    form = read_form(db_, path_);
  });
  take(form);
}

void Database::check_pages() {
  // The pages and the cells in them, not the CHECK constraints of every row, which only the
  // program's own statements write (the schema is the program's exactly): most of the check's
  // time went to them.
  sqlite3_exec(db_, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
  Statement check(db_, path_, "PRAGMA quick_check(1)");
  std::string result;
  try {
    result = check.step() ? check.text(0) : "no answer";
    check.reset();
  } catch (...) {
    sqlite3_exec(db_, "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_exec(db_, "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr);
  if (result == "ok") return;
  for (char& c : result) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  throw Refused(path_ + " is damaged (" + result + "): the program does not write it");
}

}  // namespace renewals::history
