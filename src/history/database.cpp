// The history in SQLite: opening the file, its transactions and the fold of its log. The
// schema is in schema.cpp, the checks of its files in file_checks.cpp, the statement wrapper
// and the mapping of failures in statement.h, the writes in writes.cpp and the reads in
// reads.cpp.
#include "history/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "history/file_checks.h"
#include "history/statement.h"
#include "history/statements.h"
#include "history/trust.h"
#include "history/trusted_open.h"

namespace renewals::history {

using namespace detail;

// The two parts are joined with nothing between them: a prefix that names a folder must bring its
// own slash.
std::string default_path(std::string_view data_prefix) { return std::string(data_prefix) + std::string(file_name); }

// The words are those the CHECK of undone.result accepts. A value outside the enum gives the empty
// string, which that CHECK turns down.
std::string_view undo_result_name(UndoResult result) {
  switch (result) {
    case UndoResult::restored: return "restored";
    case UndoResult::already: return "already";
    case UndoResult::changed: return "changed";
    case UndoResult::missing: return "missing";
  }
  return "";
}

// Takes over the connection: from here on the destructor closes it.
Database::Database(Key, sqlite3* db, std::string path, Journal journal, int busy_timeout)
    : db_(db), path_(std::move(path)), journal_(journal), busy_timeout_(busy_timeout) {}

Database::~Database() {
  fold();
  statements_.reset();
  sqlite3_close_v2(db_);
  trusted_.reset();  // the files are checked until the last of them is closed
}

// Reads the connection's latest error, so it must be called straight after the failed call, with
// no other SQLite call between.
void Database::fail(int rc, std::string_view what) const {
  throw_failure(rc, sqlite3_system_errno(db_), path_,
                "history " + path_ + ": " + std::string(what) + ": " + sqlite3_errmsg(db_));
}

std::unique_ptr<Database> Database::open(const std::string& path, Access access) {
  return open(path, access, journal_for(path));
}

std::unique_ptr<Database> Database::open(const std::string& path, Access access, const std::string& office) {
  return open(path, access, journal_for(path), busy_timeout_ms, office);
}

namespace {

/// The full path SQLite opens the database by: no link in it (a link of the operator's own at
/// the history's name is followed here, once it is checked), nothing "." or "..".
std::string full_path(const std::string& path, bool exists) {
  const auto resolved = [](const std::string& name) -> std::optional<std::string> {
    char* full = ::realpath(name.c_str(), nullptr);
    if (full == nullptr) return std::nullopt;
    std::string out(full);
    std::free(full);
    return out;
  };
  if (exists) {
    if (auto full = resolved(path)) return *full;
    return path;
  }
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto full = resolved(folder);
  if (!full) return path;
  return *full == "/" ? "/" + name : *full + "/" + name;
}

}  // namespace

std::unique_ptr<Database> Database::open(const std::string& path, Access access, Journal journal, int busy_timeout,
                                         const std::optional<std::string>& office) {
  auto database = open_or_none(path, access, journal, busy_timeout, office);
  if (!database) {
    throw OperationError(ErrorCode::file_not_found, "history " + path + ": no such file (no run has been recorded)");
  }
  return database;
}

std::unique_ptr<Database> Database::open_if_present(const std::string& path, const std::string& office) {
  return open_or_none(path, Access::read_only, journal_for(path), busy_timeout_ms, office);
}

std::unique_ptr<Database> Database::open_or_none(const std::string& path, Access access, Journal journal,
                                                 int busy_timeout, const std::optional<std::string>& office) {
  // SQLite counts its memory under a mutex of its own unless told not to, before its first use.
  static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  static_cast<void>(configured);
  install_trusted_open();
  take_refusal();
  bool exists = false;
  if (auto reason = refusal_of_name(path, exists)) throw Refused(path + " " + *reason);
  if (!exists && access == Access::read_only) return nullptr;
  // From here on every file SQLite opens for this database is checked as it is opened.
  const std::string full = full_path(path, exists);
  auto trusted = std::make_unique<TrustedFiles>(full, reference_of(office ? *office : office_of_history(path)));
  if (!exists) {
    // The new file is made here, so that a folder the operator may not write says so.
    const int fd = open_trusted(full.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
      const int err = errno;
      if (auto refusal = take_refusal()) throw Untrusted(*refusal);
      const std::string what = "history " + path + ": create: " + std::strerror(err);
      if (refused_by_permission(err)) throw NotWritable(what);
      if (err == ENOENT || err == ENOTDIR) throw OperationError(ErrorCode::file_not_found, what);
      throw OperationError(ErrorCode::device_io, what);
    }
    ::close(fd);
  }

  // A report opens the file for reading only: it changes nothing, not even what a program
  // killed in the middle of a transaction left in its journal (the next run finishes that).
  const int flags = (access == Access::read_write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(full.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw_failure(rc, err, path, "history " + path + ": open: " + message);
  }
  auto database = std::make_unique<Database>(Key(), db, path, journal, busy_timeout);
  database->trusted_ = std::move(trusted);
  if (const char* opened = sqlite3_db_filename(db, "main"); opened == nullptr || full != opened) {
    throw Refused(path + " cannot be checked where SQLite opens it (" + (opened != nullptr ? opened : "") + ")");
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busy_timeout);
  // The write-ahead log is moved into the database by the commits that fill it (on the run's
  // second thread), not when the program ends.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (access == Access::read_write && sqlite3_db_readonly(db, "main") == 1) {
    throw NotWritable("history " + path + ": the file cannot be written");
  }
  if (access == Access::read_only) sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
  // SQLite's passing tables and indexes (a commit of many rows makes some) are kept in memory,
  // not written to a file of the system's temporary folder and removed again.
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  database->prepare_schema(access);
  return database;
}

Database::PreparedStatements::PreparedStatements(const Database& database) : database_(database) {}

Database::PreparedStatements::~PreparedStatements() = default;

Database::Statements* Database::PreparedStatements::operator->() {
  if (!statements_) statements_ = std::make_unique<Statements>(database_.db_, database_.path_);
  return statements_.get();
}

void Database::PreparedStatements::reset() { statements_.reset(); }

void Database::transaction(const char* what, const std::function<void()>& body) {
  if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, what);
  try {
    body();
    if (const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, what);
    unfolded_ = true;
  } catch (...) {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Database::fold() noexcept {
  if (journal_ != Journal::wal || !unfolded_) return;
  if (fold_log(db_, busy_timeout_) == Fold::done) unfolded_ = false;
}

// Makes the reads inside body see the history as of one moment, even while another program commits
// between them. The body may not start a transaction of its own, as SQLite refuses a BEGIN inside
// another.
void Database::read_together(const std::function<void()>& body) const {
  if (const int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(rc, "read");
  try {
    body();
  } catch (...) {
    // Frees the read lock when body throws; otherwise the connection would stay in the transaction
    // and its next BEGIN would fail.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace renewals::history
