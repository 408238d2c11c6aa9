// How the laser modes plug into the mode menu's table.
#pragma once

#include <string>

#include "laser/garage_only.h"
#include "laser/market_rent.h"
#include "laser/state_form.h"
#include "newyork/options.h"
#include "run/modes.h"

namespace renewals::laser {

/// Mode 4, market rent: the market-rent dialogue and tenant step over state, which must outlive
/// the table.
void install_mode4(run::ModeTable& table, Mode4State& state);

/// Mode 5, garage only: the garage-only dialogue and the garage lease copies over state, with
/// phone, the office telephone number of the settings, in the garage tax sentence. With an
/// empty phone the mode shows that the setting is missing and goes back to the mode menu.
void install_mode5(run::ModeTable& table, Mode5State& state, std::string phone);

/// Mode 6, New York State: the run dialogue's percentages with the renewal options of mode 6
/// into options, the copies and address questions, and the sheets, over state and options,
/// which must outlive the table.
void install_mode6(run::ModeTable& table, Mode6State& state, newyork::RenewalOptions& options);

}  // namespace renewals::laser
