// The data tool's JSON form of the office over any text: refused with an exception that names
// the fault, or read into files that the tool writes back as the same JSON.
#include <stdexcept>
#include <string_view>

#include "fuzz_input.h"
#include "office_json.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  datatool::Json json;
  try {
    json = datatool::Json::parse(text);
  } catch (const datatool::Json::exception&) {
    return 0;  // not JSON, or a number beyond any type (the tool reports both)
  }
  std::vector<datatool::FileImage> files;
  try {
    files = datatool::office_from_json(json);
  } catch (const datatool::InvalidInput&) {
    return 0;  // the tool says which file, record and field are at fault
  } catch (const datatool::Json::exception&) {
    return 0;  // a value of the wrong kind: the tool reports it as a bad file
  }
  // Through its text, as the tool's dump and load go.
  if (datatool::office_from_json(datatool::Json::parse(datatool::office_to_json(files).dump())) != files) {
    fuzz::violated("the files read from JSON are written back as the same JSON");
  }
  return 0;
}
