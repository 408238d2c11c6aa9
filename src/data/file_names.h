// Names of the shared files. A file's own name is its name after the data path prefix
// ("A-APT.7"); its full name is the prefix followed by the own name, with no separator added.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace renewals::data {

/// The data path prefix with which the office's files are found: the prefix unchanged, except
/// one that names a folder without its trailing "/" ("demo"), where prefix + "A-APT.TAB" does
/// not exist but the folder holds A-APT.TAB: that folder, "demo/".
std::string office_prefix(const std::string& prefix);

/// "A-APT.TAB"
std::string building_table_own_name();
/// prefix + "A-APT.TAB"
std::string building_table_name(std::string_view prefix);

/// "A-APT." + n in decimal without blanks or leading zeros: building 7 is "A-APT.7".
/// Throws std::invalid_argument for a negative building.
std::string tenant_file_own_name(int building);
/// prefix + tenant_file_own_name(building)
std::string tenant_file_name(std::string_view prefix, int building);

/// The tenant file's own name with its first character "A" replaced by "B": "B-APT.7".
std::string second_file_own_name(int building);
/// prefix + second_file_own_name(building)
std::string second_file_name(std::string_view prefix, int building);

/// Letter style 2 is "B-APT.LS2", style 3 "B-APT.LSE"; any other style throws
/// std::invalid_argument.
std::string letter_text_own_name(int style);
/// prefix + letter_text_own_name(style)
std::string letter_text_name(std::string_view prefix, int style);

/// The building whose tenant file has this own name, for buildings of one to five digits:
/// "A-APT.7" is 7. Nothing for any other name: "A-APT.07", "A-APT.0", "A-APT.", "A-APT.7 ".
std::optional<int> tenant_file_building(std::string_view own_name);
/// The same for a second file: "B-APT.7" is 7.
std::optional<int> second_file_building(std::string_view own_name);

}  // namespace renewals::data
