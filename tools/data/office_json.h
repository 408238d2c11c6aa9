// The data tool's JSON form of the office's files (their reading and writing: office_files.h).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/field.h"
#include "invalid_input.h"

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
/// Throws InvalidInput (invalid_input.h) unless text is an even number of hex digits.
std::vector<std::uint8_t> from_hex(std::string_view text);

/// One file as JSON (see the tool's help for the format).
Json file_to_json(const FileImage& file);
/// The reverse; throws InvalidInput naming the file, record and field at fault.
FileImage file_from_json(const Json& json);

Json office_to_json(const std::vector<FileImage>& files);
/// Checks a whole dump without making any file's bytes (the records of each file are read one
/// at a time, whatever its record_count claims), and finds a name given twice: returns the
/// files' names in order, or throws InvalidInput (or a Json::exception for a value of
/// the wrong kind) naming the file, record and field at fault.
std::vector<std::string> check_office_json(const Json& json);
/// The files of a dump, each made whole; checked first as check_office_json does.
std::vector<FileImage> office_from_json(const Json& json);

}  // namespace renewals::datatool
