/*
 * Builds the demo office's files once in memory, copies them under a prefix on request, and gives
 * the settings that point a session at them.
 */
#include "support/session_rig.h"

#include "demo_office.h"

namespace renewals::testing {

const std::map<std::string, std::vector<std::uint8_t>>& demo_office_files() {
  // Built on the first call; later calls return the same map.
  static const auto files = [] {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& image : datatool::demo_office()) out[image.name] = image.bytes;
    return out;
  }();
  return files;
}

void load_demo_office(MemoryFileSystem& files, const std::string& prefix) {
  for (const auto& [name, bytes] : demo_office_files()) files.put_file(prefix + name, bytes);
}

app::Settings demo_settings() {
  app::Settings settings;
  settings.data_prefix = memory_office_prefix;
  settings.phone = "(212) 555-0100";
  return settings;
}

}  // namespace renewals::testing
