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

using Bytes = std::span<std::uint8_t>;
using ConstBytes = std::span<const std::uint8_t>;

std::int16_t get(ConstBytes record, Int16Field field);
float get(ConstBytes record, SingleField field);
double get(ConstBytes record, DoubleField field);
/// The field's bytes at full width, trailing blanks included.
std::string get(ConstBytes record, TextField field);

void set(Bytes record, Int16Field field, std::int16_t value);
/// Throws OperationError(ErrorCode::overflow) when MBF cannot hold the value; the record is
/// then unchanged.
void set(Bytes record, SingleField field, float value);
void set(Bytes record, DoubleField field, double value);
/// Left-justified and blank-filled; a longer value is cut to the width.
void set(Bytes record, TextField field, std::string_view value);

}  // namespace renewals::data
