// The history in SQLite: the schema, the checks of the file before and after SQLite opens it,
// the one mapping of SQLite's failures to the operator's error codes, and the statements.
#include "history/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>

namespace renewals::history {

namespace {

constexpr const char* schema = R"sql(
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
  passed_by TEXT NOT NULL CHECK (passed_by = '' OR passed_by = 'action_letter' OR passed_by = 'typed_99' OR
                                 passed_by = 'nothing_to_offer'),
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

constexpr const char* tenant_columns =
    "run, seq, building, account, apt_no, tenant_name, status_code, action_code, lease, apt_lease_exp, "
    "park_lease_exp, current_rent, current_garage_rent, current_security, park_rent1, park_rent2, "
    "current_recurring, rent_1yr, rent_2yr, garage_rent_1yr, garage_rent_2yr, garage_tax, security_1yr, "
    "security_2yr, recurring_charge, recurring_name, wider, outcome, passed_by, pdf_file";

constexpr const char* run_columns =
    "run, kind, undoes, mode, mode_name, started, ended, outcome, user, host, data_prefix, printer, updates, "
    "first_building, thru_building, start_account, expire_date, exp_code, tenants_printed, pages, "
    "records_rewritten";

/// The column of the runs table that says a run was a check run. A history written before it
/// was added is given it at its first open for writing; until then it reads as 0.
constexpr const char* check_column = "check_run";

/// The reason for a pass that the tenants table of a history written before it was added does
/// not take (its CHECK constraint names the reasons): such a table is rebuilt with today's
/// CHECK at the history's first open for writing, its rows kept.
constexpr const char* newest_pass_reason = "'nothing_to_offer'";

/// The statement of today's schema that creates table (up to its closing ");").
std::string create_statement(std::string_view table) {
  const std::string_view text(schema);
  const std::size_t at = text.find("CREATE TABLE " + std::string(table) + " (");
  const std::size_t end = text.find("\n);\n", at);
  return std::string(text.substr(at, end + 3 - at));
}

constexpr std::string_view sqlite_magic{"SQLite format 3\0", 16};

bool refused_by_permission(int err) { return err == EACCES || err == EPERM || err == EROFS; }

/// The error of a failed SQLite call, as the recovery shows it; what names the operation,
/// path the database.
[[noreturn]] void throw_failure(int rc, int err, const std::string& path, const std::string& what) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw OperationError(ErrorCode::permission_denied, what + " (held by another program)");
    case SQLITE_FULL: throw OperationError(ErrorCode::disk_full, what);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: throw NotWritable(what);
    case SQLITE_CANTOPEN:
      if (err == ENOENT || err == ENOTDIR) throw OperationError(ErrorCode::file_not_found, what);
      if (refused_by_permission(err)) throw NotWritable(what);
      throw OperationError(ErrorCode::device_io, what);
    case SQLITE_IOERR:
      if (err == ENOSPC || err == EDQUOT) throw OperationError(ErrorCode::disk_full, what);
      if (refused_by_permission(err)) throw NotWritable(what);
      throw OperationError(ErrorCode::device_io, what);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throw Refused(path + " is damaged (" + what + "): the program does not write it");
    default: throw OperationError(ErrorCode::device_io, what);
  }
}

/// A prepared statement, reset for its next use when a step is done with it.
class Statement {
 public:
  /// path names the database in the messages of its failures.
  Statement(sqlite3* db, const std::string& path, const std::string& sql) : db_(db), path_(path) {
    if (const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
        rc != SQLITE_OK) {
      statement_ = nullptr;
      throw_failure(rc, sqlite3_system_errno(db), path_, "history " + path_ + ": " + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int at, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, at, value));
    return *this;
  }
  Statement& bind(int at, int value) { return bind(at, static_cast<std::int64_t>(value)); }
  Statement& bind(int at, double value) {
    check(sqlite3_bind_double(statement_, at, value));
    return *this;
  }
  Statement& bind(int at, std::string_view text) {
    check(sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
    return *this;
  }
  Statement& bind(int at, const std::optional<double>& value) {
    check(value ? sqlite3_bind_double(statement_, at, *value) : sqlite3_bind_null(statement_, at));
    return *this;
  }
  Statement& bind(int at, const std::optional<std::int64_t>& value) {
    check(value ? sqlite3_bind_int64(statement_, at, *value) : sqlite3_bind_null(statement_, at));
    return *this;
  }
  Statement& bind(int at, std::span<const std::uint8_t> blob) {
    check(sqlite3_bind_blob(statement_, at, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC));
    return *this;
  }

  /// One step: true with a row to read, false when done (the statement is then reset).
  /// Throws the failure, the statement reset.
  /// The parameters stay bound: each use of a statement binds every one of them.
  bool step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      sqlite3_reset(statement_);
      return false;
    }
    const int err = sqlite3_system_errno(db_);
    const std::string message = sqlite3_errmsg(db_);
    reset();
    throw_failure(rc, err, path_, "history " + path_ + ": " + message);
  }
  /// Steps to the end (a statement that returns no row).
  void run() {
    while (step()) {
    }
  }
  void reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  bool null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  double real(int column) const { return sqlite3_column_double(statement_, column); }
  std::optional<double> maybe_real(int column) const {
    if (null(column)) return std::nullopt;
    return real(column);
  }
  std::optional<std::int64_t> maybe_integer(int column) const {
    if (null(column)) return std::nullopt;
    return integer(column);
  }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  RecordImage image(int column) const {
    RecordImage image{};
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    if (bytes != nullptr) std::memcpy(image.data(), bytes, std::min(size, image.size()));
    return image;
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) {
      throw_failure(rc, sqlite3_system_errno(db_), path_, "history " + path_ + ": " + sqlite3_errmsg(db_));
    }
  }

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* statement_ = nullptr;
};

/// What lstat and the first bytes tell of the file at path before SQLite opens it: nothing
/// when it may be opened (or does not exist), else why it is refused.
std::optional<std::string> refusal_of_name(const std::string& path, bool& exists) {
  exists = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::nullopt;  // a folder that cannot be searched: SQLite's open says why
  }
  exists = true;
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
      return "is a symbolic link of another user (the program writes through no link but the operator's own or "
             "root's)";
    }
    if (::stat(path.c_str(), &st) != 0) return "is a symbolic link to nothing";
  }
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_size == 0) return std::nullopt;  // an empty file: given the schema, as a new one
  if (st.st_size < 100) return "is not an SQLite database: damaged, or a file of another kind";

  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;  // unreadable: SQLite's open says why
  std::array<unsigned char, 100> header{};
  const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(header.size())) return "is not an SQLite database: damaged, or a file of another kind";
  if (std::string_view(reinterpret_cast<const char*>(header.data()), sqlite_magic.size()) != sqlite_magic) {
    return "is not an SQLite database: damaged, or a file of another kind";
  }
  const auto big_endian = [&](std::size_t at) {
    return static_cast<std::uint32_t>(header[at]) << 24 | static_cast<std::uint32_t>(header[at + 1]) << 16 |
           static_cast<std::uint32_t>(header[at + 2]) << 8 | static_cast<std::uint32_t>(header[at + 3]);
  };
  const std::uint32_t id = big_endian(68);
  if (id != 0 && id != static_cast<std::uint32_t>(application_id)) {
    return "is an SQLite database of another program";
  }
  if (id != 0 && big_endian(60) > static_cast<std::uint32_t>(schema_version)) {
    return "was written by a newer version of the program (history schema " + std::to_string(big_endian(60)) +
           "; this program knows " + std::to_string(schema_version) + ")";
  }
  return std::nullopt;
}

/// The journal files beside the database must be the program's to write, as the database is.
std::optional<std::string> refusal_of_side_files(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    struct stat st {};
    const std::string side = path + suffix;
    if (::lstat(side.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0) {
      return "has a journal " + side + " that is a symbolic link of another user";
    }
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) return "has a journal " + side + " that is not a regular file";
  }
  return std::nullopt;
}

/// The columns of a list "a, b, c" each with the prefix: "t.a, t.b, t.c".
std::string prefixed(std::string_view columns, std::string_view prefix) {
  std::string out;
  for (std::size_t at = 0; at < columns.size();) {
    const auto end = std::min(columns.find(", ", at), columns.size());
    if (!out.empty()) out += ", ";
    out += std::string(prefix) + std::string(columns.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

/// "INSERT INTO table (columns) VALUES (?, ...), ..." of rows rows of count parameters each.
std::string insert_of(std::string_view table, std::string_view columns, int count, int rows) {
  std::string row = "(?";
  for (int at = 1; at < count; ++at) row += ", ?";
  row += ')';
  std::string sql = "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES " + row;
  for (int at = 1; at < rows; ++at) sql += ", " + row;
  return sql;
}

/// The rows of a batch are inserted this many to a statement: the statement's own work (its
/// start and end, its table opened) is done once for all of them.
constexpr int rows_together = 16;
constexpr int tenant_parameters = 30;
constexpr const char* image_columns = "run, building, account, before, after";
constexpr int image_parameters = 5;

std::string wider_columns(const OfferedAmounts& offered) {
  std::string wider;
  for (const Offered item : all_offered()) {
    if (!offered[static_cast<std::size_t>(item)].wider) continue;
    if (!wider.empty()) wider += ' ';
    wider += column_name(item);
  }
  return wider;
}

std::optional<RunOutcome> run_outcome_of(const std::string& name) {
  for (const RunOutcome outcome : {RunOutcome::completed, RunOutcome::ended, RunOutcome::end_of_input}) {
    if (run_outcome_name(outcome) == name) return outcome;
  }
  return std::nullopt;
}

}  // namespace

struct Database::Statements {
  Statement insert_run;
  Statement insert_answer;
  Statement insert_tenant;
  Statement insert_tenants;  ///< rows_together tenants
  Statement set_pdf_file;
  Statement insert_skipped;
  Statement insert_image;
  Statement insert_images;  ///< rows_together images
  Statement end_run;
  Statement insert_undone;

  Statements(sqlite3* db, const std::string& path)
      : insert_run(db, path,
                   std::string("INSERT INTO runs (kind, undoes, mode, mode_name, started, user, host, "
                               "data_prefix, printer, updates, first_building, thru_building, start_account, "
                               "expire_date, exp_code, check_run) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                               "?10, ?11, ?12, ?13, ?14, ?15, ?16)")),
        insert_answer(db, path, "INSERT INTO answers (run, seq, answer) VALUES (?1, ?2, ?3)"),
        insert_tenant(db, path, insert_of("tenants", tenant_columns, tenant_parameters, 1)),
        insert_tenants(db, path, insert_of("tenants", tenant_columns, tenant_parameters, rows_together)),
        set_pdf_file(db, path, "UPDATE tenants SET pdf_file = ?3 WHERE run = ?1 AND seq = ?2"),
        insert_skipped(db, path, "INSERT INTO skipped_buildings (run, building, reason) VALUES (?1, ?2, ?3)"),
        insert_image(db, path, insert_of("rewrites", image_columns, image_parameters, 1)),
        insert_images(db, path, insert_of("rewrites", image_columns, image_parameters, rows_together)),
        end_run(db, path,
                "UPDATE runs SET ended = ?2, outcome = ?3, tenants_printed = ?4, pages = ?5, records_rewritten = ?6 "
                "WHERE run = ?1"),
        insert_undone(db, path, "INSERT INTO undone (undo, building, account, result) VALUES (?1, ?2, ?3, ?4)") {}
};

std::string default_path(std::string_view data_prefix) { return std::string(data_prefix) + std::string(file_name); }

std::string_view undo_result_name(UndoResult result) {
  switch (result) {
    case UndoResult::restored: return "restored";
    case UndoResult::already: return "already";
    case UndoResult::changed: return "changed";
    case UndoResult::missing: return "missing";
  }
  return "";
}

std::optional<std::string> refusal(const std::string& path) {
  bool exists = false;
  if (auto reason = refusal_of_name(path, exists)) return path + " " + *reason;
  if (!exists) return std::nullopt;
  try {
    Database::open(path, Access::read_only, Journal::rollback);
  } catch (const Refused& refused) {
    return std::string(refused.what());
  } catch (const OperationError&) {
    // Locked or unreadable now: a run says so at its error line.
  }
  return std::nullopt;
}

Database::Database(Key, sqlite3* db, std::string path, Journal journal, int busy_timeout)
    : db_(db), path_(std::move(path)), journal_(journal), busy_timeout_(busy_timeout) {}

Database::~Database() {
  statements_.reset();
  sqlite3_close_v2(db_);
}

void Database::fail(int rc, std::string_view what) const {
  throw_failure(rc, sqlite3_system_errno(db_), path_,
                "history " + path_ + ": " + std::string(what) + ": " + sqlite3_errmsg(db_));
}

std::unique_ptr<Database> Database::open(const std::string& path, Access access) {
  return open(path, access, journal_for(path));
}

std::unique_ptr<Database> Database::open(const std::string& path, Access access, Journal journal, int busy_timeout) {
  // SQLite counts its memory under a mutex of its own unless told not to, before its first use.
  static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  static_cast<void>(configured);
  bool exists = false;
  if (auto reason = refusal_of_name(path, exists)) throw Refused(path + " " + *reason);
  if (!exists && access == Access::read_only) {
    throw OperationError(ErrorCode::file_not_found, "history " + path + ": no such file (no run has been recorded)");
  }
  if (auto reason = refusal_of_side_files(path)) throw Refused(path + " " + *reason);
  if (!exists) {
    // The new file is made here, never through a link that appears at its name, so that
    // SQLite opens a file of the program's own; a folder the operator may not write says so.
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int err = errno;
      if (err == EEXIST) return open(path, access, journal, busy_timeout);  // made meanwhile: checked again
      const std::string what = "history " + path + ": create: " + std::strerror(err);
      if (refused_by_permission(err)) throw NotWritable(what);
      if (err == ENOENT || err == ENOTDIR) throw OperationError(ErrorCode::file_not_found, what);
      throw OperationError(ErrorCode::device_io, what);
    }
    ::close(fd);
  }

  // A report opens the file for writing too where it may, so that SQLite can finish what a
  // program killed in the middle of a transaction left (roll back its journal); it writes
  // nothing of its own (query_only).
  const int flags =
      (access == Access::read_write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE) |
      SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK && access == Access::read_only) {
    sqlite3_close_v2(db);
    db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (rc != SQLITE_OK) {
    const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw_failure(rc, err, path, "history " + path + ": open: " + message);
  }
  auto database = std::make_unique<Database>(Key(), db, path, journal, busy_timeout);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout);
  // The write-ahead log is moved into the database by the commits that fill it (on the run's
  // second thread), not when the program ends.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (access == Access::read_write && sqlite3_db_readonly(db, "main") == 1) {
    throw NotWritable("history " + path + ": the file cannot be written");
  }
  if (access == Access::read_only) sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
  database->prepare_schema(access);
  if (access == Access::read_write) database->statements_ = std::make_unique<Statements>(db, path);
  return database;
}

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
  const auto takes_every_pass_reason = [&] {
    Statement statement(db_, path_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'tenants'");
    const bool takes = statement.step() && statement.text(0).find(newest_pass_reason) != std::string::npos;
    statement.reset();
    return takes;
  };
  if (ours()) {
    if (!takes_every_pass_reason()) {
      transaction("let the tenants' table take every reason for a pass", [&] {
        if (takes_every_pass_reason()) return;
        const std::string rebuild = "ALTER TABLE tenants RENAME TO tenants_before; " + create_statement("tenants") +
                                    " INSERT INTO tenants (" + tenant_columns + ") SELECT " + tenant_columns +
                                    " FROM tenants_before; DROP TABLE tenants_before;";
        if (const int rc = sqlite3_exec(db_, rebuild.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
          fail(rc, "let the tenants' table take every reason for a pass");
        }
      });
    }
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

template <class Body>
void Database::transaction(const char* what, Body&& body) {
  if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, what);
  try {
    body();
    if (const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, what);
  } catch (...) {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::int64_t Database::begin_run(const RunStart& start) {
  std::int64_t run = 0;
  transaction("record the start of a run", [&] {
    Statement& insert = statements_->insert_run;
    insert.bind(1, std::string_view("letters"))
        .bind(2, std::optional<std::int64_t>())
        .bind(3, start.mode)
        .bind(4, std::string_view(start.mode_name))
        .bind(5, std::string_view(start.started))
        .bind(6, std::string_view(start.session.user))
        .bind(7, std::string_view(start.session.host))
        .bind(8, std::string_view(start.session.data_prefix))
        .bind(9, std::string_view(start.session.printer))
        .bind(10, start.updates ? 1 : 0)
        .bind(11, static_cast<int>(start.first_building))
        .bind(12, static_cast<int>(start.thru_building))
        .bind(13, static_cast<int>(start.start_account))
        .bind(14, std::string_view(start.expire_date))
        .bind(15, static_cast<int>(start.exp_code))
        .bind(16, start.check ? 1 : 0)
        .run();
    run = sqlite3_last_insert_rowid(db_);
    int seq = 0;
    for (const std::string& answer : start.answers) {
      statements_->insert_answer.bind(1, run).bind(2, ++seq).bind(3, std::string_view(answer)).run();
    }
  });
  return run;
}

namespace {

/// wider keeps the text of the wider amounts' column names until the statement is run.
void bind_tenant(Statement& insert, int first, std::int64_t run, const TenantHandled& tenant, std::string& wider) {
  insert.bind(first, run)
      .bind(first + 1, tenant.seq)
      .bind(first + 2, static_cast<int>(tenant.building))
      .bind(first + 3, static_cast<int>(tenant.account))
      .bind(first + 4, std::string_view(tenant.apt_no))
      .bind(first + 5, std::string_view(tenant.tenant_name))
      .bind(first + 6, std::string_view(tenant.status_code))
      .bind(first + 7, std::string_view(tenant.action_code))
      .bind(first + 8, lease_name(tenant.lease))
      .bind(first + 9, static_cast<int>(tenant.apt_lease_exp))
      .bind(first + 10, static_cast<int>(tenant.park_lease_exp))
      .bind(first + 11, tenant.current_rent)
      .bind(first + 12, tenant.current_garage_rent)
      .bind(first + 13, tenant.current_security)
      .bind(first + 14, tenant.park_rent1)
      .bind(first + 15, tenant.park_rent2)
      .bind(first + 16, tenant.current_recurring);
  int at = first + 17;
  for (const Offered item : all_offered()) insert.bind(at++, tenant.offered[static_cast<std::size_t>(item)].amount);
  wider = wider_columns(tenant.offered);
  insert.bind(first + 25, std::string_view(tenant.recurring_name))
      .bind(first + 26, std::string_view(wider))
      .bind(first + 27, outcome_name(tenant.outcome))
      .bind(first + 28, passed_by_name(tenant.passed_by))
      .bind(first + 29, std::string_view(tenant.pdf_file));
}

void bind_images(Statement& insert, int first, std::int64_t run, const RecordImages& images) {
  insert.bind(first, run)
      .bind(first + 1, static_cast<int>(images.building))
      .bind(first + 2, static_cast<int>(images.account))
      .bind(first + 3, std::span<const std::uint8_t>(images.before))
      .bind(first + 4, std::span<const std::uint8_t>(images.after));
}

/// Inserts rows, rows_together at a time through many and the rest one by one through one;
/// bind(statement, first parameter, row, its place among the rows of one statement) binds a
/// row's parameters.
template <class Row, class Bind>
void insert_rows(Statement& one, Statement& many, int parameters, std::span<const Row> rows, Bind&& bind) {
  constexpr auto together = static_cast<std::size_t>(rows_together);
  while (rows.size() >= together) {
    for (std::size_t at = 0; at < together; ++at) bind(many, 1 + static_cast<int>(at) * parameters, rows[at], at);
    many.run();
    rows = rows.subspan(together);
  }
  for (const Row& row : rows) {
    bind(one, 1, row, 0);
    one.run();
  }
}

}  // namespace

void Database::commit(std::int64_t run, const Batch& batch) {
  const bool write_ahead = !batch.images.empty();
  // Images go to the disk before the records they describe are written: the commit waits
  // for the disk (in WAL mode the others need not, the rows of a building being expendable).
  if (write_ahead && journal_ == Journal::wal)
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  try {
    transaction(write_ahead ? "record the images of records to be rewritten" : "record the tenants handled", [&] {
      std::array<std::string, rows_together> wider;
      insert_rows(statements_->insert_tenant, statements_->insert_tenants, tenant_parameters,
                  std::span<const TenantHandled>(batch.tenants),
                  [&](Statement& insert, int first, const TenantHandled& tenant, std::size_t at) {
                    bind_tenant(insert, first, run, tenant, wider[at]);
                  });
      for (const TenantPdf& pdf : batch.pdfs) {
        statements_->set_pdf_file.bind(1, run).bind(2, pdf.seq).bind(3, std::string_view(pdf.file)).run();
      }
      for (const SkippedBuilding& skipped : batch.skipped) {
        statements_->insert_skipped.bind(1, run)
            .bind(2, static_cast<int>(skipped.building))
            .bind(3, skip_reason_name(skipped.reason))
            .run();
      }
      insert_rows(statements_->insert_image, statements_->insert_images, image_parameters,
                  std::span<const RecordImages>(batch.images),
                  [&](Statement& insert, int first, const RecordImages& images, std::size_t) {
                    bind_images(insert, first, run, images);
                  });
    });
  } catch (...) {
    if (write_ahead && journal_ == Journal::wal) {
      sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    throw;
  }
  if (write_ahead && journal_ == Journal::wal)
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

void Database::upkeep() noexcept {
  if (journal_ != Journal::wal) return;
  struct stat st {};
  const std::string log = path_ + "-wal";
  if (::stat(log.c_str(), &st) != 0 || st.st_size < checkpoint_log_size) return;
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

namespace {

/// Binds a run's end to the statement that records it, and runs it.
void record_end(Statement& end_run, std::int64_t run, const RunEnd& end) {
  end_run.bind(1, run)
      .bind(2, std::string_view(end.ended))
      .bind(3, run_outcome_name(end.outcome))
      .bind(4, end.counts.tenants_printed)
      .bind(5, static_cast<std::int64_t>(end.counts.pages))
      .bind(6, end.counts.records_rewritten)
      .run();
}

}  // namespace

void Database::end_run(std::int64_t run, const RunEnd& end) {
  transaction("record the end of a run", [&] { record_end(statements_->end_run, run, end); });
}

namespace {

RunRecord run_of(const Statement& row) {
  RunRecord record;
  record.run = row.integer(0);
  record.undo = row.text(1) == "undo";
  record.undoes = row.maybe_integer(2);
  RunStart& start = record.start;
  start.mode = static_cast<int>(row.integer(3));
  start.mode_name = row.text(4);
  start.started = row.text(5);
  start.session.user = row.text(8);
  start.session.host = row.text(9);
  start.session.data_prefix = row.text(10);
  start.session.printer = row.text(11);
  start.updates = row.integer(12) != 0;
  start.first_building = static_cast<std::int16_t>(row.integer(13));
  start.thru_building = static_cast<std::int16_t>(row.integer(14));
  start.start_account = static_cast<std::int16_t>(row.integer(15));
  start.expire_date = row.text(16);
  start.exp_code = static_cast<std::int16_t>(row.integer(17));
  start.check = row.integer(21) != 0;
  if (!row.null(6)) {
    RunEnd end;
    end.ended = row.text(6);
    end.outcome = run_outcome_of(row.text(7)).value_or(RunOutcome::completed);
    end.counts.tenants_printed = static_cast<int>(row.integer(18));
    end.counts.pages = static_cast<std::size_t>(row.integer(19));
    end.counts.records_rewritten = static_cast<int>(row.integer(20));
    record.end = end;
  }
  return record;
}

TenantHandled tenant_of(const Statement& row, int first) {
  TenantHandled tenant;
  int at = first;
  tenant.seq = static_cast<int>(row.integer(at++));
  tenant.building = static_cast<std::int16_t>(row.integer(at++));
  tenant.account = static_cast<std::int16_t>(row.integer(at++));
  tenant.apt_no = row.text(at++);
  tenant.tenant_name = row.text(at++);
  tenant.status_code = row.text(at++);
  tenant.action_code = row.text(at++);
  tenant.lease = row.text(at++) == "garage" ? Lease::garage : Lease::apartment;
  tenant.apt_lease_exp = static_cast<std::int16_t>(row.integer(at++));
  tenant.park_lease_exp = static_cast<std::int16_t>(row.integer(at++));
  tenant.current_rent = row.maybe_real(at++);
  tenant.current_garage_rent = row.maybe_real(at++);
  tenant.current_security = row.maybe_real(at++);
  tenant.park_rent1 = row.maybe_real(at++);
  tenant.park_rent2 = row.maybe_real(at++);
  tenant.current_recurring = row.maybe_real(at++);
  for (const Offered item : all_offered()) tenant.offered[static_cast<std::size_t>(item)].amount = row.maybe_real(at++);
  tenant.recurring_name = row.text(at++);
  const std::string wider = " " + row.text(at++) + " ";
  for (const Offered item : all_offered()) {
    tenant.offered[static_cast<std::size_t>(item)].wider =
        wider.find(" " + std::string(column_name(item)) + " ") != std::string::npos;
  }
  const std::string outcome = row.text(at++);
  tenant.outcome = outcome == "passed"      ? Outcome::passed
                   : outcome == "rewritten" ? Outcome::rewritten
                                            : Outcome::printed;
  const std::string passed_by = row.text(at++);
  tenant.passed_by = passed_by == "action_letter"      ? PassedBy::action_letter
                     : passed_by == "typed_99"         ? PassedBy::typed_99
                     : passed_by == "nothing_to_offer" ? PassedBy::nothing_to_offer
                                                       : PassedBy::none;
  tenant.pdf_file = row.text(at++);
  return tenant;
}

}  // namespace

void Database::read_together(const std::function<void()>& body) const {
  if (const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, "read");
  try {
    body();
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

std::string Database::run_select() const {
  return std::string(run_columns) + ", " + (check_column_ ? check_column : "0");
}

std::vector<RunRecord> Database::runs() const {
  std::vector<RunRecord> runs;
  if (empty_) return runs;
  Statement select(db_, path_, "SELECT " + run_select() + " FROM runs ORDER BY run DESC");
  while (select.step()) runs.push_back(run_of(select));
  return runs;
}

std::optional<RunRecord> Database::run(std::int64_t run) const {
  if (empty_) return std::nullopt;
  Statement select(db_, path_, "SELECT " + run_select() + " FROM runs WHERE run = ?1");
  select.bind(1, run);
  if (!select.step()) return std::nullopt;
  RunRecord record = run_of(select);
  select.reset();
  return record;
}

std::vector<std::string> Database::answers(std::int64_t run) const {
  std::vector<std::string> answers;
  if (empty_) return answers;
  Statement select(db_, path_, "SELECT answer FROM answers WHERE run = ?1 ORDER BY seq");
  select.bind(1, run);
  while (select.step()) answers.push_back(select.text(0));
  return answers;
}

std::vector<SkippedBuilding> Database::skipped(std::int64_t run) const {
  std::vector<SkippedBuilding> skipped;
  if (empty_) return skipped;
  Statement select(db_, path_, "SELECT building, reason FROM skipped_buildings WHERE run = ?1 ORDER BY building");
  select.bind(1, run);
  while (select.step()) {
    const std::string reason = select.text(1);
    skipped.push_back({static_cast<std::int16_t>(select.integer(0)), reason == "empty"     ? SkipReason::empty
                                                                     : reason == "foreign" ? SkipReason::foreign
                                                                                           : SkipReason::missing});
  }
  return skipped;
}

std::vector<TenantRecord> Database::tenants(const TenantFilter& filter) const {
  std::vector<TenantRecord> tenants;
  if (empty_) return tenants;
  const std::string_view columns = tenant_columns;
  std::string sql =
      "SELECT t.run, r.mode, r.started, r.exp_code, " + prefixed(columns.substr(columns.find("seq")), "t.");
  sql += " FROM tenants t JOIN runs r ON r.run = t.run WHERE 1";
  if (filter.run) sql += " AND t.run = ?1";
  if (filter.building) sql += " AND t.building = ?2";
  if (filter.account) sql += " AND t.account = ?3";
  if (filter.offers_only) sql += " AND t.outcome != 'passed'";
  if (filter.offers_only && check_column_) sql += std::string(" AND r.") + check_column + " = 0";
  sql += " ORDER BY t.run, t.seq";
  Statement select(db_, path_, sql);
  if (filter.run) select.bind(1, *filter.run);
  if (filter.building) select.bind(2, static_cast<int>(*filter.building));
  if (filter.account) select.bind(3, static_cast<int>(*filter.account));
  while (select.step()) {
    TenantRecord record;
    record.run = select.integer(0);
    record.mode = static_cast<int>(select.integer(1));
    record.started = select.text(2);
    record.exp_code = static_cast<std::int16_t>(select.integer(3));
    record.tenant = tenant_of(select, 4);
    tenants.push_back(std::move(record));
  }
  return tenants;
}

std::vector<RecordImages> Database::rewrites(std::int64_t run) const {
  std::vector<RecordImages> images;
  if (empty_) return images;
  Statement select(db_, path_,
                   "SELECT building, account, before, after FROM rewrites WHERE run = ?1 "
                   "ORDER BY building, account, rowid");
  select.bind(1, run);
  while (select.step()) {
    RecordImages image{static_cast<std::int16_t>(select.integer(0)), static_cast<std::int16_t>(select.integer(1)),
                       select.image(2), select.image(3)};
    // A record written twice in one run: what it held before the first, what the last put there.
    if (!images.empty() && images.back().building == image.building && images.back().account == image.account) {
      images.back().after = image.after;
    } else {
      images.push_back(std::move(image));
    }
  }
  return images;
}

std::int64_t Database::begin_undo(std::int64_t undone, const RunStart& start, const std::vector<RecordImages>& writes) {
  std::int64_t undo = 0;
  transaction("record the start of an undo", [&] {
    Statement& insert = statements_->insert_run;
    insert.bind(1, std::string_view("undo"))
        .bind(2, std::optional<std::int64_t>(undone))
        .bind(3, 0)
        .bind(4, std::string_view("UNDO"))
        .bind(5, std::string_view(start.started))
        .bind(6, std::string_view(start.session.user))
        .bind(7, std::string_view(start.session.host))
        .bind(8, std::string_view(start.session.data_prefix))
        .bind(9, std::string_view(start.session.printer))
        .bind(10, 1)
        .bind(11, static_cast<int>(start.first_building))
        .bind(12, static_cast<int>(start.thru_building))
        .bind(13, 0)
        .bind(14, std::string_view(start.expire_date))
        .bind(15, static_cast<int>(start.exp_code))
        .bind(16, 0)
        .run();
    undo = sqlite3_last_insert_rowid(db_);
    for (const RecordImages& images : writes) {
      statements_->insert_image.bind(1, undo)
          .bind(2, static_cast<int>(images.building))
          .bind(3, static_cast<int>(images.account))
          .bind(4, std::span<const std::uint8_t>(images.before))
          .bind(5, std::span<const std::uint8_t>(images.after))
          .run();
    }
  });
  return undo;
}

void Database::end_undo(std::int64_t undo, const RunEnd& end, const std::vector<UndoneRecord>& results) {
  transaction("record the end of an undo", [&] {
    for (const UndoneRecord& result : results) {
      statements_->insert_undone.bind(1, undo)
          .bind(2, static_cast<int>(result.building))
          .bind(3, static_cast<int>(result.account))
          .bind(4, undo_result_name(result.result))
          .run();
    }
    record_end(statements_->end_run, undo, end);
  });
}

std::vector<RunRecord> Database::undos_of(std::int64_t run) const {
  std::vector<RunRecord> undos;
  if (empty_) return undos;
  Statement select(db_, path_,
                   "SELECT " + run_select() + " FROM runs WHERE kind = 'undo' AND undoes = ?1 ORDER BY run");
  select.bind(1, run);
  while (select.step()) undos.push_back(run_of(select));
  return undos;
}

std::vector<UndoneRecord> Database::undone(std::int64_t undo) const {
  std::vector<UndoneRecord> results;
  if (empty_) return results;
  Statement select(db_, path_,
                   "SELECT building, account, result FROM undone WHERE undo = ?1 ORDER BY building, account");
  select.bind(1, undo);
  while (select.step()) {
    const std::string result = select.text(2);
    results.push_back({static_cast<std::int16_t>(select.integer(0)), static_cast<std::int16_t>(select.integer(1)),
                       result == "already"   ? UndoResult::already
                       : result == "changed" ? UndoResult::changed
                       : result == "missing" ? UndoResult::missing
                                             : UndoResult::restored});
  }
  return results;
}

}  // namespace renewals::history
