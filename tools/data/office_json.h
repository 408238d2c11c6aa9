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
std::vector<FileImage> office_from_json(const Json& json);

/// Reads the office's files through the platform's record files (shared reading, so the
/// same locks as the program): the building table, the tenant and second files of buildings
/// 1 to BLDG-COUNT (or of `building` only) that exist, and the letter text files that exist.
/// Throws OperationError (a locked file: permission_denied).
std::vector<FileImage> read_office(platform::FileSystem& files, const std::string& prefix, std::optional<int> building);

/// Writes each file as prefix + name, creating it when missing: every file is first opened
/// and locked exclusively (platform::WholeFileWriter, the program's locks); when any is locked
/// by another program nothing is written (files created for the attempt are removed) and
/// OperationError(permission_denied) is thrown. Then each is truncated, written, flushed and
/// closed in turn.
void write_files(const std::string& prefix, const std::vector<FileImage>& files);
/// The same for files whose bytes are made one at a time, just before each is written
/// (content(i) for names[i]), so that a large office is never held whole in memory. A
/// content that throws stops the writing there, as a failed write does.
void write_files(const std::string& prefix, const std::vector<std::string>& names,
                 const std::function<std::vector<std::uint8_t>(std::size_t)>& content);

}  // namespace renewals::datatool
