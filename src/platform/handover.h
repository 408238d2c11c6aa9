// Hand-over to the menu program of the office suite at exit.
#pragma once

#include <string>

namespace renewals::platform {

/// Replaces the process by program (found on PATH), with the data path prefix as its only
/// argument. Returns only when it cannot be started, with the errno of the failure.
int exec_menu_program(const std::string& program, const std::string& prefix);

}  // namespace renewals::platform
