// Who runs the program, and the time of day, as the history records them.
#pragma once

#include <string>
#include <string_view>

#include "history/records.h"

namespace renewals::history {

/// The operator (the user name of the real user id, else its number) and the machine's host
/// name, with the data prefix and the printer destination.
Session this_session(std::string_view data_prefix, std::string_view printer);

/// The local time now, ISO 8601 with its offset: "2026-11-15T09:30:12-05:00".
std::string now();

}  // namespace renewals::history
