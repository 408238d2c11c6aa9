// The New York letter of mode 1 on the regular printer: 84 lines per tenant.
#pragma once

#include "newyork/dates.h"
#include "newyork/options.h"
#include "run/context.h"

namespace renewals::newyork {

/// Prints the 84-line form for the selected tenant and sends it to the printer.
void new_york_letter(run::RunContext& context, const RenewalOptions& options, const RenewalDates& dates);

}  // namespace renewals::newyork
