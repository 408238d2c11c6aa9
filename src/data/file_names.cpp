/*
 * Builds the names of the shared files and, in reverse, finds the building number in an own name.
 * Full names are the prefix joined to the result of the matching own-name function, so each
 * spelling is kept in one place. Only office_prefix consults the file system; the rest is plain
 * string work.
 */
#include "data/file_names.h"

#include <stdexcept>

#include "platform/paths.h"

namespace renewals::data {

namespace {

constexpr std::string_view tenant_stem = "A-APT.";
constexpr std::string_view second_stem = "B-APT.";
// Five digits reach at most 99999, so the sum in building_of stays within a 32-bit int.
constexpr std::size_t max_building_digits = 5;

std::string building_own_name(std::string_view stem, int building) {
  if (building < 0) throw std::invalid_argument("negative building number");
  return std::string(stem) + std::to_string(building);
}

std::optional<int> building_of(std::string_view own_name, std::string_view stem) {
  if (!own_name.starts_with(stem)) return std::nullopt;
  const std::string_view digits = own_name.substr(stem.size());
  // Refusing a leading zero leaves one spelling per building. Building 0 and those above 99999 can
  // therefore be named by building_own_name but are not recognised here.
  if (digits.empty() || digits.size() > max_building_digits || digits.front() == '0') return std::nullopt;
  int building = 0;
  for (const char c : digits) {
    // "A-APT.TAB" shares the stem and its three letters pass the length test; it is turned away
    // here.
    if (c < '0' || c > '9') return std::nullopt;
    building = building * 10 + (c - '0');
  }
  return building;
}

}  // namespace

std::string office_prefix(const std::string& prefix) {
  if (prefix.empty() || prefix.back() == '/') return prefix;
  // The prefix as given is tried before the folder: if "demoA-APT.TAB" exists, "demo" is kept even
  // when a folder "demo" holds a table too. When neither is found, the prefix comes back unchanged
  // and no error is raised.
  if (platform::path_exists(building_table_name(prefix))) return prefix;
  const std::string folder = prefix + "/";
  if (platform::is_folder(prefix) && platform::path_exists(building_table_name(folder))) return folder;
  return prefix;
}

std::string building_table_own_name() { return "A-APT.TAB"; }

std::string building_table_name(std::string_view prefix) { return std::string(prefix) + building_table_own_name(); }

std::string tenant_file_own_name(int building) { return building_own_name(tenant_stem, building); }

std::string tenant_file_name(std::string_view prefix, int building) {
  return std::string(prefix) + tenant_file_own_name(building);
}

std::string second_file_own_name(int building) { return building_own_name(second_stem, building); }

std::string second_file_name(std::string_view prefix, int building) {
  return std::string(prefix) + second_file_own_name(building);
}

std::string letter_text_own_name(int style) {
  switch (style) {
    case 2: return "B-APT.LS2";
    case 3: return "B-APT.LSE";
    default: throw std::invalid_argument("letter style " + std::to_string(style) + " has no text file");
  }
}

std::string letter_text_name(std::string_view prefix, int style) {
  return std::string(prefix) + letter_text_own_name(style);
}

std::optional<int> tenant_file_building(std::string_view own_name) { return building_of(own_name, tenant_stem); }

std::optional<int> second_file_building(std::string_view own_name) { return building_of(own_name, second_stem); }

}  // namespace renewals::data
