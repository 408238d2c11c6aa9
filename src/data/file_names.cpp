#include "data/file_names.h"

#include <stdexcept>

namespace renewals::data {

std::string building_table_name(std::string_view prefix) { return std::string(prefix) + "A-APT.TAB"; }

std::string tenant_file_name(std::string_view prefix, int building) {
  if (building < 0) throw std::invalid_argument("negative building number");
  return std::string(prefix) + "A-APT." + std::to_string(building);
}

std::string second_file_name(std::string_view prefix, int building) {
  std::string name = tenant_file_name(prefix, building);
  name[prefix.size()] = 'B';
  return name;
}

std::string letter_text_name(std::string_view prefix, int style) {
  switch (style) {
    case 2: return std::string(prefix) + "B-APT.LS2";
    case 3: return std::string(prefix) + "B-APT.LSE";
    default: throw std::invalid_argument("letter style " + std::to_string(style) + " has no text file");
  }
}

}  // namespace renewals::data
