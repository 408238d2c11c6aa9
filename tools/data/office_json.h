// The data tool's JSON form of the office's files, and their reading and writing.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/field.h"
#include "platform/record_file.h"

namespace renewals::datatool {

using Json = nlohmann::ordered_json;

/// One file of the office: its name after the data path prefix and its whole content.
struct FileImage {
  std::string name;
  std::vector<std::uint8_t> bytes;
  bool operator==(const FileImage&) const = default;
};

enum class FileKind { building_table, tenant_file, second_file, letter_text };

/// The kind of a file by its name after the prefix ("A-APT.TAB", "A-APT.7", "B-APT.7",
/// "B-APT.LS2", "B-APT.LSE"); nothing for any other name.
std::optional<FileKind> kind_of(std::string_view name);
std::size_t record_length_of(FileKind kind);
/// The fields of record recno of such a file; empty for a record dumped as hex.
std::span<const data::FieldInfo> layout_of(FileKind kind, int recno);

std::string to_hex(std::span<const std::uint8_t> bytes);
/// Throws std::invalid_argument unless text is an even number of hex digits.
std::vector<std::uint8_t> from_hex(std::string_view text);

/// One file as JSON (see the tool's help for the format).
Json file_to_json(const FileImage& file);
/// The reverse; throws std::invalid_argument naming the file, record and field at fault.
FileImage file_from_json(const Json& json);

Json office_to_json(const std::vector<FileImage>& files);
/// Checks a whole dump without making any file's bytes (the records of each file are read one
/// at a time, whatever its record_count claims), and finds a name given twice: returns the
/// files' names in order, or throws std::invalid_argument (or a Json::exception for a value of
/// the wrong kind) naming the file, record and field at fault.
std::vector<std::string> check_office_json(const Json& json);
/// The files of a dump, each made whole; checked first as check_office_json does.
std::vector<FileImage> office_from_json(const Json& json);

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
