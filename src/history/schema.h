// Private to the history: the schema's released versions, the check of a file's schema
// against them, and the column lists its statements name.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace renewals::history::detail {

/// Version 1's tables as a new file of version 1 had them.
extern const char* const schema_v1;
/// Version 1 as a file made before runs were marked as check runs has it.
std::string schema_v1_before_check_column();
/// The statement that gave such a file its check column.
std::string add_check_column_sql();
/// The statements that bring a file of version 1 (with its check column) to version 2.
extern const char* const version_2;
/// Every statement that brings a file of version 1 to version 2 (version_2, then the tenants
/// table made again with version 2's reasons for a pass).
std::string version_2_statements();

/// The tables every history of this program holds.
extern const std::set<std::string> schema_tables;

/// What the program needs to know of a file's schema to read it.
struct SchemaForm {
  int version = 0;
  bool check_column = true;  ///< runs has the check column
};

/// One object of a released form as sqlite_schema holds it: its type, name and table, and the
/// statement SQLite keeps for it (none for an index SQLite makes itself).
struct ReleasedObject {
  std::string_view type;
  std::string_view name;
  std::string_view table;
  const char* sql = nullptr;
};

/// A released form of the schema: its version, whether runs has the check column, and its
/// objects in the order form_of sorts a file's (by type, name, table, then statement).
struct ReleasedForm {
  int version = 0;
  bool check_column = true;
  std::span<const ReleasedObject> objects;
};

/// Every form a history of a released version may have: version 1 as a new file has it, as a
/// file made before the check column has it, and as that file has it once the column is added;
/// version 2 made new, and migrated from each form of version 1 that is written.
std::span<const ReleasedForm> released_forms();

/// The form of the schema that db holds, whose user_version is version: the objects of its
/// sqlite_schema must be exactly those of a released form of that version (every table,
/// column, constraint and index, nothing else: no trigger, no view). Throws Refused naming
/// path and the first difference ("not a history of this program"; a missing table: damaged).
SchemaForm form_of(sqlite3* db, const std::string& path, std::int64_t version);

/// The columns of a tenants row, in the order they are written and read.
extern const char* const tenant_columns;
/// The columns of a runs row as run records are read from them, less the check column and
/// the columns of version 2.
extern const char* const run_columns;
/// The column of the runs table that says a run was a check run. A history written before it
/// was added is given it at its first open for writing; until then it reads as 0.
extern const char* const check_column;
/// The columns of an offer_answers row, in the order they are read.
extern const char* const answer_columns;

}  // namespace renewals::history::detail
