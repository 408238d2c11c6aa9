// The data tool's load over any text, into a folder of real files that already holds part of
// an office: refused with nothing written, or every file of the dump written whole and every
// other file as it was. An input whose first line is "#N" also fails the N-th making of a
// file's bytes (as a full disk would fail a write): then every file is put back as it was. No
// copy or temporary file is ever left.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "office_files.h"
#include "platform/error.h"

using namespace renewals;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A memory-backed folder when there is one: the fuzzer writes many files.
fs::path scratch_root() {
  if (fs::is_directory("/dev/shm")) return "/dev/shm";
  return fs::temp_directory_path();
}

std::map<std::string, Bytes> folder_contents(const fs::path& dir) {
  std::map<std::string, Bytes> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

void put(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder removed with the object.
struct Folder {
  fs::path path;
  Folder() {
    std::string name = (scratch_root() / "renewals-load-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) fuzz::violated("a scratch folder can be made");
    path = name;
  }
  ~Folder() { fs::remove_all(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  long fail_at = 0;
  if (text.starts_with("#")) {
    const std::size_t end = text.find('\n');
    fail_at = std::strtol(text.c_str() + 1, nullptr, 10);
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
  }
  datatool::Json json;
  std::vector<std::string> names;
  try {
    json = datatool::Json::parse(text);
    names = datatool::check_office_json(json);
  } catch (const datatool::InvalidInput&) {
    return 0;  // refused before anything is written
  } catch (const datatool::Json::exception&) {
    return 0;
  }
  for (const auto& f : json["files"]) {
    if (f["record_count"].get<std::size_t>() > 2000) return 0;  // files this large only slow the fuzzer
  }

  Folder folder;
  put(folder.path / "A-APT.TAB", Bytes(5 * 128, 0x11));
  put(folder.path / "A-APT.1", Bytes(3000, 0x22));
  put(folder.path / "B-APT.LSE", Bytes(100, 0x33));
  const auto before = folder_contents(folder.path);
  long made = 0;
  const auto content = [&](std::size_t i) {
    if (++made == fail_at) throw std::runtime_error("the disk failed");
    return datatool::file_from_json(json["files"][i]).bytes;
  };
  bool written = true;
  try {
    datatool::write_files(folder.path.string() + "/", names, content);
  } catch (const std::runtime_error& error) {
    if (!std::string(error.what()).ends_with("nothing written: every file is as it was")) {
      fuzz::violated("a failed load puts every file back and says so");
    }
    written = false;
  }
  const auto after = folder_contents(folder.path);
  if (!written) {
    if (after != before) fuzz::violated("a failed load leaves every file as it was");
    return 0;
  }
  auto expected = before;
  for (std::size_t i = 0; i < names.size(); ++i) expected[names[i]] = datatool::file_from_json(json["files"][i]).bytes;
  if (after != expected) fuzz::violated("a load writes every file of the dump whole and no other");
  return 0;
}
