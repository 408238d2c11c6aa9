// Names of the shared files: the data path prefix followed by the file's own name, with no
// separator added.
#pragma once

#include <string>
#include <string_view>

namespace renewals::data {

/// prefix + "A-APT.TAB"
std::string building_table_name(std::string_view prefix);
/// prefix + "A-APT." + n in decimal without blanks or leading zeros: building 7 is "A-APT.7".
std::string tenant_file_name(std::string_view prefix, int building);
/// The tenant file's name with its first character "A" replaced by "B": "B-APT.7".
std::string second_file_name(std::string_view prefix, int building);
/// Letter style 2 is prefix + "B-APT.LS2", style 3 prefix + "B-APT.LSE".
std::string letter_text_name(std::string_view prefix, int style);

}  // namespace renewals::data
