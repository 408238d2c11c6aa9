// A whole session of the program over test doubles: the demo office in memory, a terminal
// and the captured printer, run through app::run_session as the program runs it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"

namespace renewals::testing {

/// The data path prefix of the in-memory demo office.
inline constexpr const char* memory_office_prefix = "/office/";

/// Puts every file of the demo office (as the data tool writes it) under prefix.
void load_demo_office(MemoryFileSystem& files, const std::string& prefix = memory_office_prefix);

/// The names (after the prefix) and bytes of every file of the demo office.
const std::map<std::string, std::vector<std::uint8_t>>& demo_office_files();

/// The settings of a session over the in-memory demo office: its prefix and the office
/// telephone number, so that every mode runs.
app::Settings demo_settings();

}  // namespace renewals::testing
