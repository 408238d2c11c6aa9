#include "support/run_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace renewals::testing {

namespace {

std::string make_temporary_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "renewals-office-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  return pattern + "/";
}

}  // namespace

DemoOffice::DemoOffice() : prefix_(make_temporary_folder()) {
#ifdef RENEWALS_DATA_TOOL
  const std::string command = std::string("'") + RENEWALS_DATA_TOOL + "' demo '" + prefix_ + "' >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("the data tool could not write the demo office");
#endif
}

DemoOffice::~DemoOffice() {
  std::error_code ignored;
  std::filesystem::remove_all(prefix_, ignored);
}

std::string DemoOffice::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void DemoOffice::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

RunHarness::RunHarness(std::string prefix)
    : own_files_(platform::posix_file_system()),
      files(*own_files_),
      context{screen, answers, recovery, printer, files, std::move(prefix), run, building, tenant, open} {}

RunHarness::RunHarness(std::string prefix, platform::FileSystem& file_system)
    : files(file_system),
      context{screen, answers, recovery, printer, files, std::move(prefix), run, building, tenant, open} {}

void RunHarness::start() { run::read_building_table(context); }

run::MenuExit RunHarness::menu(const run::ModeTable& table) { return run::mode_menu(context, table); }

}  // namespace renewals::testing
