// The modes of the program, wired into the mode menu's table.
#pragma once

#include "app/settings.h"
#include "laser/modes.h"
#include "newyork/mode1.h"
#include "newyork/options.h"
#include "nonauto/modes.h"
#include "run/modes.h"

namespace renewals::app {

/// The parameters each mode keeps from one run to the next. The renewal options are one set
/// for every mode: INCLUDE-GARAGE, the security multipliers and the attachment counts keep
/// their values from a run of one mode to the next run of another, as the run parameters do.
struct ModeStates {
  newyork::RenewalOptions options;
  newyork::Mode1State mode1;
  nonauto::Mode2State mode2;
  nonauto::Mode3State mode3;
  laser::Mode4State mode4;
  laser::Mode5State mode5;
  laser::Mode6State mode6;
};

/// The mode table, one row per mode in menu order, over states, which must outlive it.
run::ModeTable build_mode_table(ModeStates& states, const Settings& settings);

}  // namespace renewals::app
