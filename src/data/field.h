// Fields of fixed-length records: a byte range and an encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace renewals::data {

enum class Encoding { int16, mbf_single, mbf_double, text, raw };

/// One field of a record layout, named as the screens and the office name it (hyphens and
/// capitals). Fields this system does not interpret are raw: carried unchanged.
struct FieldInfo {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  Encoding encoding;
};

struct Int16Field {
  std::size_t offset;
};
struct SingleField {
  std::size_t offset;
};
struct DoubleField {
  std::size_t offset;
};
struct TextField {
  std::size_t offset;
  std::size_t width;
};

/// The field of a layout's table by its name, looked up when the program is compiled: a name
/// the table does not hold, or a field of another encoding, does not compile.
constexpr const FieldInfo& field_named(std::span<const FieldInfo> fields, std::string_view name) {
  for (const FieldInfo& field : fields) {
    if (field.name == name) return field;
  }
  throw "no field of that name in the layout";
}
constexpr const FieldInfo& field_encoded(std::span<const FieldInfo> fields, std::string_view name, Encoding encoding,
                                         std::size_t width) {
  const FieldInfo& field = field_named(fields, name);
  if (field.encoding != encoding || (width != 0 && field.width != width)) throw "the field has another encoding";
  return field;
}
constexpr Int16Field int16_field(std::span<const FieldInfo> fields, std::string_view name) {
  return {field_encoded(fields, name, Encoding::int16, 2).offset};
}
constexpr SingleField single_field(std::span<const FieldInfo> fields, std::string_view name) {
  return {field_encoded(fields, name, Encoding::mbf_single, 4).offset};
}
constexpr DoubleField double_field(std::span<const FieldInfo> fields, std::string_view name) {
  return {field_encoded(fields, name, Encoding::mbf_double, 8).offset};
}
constexpr TextField text_field(std::span<const FieldInfo> fields, std::string_view name) {
  const FieldInfo& field = field_encoded(fields, name, Encoding::text, 0);
  return {field.offset, field.width};
}

/// Whether the table's fields follow each other from offset 0 without gap or overlap and end
/// at the record's length.
constexpr bool covers_record(std::span<const FieldInfo> fields, std::size_t record_length) {
  std::size_t next = 0;
  for (const FieldInfo& field : fields) {
    if (field.offset != next) return false;
    next += field.width;
  }
  return next == record_length;
}

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

std::int16_t get(ConstBytes record, Int16Field field);
float get(ConstBytes record, SingleField field);
double get(ConstBytes record, DoubleField field);
/// The field's bytes at full width, trailing blanks included.
std::string get(ConstBytes record, TextField field);
/// The same bytes in place, for as long as the record is there.
std::string_view view(ConstBytes record, TextField field);

void set(Bytes record, Int16Field field, std::int16_t value);
/// Throws OperationError(ErrorCode::overflow) when MBF cannot hold the value; the record is
/// then unchanged.
void set(Bytes record, SingleField field, float value);
void set(Bytes record, DoubleField field, double value);
/// Left-justified and blank-filled; a longer value is cut to the width.
void set(Bytes record, TextField field, std::string_view value);

}  // namespace renewals::data
