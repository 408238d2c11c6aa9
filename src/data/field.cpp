/*
 * Reads and writes single fields of a record held in memory, checking the field's range against
 * the record's actual size before touching a byte. Numbers pass through bytes_at or put, which
 * hand over exactly the bytes the codec functions take; text is copied or viewed directly. No
 * state is kept between calls.
 */
#include "data/field.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data/codec.h"

namespace renewals::data {

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void outside(std::size_t record_size, std::size_t offset, std::size_t width) {
  throw std::out_of_range("field at offset " + std::to_string(offset) + " width " + std::to_string(width) +
                          " outside a record of " + std::to_string(record_size) + " bytes");
}

// A field outside its record is a programming error of a layout, not an operation failure.
inline void check(std::size_t record_size, std::size_t offset, std::size_t width) {
  // The offset is tested first because record_size - offset would wrap around for a larger offset;
  // offset + width is avoided since that sum could wrap too. In 256 bytes, offset 252 width 4
  // passes (4 > 4 is false), while offset 254 width 4 throws (4 > 2).
  if (offset > record_size || width > record_size - offset) outside(record_size, offset, width);
}

template <std::size_t N>
std::span<const std::uint8_t, N> bytes_at(ConstBytes record, std::size_t offset) {
  check(record.size(), offset, N);
  // subspan and first have undefined behaviour out of range, so the check must come before them.
  return record.subspan(offset).first<N>();
}

template <std::size_t N>
void put(Bytes record, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
  check(record.size(), offset, N);
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::int16_t get(ConstBytes record, Int16Field field) { return decode_int16(bytes_at<2>(record, field.offset)); }

float get(ConstBytes record, SingleField field) { return decode_mbf_single(bytes_at<4>(record, field.offset)); }

double get(ConstBytes record, DoubleField field) { return decode_mbf_double(bytes_at<8>(record, field.offset)); }

std::string get(ConstBytes record, TextField field) {
  check(record.size(), field.offset, field.width);
  const auto* first = reinterpret_cast<const char*>(record.data() + field.offset);
  return std::string(first, field.width);
}

// Nothing is copied, so a later set on the same field shows through the view.
std::string_view view(ConstBytes record, TextField field) {
  check(record.size(), field.offset, field.width);
  return {reinterpret_cast<const char*>(record.data() + field.offset), field.width};
}

void set(Bytes record, Int16Field field, std::int16_t value) { put(record, field.offset, encode_int16(value)); }

void set(Bytes record, SingleField field, float value) {
  // Checked here as well as in put, so a field outside the record is reported as such even when
  // the value would also fail to encode.
  check(record.size(), field.offset, 4);
  put(record, field.offset, encode_mbf_single(value));  // encodes before anything is changed
}

void set(Bytes record, DoubleField field, double value) {
  check(record.size(), field.offset, 8);
  put(record, field.offset, encode_mbf_double(value));
}

void set(Bytes record, TextField field, std::string_view value) {
  check(record.size(), field.offset, field.width);
  // "AB" in a field of width 6 gives n = 2 and four blanks; with six or more characters n is 6 and
  // no blank is written.
  const std::size_t n = std::min(value.size(), field.width);
  auto out = record.begin() + static_cast<std::ptrdiff_t>(field.offset);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(value.data()), n, out);
  std::fill_n(out + static_cast<std::ptrdiff_t>(n), field.width - n, std::uint8_t{' '});
}

}  // namespace renewals::data
