// A whole run of one mode over building 1 of the demo office, whose tenant file and second
// per-building file hold any bytes. The first byte chooses the mode's run and how the bytes
// are helped to form tenants the scan reaches: account numbers in place, leases expiring in the
// run's month, status letters the run asks for.
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "data/codec.h"
#include "data/layouts.h"
#include "fuzz_input.h"
#include "office_checks.h"
#include "platform/scripted_terminal.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/session_rig.h"

using namespace renewals;

namespace {

const char* const runs[] = {
    "1\n1\n1\nN\nABG\n\n01/31/27\n3\n5\n0\nY\n1\n0\nY\nR\nY\nE\n",
    "1\n1\n1\nN\nABG\n\n01/31/27\n3\n5\n500\n25\n40\nY\n1\n0\nY\nL\n1\n150\nN\nE\n",
    "2\n1\n1\nN\nABG\n\n01/31/27\n3\n5\nY\n1\n3\nY\nE\n",
    "3\n1\n1\nN\nABG\n\n01/31/27\nY\n5\n10\n1.5\n1\nY\nE\n",
    "3\n1\n1\nN\nABG\n\n01/31/27\nY\n0\n0\nY\nA\nY\n10\nY\nE\n",
    "4\n1\n1\nN\nABG\n\n01/31/27\n2\n5\n3\nY\nE\n",
    "5\n1\n1\nN\n01/31/27\n250\nY\nE\n",
    "6\n1\n1\nN\nABG\n\n01/31/27\n3\n5\nY\n20\n30\nA\n1\n0\nY\n2\nB\nE\n",
};

void put_int16(std::vector<std::uint8_t>& file, std::size_t at, std::int16_t value) {
  const auto bytes = data::encode_int16(value);
  file[at] = bytes[0];
  file[at + 1] = bytes[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::uint8_t> tenant_file(data + 1, data + size);
  const std::size_t length = data::tenant_record_length;
  if (tenant_file.size() >= 2) put_int16(tenant_file, 0, 1);  // the header holds building 1
  for (std::size_t r = data::first_account; r * length <= tenant_file.size(); ++r) {
    const std::size_t at = (r - 1) * length;
    if ((choice & 0x10) == 0) put_int16(tenant_file, at, static_cast<std::int16_t>(r));
    if ((choice & 0x20) == 0) {
      put_int16(tenant_file, at + data::tenant::apt_lease_exp.offset, 127);
      put_int16(tenant_file, at + data::tenant::park_lease_exp.offset, 127);
    }
    if ((choice & 0x40) == 0) tenant_file[at + data::tenant::status_code.offset] = "ABG"[r % 3];
  }

  testing::MemoryFileSystem files;
  testing::load_demo_office(files);
  const std::string prefix = testing::memory_office_prefix;
  files.put_file(prefix + "A-APT.1", tenant_file);
  files.put_file(prefix + "B-APT.1", tenant_file);
  std::istringstream in(runs[(choice & 0x0f) % std::size(runs)]);
  std::ostringstream out;
  platform::ScriptedTerminal terminal(in, out);
  testing::CapturedPrinter printer;
  app::run_session(testing::demo_settings(), terminal, printer, files);

  for (const auto& [name, bytes] : testing::demo_office_files()) {
    const std::string path = prefix + name;
    if (files.open_count(path) != 0) fuzz::violated("a file is left open");
    if (name == "A-APT.1") {
      fuzz::check_file(name, tenant_file, files.contents(path));
    } else if (name == "B-APT.1") {
      if (files.contents(path) != tenant_file) fuzz::violated("the second per-building file changed");
    } else {
      fuzz::check_file(name, bytes, files.contents(path));
    }
  }
  return 0;
}
