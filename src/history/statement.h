// Private to the history: the one mapping of SQLite's failures to the operator's error codes,
// the prepared-statement wrapper every read and write goes through, and the texts of SQL lists.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "history/history.h"
#include "history/records.h"
#include "platform/error.h"

namespace renewals::history::detail {

/// Whether errno err refuses the operator what was asked (rather than failing it).
bool refused_by_permission(int err);

/// The error of a failed SQLite call, as the recovery shows it; what names the operation,
/// path the database.
[[noreturn]] void throw_failure(int rc, int err, const std::string& path, const std::string& what);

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

/// The columns of a list "a, b, c" each with the prefix: "t.a, t.b, t.c".
std::string prefixed(std::string_view columns, std::string_view prefix);

/// "INSERT INTO table (columns) VALUES (?, ...), ..." of rows rows of count parameters each.
std::string insert_of(std::string_view table, std::string_view columns, int count, int rows);

}  // namespace renewals::history::detail
