// The data tool's dump over an office whose files hold any bytes: the input is cut into the
// office's files after its first byte (each a name byte n, a two-byte length and that many
// bytes; n % 20 is 0 for A-APT.TAB, 1 to 9 for A-APT.1 to A-APT.9, 10 to 18 for B-APT.1 to
// B-APT.9, 19 for B-APT.LS2 when n / 20 is even, else B-APT.LSE), dumped as the tool dumps it (all
// buildings, or one when the first byte is odd), and loaded back from the JSON text. The dump
// holds exactly the files it should, each byte for byte.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/codec.h"
#include "fuzz_input.h"
#include "office_files.h"
#include "platform/error.h"
#include "support/memory_files.h"

using namespace renewals;

namespace {

std::string name_of(std::uint8_t n) {
  const int k = n % 20;
  if (k == 0) return "A-APT.TAB";
  if (k <= 9) return "A-APT." + std::to_string(k);
  if (k <= 18) return "B-APT." + std::to_string(k - 9);
  return n / 20 % 2 == 0 ? "B-APT.LS2" : "B-APT.LSE";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string prefix = "/office/";
  std::map<std::string, std::vector<std::uint8_t>> office;
  for (std::size_t at = 1; at < size;) {
    const std::uint8_t name = data[at];
    const std::size_t want = at + 2 < size ? static_cast<std::size_t>(data[at + 1] | data[at + 2] << 8) : 0;
    at = std::min(at + 3, size);
    const std::size_t length = std::min(want, size - at);
    office[name_of(name)].assign(data + at, data + at + length);
    at += length;
  }
  // The building count kept below 13 unless the first byte's high four bits are all set: a
  // dump then looks for up to 32767 buildings, and the fuzzer would spend its time there.
  if (auto table = office.find("A-APT.TAB");
      table != office.end() && table->second.size() >= 2 && (choice & 0xf0) != 0xf0) {
    const std::int16_t count = data::decode_int16(std::span<const std::uint8_t, 2>(table->second.data(), 2));
    const auto small = data::encode_int16(static_cast<std::int16_t>(count % 13));
    table->second[0] = small[0];
    table->second[1] = small[1];
  }
  testing::MemoryFileSystem files;
  for (const auto& [name, bytes] : office) files.put_file(prefix + name, bytes);
  const std::optional<int> building = choice % 2 == 1 ? std::optional<int>(choice / 2 % 10 + 1) : std::nullopt;

  std::vector<datatool::FileImage> images;
  try {
    images = datatool::read_office(files, prefix, building);
  } catch (const OperationError& error) {
    // Only a dump of the whole office without its building table is refused.
    if (error.code() != ErrorCode::file_not_found || building || office.count("A-APT.TAB")) {
      fuzz::violated("a dump is refused only for a missing building table");
    }
    return 0;
  }
  // Which files: the table, the buildings 1 to BLDG-COUNT (or the one asked for) that have
  // files, the letter texts; each byte for byte.
  int last = building.value_or(0);
  if (!building && office.at("A-APT.TAB").size() >= 2) {
    last = data::decode_int16(std::span<const std::uint8_t, 2>(office.at("A-APT.TAB").data(), 2));
  }
  std::size_t expected = 0;
  for (const auto& [name, bytes] : office) {
    const bool tenant_or_second = name != "A-APT.TAB" && name != "B-APT.LS2" && name != "B-APT.LSE";
    const int n = tenant_or_second ? std::stoi(name.substr(6)) : 0;
    if (!tenant_or_second || (n >= (building ? *building : 1) && n <= last)) ++expected;
  }
  if (images.size() != expected) fuzz::violated("the dump holds every file of the office it should");
  for (const auto& image : images) {
    if (!office.count(image.name) || office.at(image.name) != image.bytes) fuzz::violated("a file is dumped as it is");
  }
  // Through its text, as dump and load go: every byte back.
  const datatool::Json json = datatool::office_to_json(images);
  const auto again = datatool::office_from_json(
      datatool::Json::parse(json.dump(1, ' ', false, datatool::Json::error_handler_t::strict)));
  if (again != images) fuzz::violated("a dump loads back as the same files");
  return 0;
}
