/*
 * Turns a failed SQLite call into one of the history's exceptions, and builds column and
 * placeholder lists for SQL text. Statement sends its failed prepares, binds and steps here with
 * the errno and message already read, since its reset after a failed step could change both.
 */
#include "history/statement.h"

#include <cerrno>

#include "history/trusted_open.h"

namespace renewals::history::detail {

bool refused_by_permission(int err) { return err == EACCES || err == EPERM || err == EROFS; }

[[noreturn]] void throw_failure(int rc, int err, const std::string& path, const std::string& what) {
  // A file refused at its open fails SQLite's call: the refusal is the failure.
  if (auto refusal = take_refusal()) throw Untrusted(*refusal);
  // Tested on the whole extended code: masked to its low byte it would be plain SQLITE_READONLY
  // and end as NotWritable.
  if (rc == SQLITE_READONLY_ROLLBACK) {
    throw OperationError(ErrorCode::device_io, path +
                                                   "-journal holds a change that a program did not finish: a "
                                                   "report does not undo it (the next run or undo does)");
  }
  // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR. Only the
  // open and I/O cases consult err.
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

std::string prefixed(std::string_view columns, std::string_view prefix) {
  std::string out;
  for (std::size_t at = 0; at < columns.size();) {
    // The last name has no separator after it, so min turns npos into the length. For "a, b", at
    // goes 0, 3, 6, and 6 ends the loop.
    const auto end = std::min(columns.find(", ", at), columns.size());
    if (!out.empty()) out += ", ";
    out += std::string(prefix) + std::string(columns.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Parameters number from 1 across the rows: with count 3, the second row's first is 4. A count or
// rows below 1 still gives one.
std::string insert_of(std::string_view table, std::string_view columns, int count, int rows) {
  std::string row = "(?";
  for (int at = 1; at < count; ++at) row += ", ?";
  row += ')';
  std::string sql = "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES " + row;
  for (int at = 1; at < rows; ++at) sql += ", " + row;
  return sql;
}

}  // namespace renewals::history::detail
