// The laser modes' rows of the mode table (4, 5 and 6), and the laser page of mode 1.
#pragma once

#include <string>

#include "laser/garage_only.h"
#include "laser/market_rent.h"
#include "laser/state_form.h"
#include "newyork/mode1.h"
#include "newyork/options.h"
#include "run/context.h"
#include "run/mode_table.h"

namespace renewals::laser {

/// Mode 4's row, "  4=MARKET RENT - LASER": the status and action letters, the apartment
/// lease only (a garage tenant without parking rent is taken too); the market-rent dialogue
/// and tenant step over state, which must outlive the table.
run::Mode market_rent_mode(Mode4State& state);

/// Mode 5's row, "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER": no status or action letters,
/// the garage lease of garage tenants only; the garage-only dialogue and the garage lease
/// copies over state, with phone, the office telephone number of the settings, in the garage
/// tax sentence. With an empty phone the mode shows that the setting is missing and goes back
/// to the mode menu.
run::Mode garage_only_mode(Mode5State& state, std::string phone);

/// Mode 6's row, "  6=NEW YORK STATE (LASER)": the status and action letters, the apartment
/// lease or a garage tenant's garage lease; the percentages with the minimum dollar
/// increase, the apartment security and the attachments, the copies and address questions,
/// and the sheets, over state and options, which must outlive the table.
run::Mode state_form_mode(Mode6State& state, newyork::RenewalOptions& options);

/// Mode 1's page on the laser printer, for the selected tenant: the laser New York letter from
/// the run's renewal dates, TOP-MARGIN and the positions of state.
void new_york_laser_page(run::RunContext& context, newyork::Mode1State& state, const newyork::RenewalOptions& options);

}  // namespace renewals::laser
