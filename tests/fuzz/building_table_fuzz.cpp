// A whole session over the demo office whose building table holds any bytes: any length (cut
// records included), any building count, any office date and charge codes. The first byte
// chooses the answers (its low four bits: runs over every building, an error line answered "R"
// or "E") and whether the count is kept below 13 (unless its high four bits are all set: a
// run then scans up to 32767 buildings, and the fuzzer would spend its time there).
// The session ends when its input ends, with every file closed and no byte of the office
// changed that no run writes.
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "data/codec.h"
#include "fuzz_input.h"
#include "office_checks.h"
#include "platform/scripted_terminal.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/session_rig.h"

using namespace renewals;

namespace {

const char* const sessions[] = {
    "1\nA\nN\nABG\n\n01/31/27\n3\n5\n0\nY\n1\n0\nY\nR\nY\nE\n",
    "R\n2\nA\nN\nABG\n\n01/31/27\n3\n5\nY\n1\n1\nY\nE\n",
    "E\n3\nA\nN\nABG\n\n01/31/27\nY\n5\n10\n1.5\n1\nY\nE\n",
    "R\nR\n4\n1\n1\nN\nABG\n\n01/31/27\n2\n5\n3\nY\nE\n",
    "5\nA\nN\n01/31/27\n250\nY\nE\n",
    "6\n1\n3\nN\nABG\n\n01/31/27\n3\n5\nY\n20\n30\nA\n1\n0\nY\n2\nB\nE\n",
    "C2\nE\nE\n",
    "E\nE\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::uint8_t> table(data + 1, data + size);
  if ((choice & 0xf0) != 0xf0 && table.size() >= 2) {
    // A count of at most 12 buildings: the demo's six and a few that have no files.
    const std::int16_t count = data::decode_int16(std::span<const std::uint8_t, 2>(table.data(), 2));
    const auto small = data::encode_int16(static_cast<std::int16_t>(count % 13));
    table[0] = small[0];
    table[1] = small[1];
  }
  testing::MemoryFileSystem files;
  testing::load_demo_office(files);
  const std::string prefix = testing::memory_office_prefix;
  files.put_file(prefix + "A-APT.TAB", table);
  std::istringstream in(sessions[(choice & 0x0f) % std::size(sessions)]);
  std::ostringstream out;
  platform::ScriptedTerminal terminal(in, out);
  testing::CapturedPrinter printer;
  const app::Outcome outcome = app::run_session(testing::demo_settings(), terminal, printer, files);
  if (outcome != app::Outcome::exit_to_menu && !in.eof()) fuzz::violated("the session ended before its input");
  for (const auto& [name, bytes] : testing::demo_office_files()) {
    const std::string path = prefix + name;
    if (files.open_count(path) != 0) fuzz::violated("a file is left open");
    fuzz::check_file(name, name == "A-APT.TAB" ? table : bytes, files.contents(path));
  }
  return 0;
}
