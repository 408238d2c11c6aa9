// The modes of the program, wired into the mode menu's table.
#pragma once

#include "app/settings.h"
#include "run/modes.h"

namespace renewals::app {

/// The parameters each mode keeps from one run to the next.
struct ModeStates {};

/// Builds the mode table over states, which must outlive it.
run::ModeTable build_mode_table(ModeStates& states, const Settings& settings);

}  // namespace renewals::app
