// The office's files read through the platform's record files and written whole, with every
// file put back when anything fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "office_json.h"
#include "platform/record_file.h"

namespace renewals::datatool {

/// Reads the office's files through the platform's record files (shared reading, so the
/// same locks as the program): the building table, the tenant and second files of buildings
/// 1 to BLDG-COUNT (or of `building` only) that exist, and the letter text files that exist.
/// Throws OperationError (a locked file: permission_denied).
std::vector<FileImage> read_office(platform::FileSystem& files, const std::string& prefix, std::optional<int> building);

/// Writes each file as prefix + name, and loses nothing when anything fails:
///  1. every file is opened and locked exclusively (platform::WholeFileWriter, the program's
///     locks); a file that does not exist yet is prepared under a temporary name beside its
///     own; when any is refused (locked by another program, a link of another user, not a
///     regular file) nothing is written and the refusal is thrown;
///  2. each existing file whose bytes change is copied beside it (PATH.backup-XXXXXX) and the
///     room of every new content is reserved on the disk (a file whose bytes stay is not
///     touched);
///  3. each file is written in place (its owner, its mode and its inode stay), a new one under
///     its temporary name, and flushed;
///  4. the new files take their names (refused when another program has made the file
///     meanwhile), the rewritten ones their new length; then the copies are removed.
/// A failure in steps 2 to 4 puts every file back from its copy and removes the new ones; the
/// OperationError (or other exception) thrown says so after the failure: "; nothing written:
/// every file is as it was", or names a file that could not be put back and the copy that
/// keeps its old content. Signals that end the tool wait for the end of the writing.
void write_files(const std::string& prefix, const std::vector<FileImage>& files);
/// The same for files whose bytes are made just before each is used (content(i) for
/// names[i], asked for twice: to compare and to write), so that a large office is never held
/// whole in memory.
void write_files(const std::string& prefix, const std::vector<std::string>& names,
                 const std::function<std::vector<std::uint8_t>(std::size_t)>& content);

}  // namespace renewals::datatool
