// Private to the history: what the file system tells of the history's files before SQLite
// opens them.
#pragma once

#include <optional>
#include <string>

namespace renewals::history::detail {

/// What lstat and the first bytes tell of the file at path before SQLite opens it: nothing
/// when it may be opened (or does not exist), else why it is refused.
std::optional<std::string> refusal_of_name(const std::string& path, bool& exists);

}  // namespace renewals::history::detail
