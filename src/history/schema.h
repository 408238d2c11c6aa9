// Private to the history: the schema this program writes and the column lists its statements
// name.
#pragma once

#include <set>
#include <string>

namespace renewals::history::detail {

extern const char* const schema;

/// The tables a history of this program holds.
extern const std::set<std::string> schema_tables;

/// The columns of a tenants row, in the order they are written and read.
extern const char* const tenant_columns;
/// The columns of a runs row as run records are read from them, less the check column.
extern const char* const run_columns;
/// The column of the runs table that says a run was a check run. A history written before it
/// was added is given it at its first open for writing; until then it reads as 0.
extern const char* const check_column;

}  // namespace renewals::history::detail
