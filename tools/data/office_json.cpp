/*
 * Turns the office's record files into a JSON dump and back, and checks a dump before it is
 * trusted to become files. On the way out, a file's bytes are cut into records, each record into
 * the fields its kind and number call for, and whatever a plain value cannot carry exactly is kept
 * as hex. On the way in, the same layouts place each value at its offset in a zeroed record, and
 * every refusal is an InvalidInput that names the place. A file is checked whole before its image
 * is allocated, and a whole dump is checked before the first image is made.
 */
#include "office_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "cp437_bijective.h"
#include "data/codec.h"
#include "data/file_names.h"
#include "data/layouts.h"
#include "invalid_input.h"
#include "platform/error.h"

namespace renewals::datatool {

namespace {

namespace layouts = renewals::data;
using data::Encoding;
using data::FieldInfo;

constexpr const char* format_name = "renewals-data";
// The most records a file of a dump may have (25.6 MB of a tenant file, far beyond the 998
// records the program reads).
constexpr std::size_t max_record_count = 100000;
// Compared for equality in check_office_json, so raising it makes every dump written with the
// former number refused.
constexpr int format_version = 1;

// Never returns, so the code after a failed check may rely on what was checked; read_file_json
// dereferences kind straight after such a call.
[[noreturn]] void bad(const std::string& where, const std::string& what) { throw InvalidInput(where + ": " + what); }

// A JSON number for an MBF single: the shortest decimal of the float when it reads back as
// the same float, else the float's exact value as a double.
double json_number_of(float f) {
  // For 0.1f the shortest text is "0.1", so the dump shows 0.1 and not 0.10000000149011612, the
  // same float widened. The cast back proves that the shorter number still gives the float.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, f);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  if (static_cast<float>(d) == f) return d;
  return static_cast<double>(f);
}

// Needs at least N bytes in s, since first<N>() beyond the end is undefined; the callers pass N to
// match the width of the field's encoding.
template <std::size_t N>
std::span<const std::uint8_t, N> fixed(std::span<const std::uint8_t> s) {
  return s.first<N>();
}

// The bytes must be exactly the field's width. Text keeps its padding, so a dump shows the
// trailing spaces of a short name.
Json field_to_json(const FieldInfo& field, std::span<const std::uint8_t> bytes) {
  switch (field.encoding) {
    case Encoding::int16: return data::decode_int16(fixed<2>(bytes));
    case Encoding::text:
      return cp437_to_utf8_exact(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    case Encoding::raw: return to_hex(bytes);
    case Encoding::mbf_single: {
      const double value = json_number_of(data::decode_mbf_single(fixed<4>(bytes)));
      // Encoding the value again shows whether the number alone brings the same bytes back. When
      // it does not, the hex goes beside it, and field_from_json then takes the hex and leaves the
      // value as information for the reader.
      const auto again = data::encode_mbf_single(static_cast<float>(value));
      if (std::equal(again.begin(), again.end(), bytes.begin())) return value;
      Json j;
      j["value"] = value;
      j["hex"] = to_hex(bytes);
      return j;
    }
    case Encoding::mbf_double: {
      // An MBF double has 56 significant bits and an IEEE double 53, so decoding can round away
      // the lowest bits; the comparison below catches this and keeps the bytes as hex.
      const double value = data::decode_mbf_double(fixed<8>(bytes));
      bool same = false;
      try {
        const auto again = data::encode_mbf_double(value);
        same = std::equal(again.begin(), again.end(), bytes.begin());
      } catch (const OperationError&) {
        same = false;  // rounded up beyond what MBF holds
      }
      if (same) return value;
      Json j;
      j["value"] = value;
      j["hex"] = to_hex(bytes);
      return j;
    }
  }
  return nullptr;
}

double number_of(const Json& j, const std::string& where) {
  if (!j.is_number()) bad(where, "a number is needed");
  return j.get<double>();
}

// Writes one field's value into out, which must be the field's own bytes within the record. A
// value that does not fit is refused, not cut or wrapped.
void field_from_json(const FieldInfo& field, const Json& j, std::span<std::uint8_t> out, const std::string& where) {
  // Copies without a bounds check, so what it is given must not be longer than out; exact_hex
  // compares the size with the field's width before it calls this.
  auto put = [&](const auto& bytes) { std::copy(bytes.begin(), bytes.end(), out.begin()); };
  auto exact_hex = [&](const Json& h) {
    if (!h.is_string()) bad(where, "hex must be a string");
    std::vector<std::uint8_t> bytes;
    try {
      bytes = from_hex(h.get<std::string>());
    } catch (const InvalidInput& e) {
      bad(where, e.what());
    }
    if (bytes.size() != field.width) {
      bad(where, "hex of " + std::to_string(bytes.size()) + " bytes for a field of " + std::to_string(field.width));
    }
    put(bytes);
  };
  switch (field.encoding) {
    case Encoding::int16: {
      // A number written with a fraction part is accepted when it is whole: 12.0 passes, 12.5 is
      // refused.
      if (!j.is_number_integer()) {
        const double d = number_of(j, where);
        if (d != std::floor(d)) bad(where, "an integer is needed");
      }
      const double d = j.get<double>();
      // Checked on the double before the cast, because converting a value outside the int16 range
      // would not give a meaningful result: 32767 passes, 32768 is refused.
      if (d < -32768 || d > 32767) bad(where, "int16 out of range");
      put(data::encode_int16(static_cast<std::int16_t>(d)));
      return;
    }
    case Encoding::text: {
      if (!j.is_string()) bad(where, "a string is needed");
      std::string bytes;
      try {
        bytes = utf8_to_cp437_exact(j.get<std::string>());
      } catch (const InvalidInput& e) {
        bad(where, e.what());
      }
      // Measured after the conversion, in CP437 bytes of one per character, so an accented letter
      // that takes two bytes in UTF-8 counts once.
      if (bytes.size() > field.width) {
        bad(where,
            "text of " + std::to_string(bytes.size()) + " characters for a field of " + std::to_string(field.width));
      }
      // Shorter text is padded on the right: "AB" in a field of 5 becomes "AB" and three spaces. A
      // text field that the record leaves out altogether never gets here and stays zero bytes.
      std::fill(out.begin(), out.end(), std::uint8_t{' '});
      std::copy(bytes.begin(), bytes.end(), out.begin());
      return;
    }
    case Encoding::raw: exact_hex(j); return;
    case Encoding::mbf_single:
    case Encoding::mbf_double: {
      // The form field_to_json writes when a number alone would lose bits. The hex is required and
      // decides the bytes; "value" may be missing and is not compared with it, so editing only
      // "value" changes nothing.
      if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
          if (key != "hex" && key != "value") bad(where, "unknown key \"" + key + "\"");
        }
        if (!j.contains("hex")) bad(where, "an object needs \"hex\"");
        exact_hex(j["hex"]);
        return;
      }
      const double d = number_of(j, where);
      try {
        if (field.encoding == Encoding::mbf_single) {
          put(data::encode_mbf_single(static_cast<float>(d)));
        } else {
          put(data::encode_mbf_double(d));
        }
      } catch (const OperationError& e) {
        bad(where, e.what());
      }
      return;
    }
  }
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Zero is tested first, so an empty record takes one short line even where a layout exists. A
// record number without a layout is given whole as hex, which keeps its bytes without naming
// fields.
Json record_to_json(FileKind kind, int recno, std::span<const std::uint8_t> record) {
  Json j;
  j["record"] = recno;
  const auto fields = layout_of(kind, recno);
  if (all_zero(record)) {
    j["zero"] = true;
  } else if (fields.empty()) {
    j["hex"] = to_hex(record);
  } else {
    for (const auto& f : fields) j[std::string(f.name)] = field_to_json(f, record.subspan(f.offset, f.width));
  }
  return j;
}

// Fills one record from its JSON. The caller must pass a zeroed record: the "zero" form returns
// without writing, and fields that are not listed are left as they are.
void record_from_json(FileKind kind, int recno, const Json& j, std::span<std::uint8_t> record,
                      const std::string& where) {
  const auto fields = layout_of(kind, recno);
  if (j.contains("zero")) {
    // The two keys allowed are "record" and "zero"; a field beside them would contradict the zero
    // and is refused.
    if (j.size() != 2 || j["zero"] != true) bad(where, "\"zero\": true stands alone");
    return;
  }
  // Accepted for a record that has a layout too, so hex can always replace the named fields, but
  // not be mixed with them.
  if (j.contains("hex")) {
    if (j.size() != 2) bad(where, "\"hex\" stands alone");
    if (!j["hex"].is_string()) bad(where, "hex must be a string");
    std::vector<std::uint8_t> bytes;
    try {
      bytes = from_hex(j["hex"].get<std::string>());
    } catch (const InvalidInput& e) {
      bad(where, e.what());
    }
    if (bytes.size() != record.size()) {
      bad(where, "hex of " + std::to_string(bytes.size()) + " bytes for a record of " + std::to_string(record.size()));
    }
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return;
  }
  for (const auto& item : j.items()) {
    // Not a structured binding: clang before 16 cannot capture one in the lambda below.
    const std::string& key = item.key();
    const auto& value = item.value();
    if (key == "record") continue;
    // Where the record number has no layout, fields is empty and any field name is refused as
    // unknown.
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; });
    if (it == fields.end()) bad(where, "unknown field \"" + key + "\"");
    field_from_json(*it, value, record.subspan(it->offset, it->width), where + " " + key);
  }
}

}  // namespace

// Decides by name alone; the result selects the record length and the layouts, so a name that
// matches none of the patterns cannot be dumped or read back.
std::optional<FileKind> kind_of(std::string_view name) {
  if (name == data::building_table_own_name()) return FileKind::building_table;
  if (name == data::letter_text_own_name(2) || name == data::letter_text_own_name(3)) return FileKind::letter_text;
  if (data::tenant_file_building(name)) return FileKind::tenant_file;
  if (data::second_file_building(name)) return FileKind::second_file;
  return std::nullopt;
}

std::size_t record_length_of(FileKind kind) {
  switch (kind) {
    case FileKind::building_table: return layouts::building_table::record_length;
    case FileKind::letter_text: return layouts::letter_text::record_length;
    case FileKind::tenant_file:
    case FileKind::second_file: return layouts::tenant_record_length;
  }
  return 0;
}

// The layout depends on the record number as well as the kind, because the building table and the
// tenant files mix different records in one file. An empty result means that no fields are known
// for that number, and record_to_json falls back to hex.
std::span<const FieldInfo> layout_of(FileKind kind, int recno) {
  switch (kind) {
    case FileKind::building_table:
      if (recno == 1) return layouts::building_table::fields;
      if (recno >= layouts::charge_codes::first_record && recno <= layouts::charge_codes::last_record) {
        return layouts::charge_codes::fields;
      }
      return {};
    case FileKind::tenant_file:
      if (recno == layouts::header::building_record || recno == layouts::header::second_record) {
        return layouts::header::fields;
      }
      if (recno >= layouts::first_account) return layouts::tenant::fields;
      return {};
    case FileKind::second_file: return layouts::second::fields;
    case FileKind::letter_text: return layouts::letter_text::fields;
  }
  return {};
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Takes digits in either case, though to_hex writes lower case: "1F" gives 1 * 16 + 15 = 31. Empty
// text gives no bytes.
std::vector<std::uint8_t> from_hex(std::string_view text) {
  if (text.size() % 2 != 0) throw InvalidInput("odd number of hex digits");
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw InvalidInput(std::string("not a hex digit: '") + c + "'");
  };
  std::vector<std::uint8_t> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
  }
  return out;
}

Json file_to_json(const FileImage& file) {
  const auto kind = kind_of(file.name);
  if (!kind) throw InvalidInput("not a file of the office: " + file.name);
  const std::size_t length = record_length_of(*kind);
  // Whole records only; the rest goes to "trailing" so that a file cut within a record comes back
  // at its exact size. With records of 256 bytes, 1000 bytes are 3 records and 232 trailing bytes.
  const std::size_t count = file.bytes.size() / length;
  Json j;
  j["name"] = file.name;
  j["record_length"] = length;
  j["record_count"] = count;
  const std::span<const std::uint8_t> all(file.bytes);
  j["trailing"] = to_hex(all.subspan(count * length));
  Json records = Json::array();
  for (std::size_t r = 0; r < count; ++r) {
    // Record numbers start at 1, while r counts from 0. Every record is listed, zero ones
    // included, so the last one always passes the count check in read_file_json.
    records.push_back(record_to_json(*kind, static_cast<int>(r + 1), all.subspan(r * length, length)));
  }
  j["records"] = std::move(records);
  return j;
}

namespace {

// A file of a dump as checked: its name, its kind and its size, and the records it gives.
struct CheckedFile {
  std::string name;
  FileKind kind;
  std::size_t count = 0;
  std::vector<std::uint8_t> trailing;
};

// The last record that the office's programs read of a file of that kind: a file's records
// after it that a dump does not list would be zero bytes that nobody reads.
std::size_t last_record_read(FileKind kind) {
  switch (kind) {
    case FileKind::building_table: return layouts::charge_codes::last_record;
    case FileKind::tenant_file:
    case FileKind::second_file: return layouts::last_account;
    case FileKind::letter_text: return layouts::letter_text::record_count;
  }
  return 0;
}

// Checks one file of a dump whole before anything is allocated for it: each record given is
// read into one record's room, and the count is checked against the records given. When image
// is given, the file's bytes are then made there.
CheckedFile read_file_json(const Json& j, std::vector<std::uint8_t>* image) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
    bad("file", "an object with a \"name\" is needed");
  CheckedFile file;
  file.name = j["name"].get<std::string>();
  const std::string& where = file.name;
  const auto kind = kind_of(file.name);
  if (!kind) bad(where, "not a file of the office");
  file.kind = *kind;
  const std::size_t length = record_length_of(*kind);
  for (const auto& [key, value] : j.items()) {
    if (key != "name" && key != "record_length" && key != "record_count" && key != "trailing" && key != "records") {
      bad(where, "unknown key \"" + key + "\"");
    }
  }
  if (j.contains("record_length") && j["record_length"] != length) {
    bad(where, "record_length must be " + std::to_string(length));
  }
  // Only a non-negative integer passes, so a negative count cannot turn into a huge size.
  if (!j.contains("record_count") || !j["record_count"].is_number_unsigned()) bad(where, "record_count is needed");
  file.count = j["record_count"].get<std::size_t>();
  if (file.count > max_record_count) bad(where, "record_count too large");
  if (j.contains("trailing")) {
    if (!j["trailing"].is_string()) bad(where, "trailing must be a hex string");
    try {
      file.trailing = from_hex(j["trailing"].get<std::string>());
    } catch (const InvalidInput& e) {
      bad(where + " trailing", e.what());
    }
    // As many bytes as a record or more would make another whole record, and record_count would no
    // longer agree with the file's size.
    if (file.trailing.size() >= length) bad(where, "trailing bytes must be fewer than a record");
  }
  const Json none = Json::array();
  // Both branches are lvalues, so this refers to the array without copying it; none has to live as
  // long as records. A file without "records" is treated as one that lists none.
  const Json& records = j.contains("records") ? j["records"] : none;
  if (!records.is_array()) bad(where, "records must be an array");
  std::vector<std::uint8_t> scratch(length);
  std::unordered_set<std::size_t> seen;
  std::size_t highest = 0;
  for (const auto& rec : records) {
    if (!rec.is_object() || !rec.contains("record") || !rec["record"].is_number_unsigned()) {
      bad(where, "each record needs its \"record\" number");
    }
    const auto recno = rec["record"].get<std::size_t>();
    const std::string at = where + " record " + std::to_string(recno);
    if (recno < 1 || recno > file.count) bad(at, "record number outside 1.." + std::to_string(file.count));
    if (!seen.insert(recno).second) bad(at, "given twice");
    // Gives record_from_json the zeroed record it needs. What lands here is discarded: this pass
    // is for the checks alone.
    std::fill(scratch.begin(), scratch.end(), std::uint8_t{0});
    record_from_json(*kind, static_cast<int>(recno), rec, scratch, at);
    highest = std::max(highest, recno);
  }
  // A file may be longer than the programs read only if its last record is listed. Where
  // last_record_read gives 998, a count of 1200 with 1100 as the highest record is refused;
  // listing record 1200, even as zero, makes it pass.
  if (const std::size_t last = std::max(highest, last_record_read(*kind)); file.count > last) {
    bad(where, "record_count " + std::to_string(file.count) + " but no record after " + std::to_string(last) +
                   " is given (a file of more than " + std::to_string(last_record_read(*kind)) +
                   " records lists its last one)");
  }
  if (image == nullptr) return file;
  // Zeroed so that records not listed come out as zero bytes; count was capped above, which bounds
  // this allocation.
  image->assign(file.count * length, 0);
  for (const auto& rec : records) {
    const auto recno = rec["record"].get<std::size_t>();
    // Placed by number, not by position in the array, so the dump may list records in any order:
    // with 256-byte records, record 3 starts at byte 512.
    record_from_json(*kind, static_cast<int>(recno), rec,
                     std::span<std::uint8_t>(*image).subspan((recno - 1) * length, length), where);
  }
  image->insert(image->end(), file.trailing.begin(), file.trailing.end());
  return file;
}

}  // namespace

// Runs all the checks of one file itself, so it can be called for a single file; that the file is
// given once in a dump is checked only by check_office_json.
FileImage file_from_json(const Json& j) {
  FileImage image;
  image.name = read_file_json(j, &image.bytes).name;
  return image;
}

// Builds no image, so a large dump can be checked without room for its files. The names come back
// in the order of "files", so names[i] belongs to the i-th entry.
std::vector<std::string> check_office_json(const Json& j) {
  if (!j.is_object() || j.value("format", "") != format_name) bad("input", "not a renewals-data dump (\"format\")");
  if (j.value("version", 0) != format_version) bad("input", "unknown version");
  if (!j.contains("files") || !j["files"].is_array()) bad("input", "\"files\" must be an array");
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& f : j["files"]) {
    names.push_back(read_file_json(f, nullptr).name);
    if (!seen.insert(names.back()).second) bad(names.back(), "given twice");
  }
  return names;
}

Json office_to_json(const std::vector<FileImage>& files) {
  Json j;
  j["format"] = format_name;
  j["version"] = format_version;
  Json list = Json::array();
  for (const auto& f : files) list.push_back(file_to_json(f));
  j["files"] = std::move(list);
  return j;
}

// The first pass refuses a bad dump before any image exists; file_from_json then checks each file
// again as it builds it. All images are held in memory together.
std::vector<FileImage> office_from_json(const Json& j) {
  check_office_json(j);
  std::vector<FileImage> out;
  for (const auto& f : j["files"]) out.push_back(file_from_json(f));
  return out;
}

}  // namespace renewals::datatool
