// The renewal term routine: the amounts of one renewal term on one line of the New York
// letter, regular or laser.
#pragma once

#include "newyork/options.h"
#include "run/context.h"

namespace renewals::newyork {

struct TermResult {
  double term_total = 0;  // TERM-TOTAL, the new monthly total, handed back in ROUND-VALUE
  double sm_current = 0;  // SM-CURRENT: the current parking amount when the SM rule applied
};

/// Prints the percentage, the dollar increase, the garage column and the new monthly total
/// of term (1 or 2) on the current printer line, in the columns that PRINTER ("R": 20, 27,
/// 55, 66; "L": 22, 30, 60, 71) and COLUMN-SHIFT select. Never ends the line. Reads the run's
/// percentages and minimum-rent override, INCLUDE-GARAGE, the tenant's current amounts,
/// STATUS-CODE, PARK-BASE-RENT and, for the SM rule, RENT-NOTE of the second per-building
/// file.
TermResult renewal_term(run::RunContext& context, const RenewalOptions& options, int term);

}  // namespace renewals::newyork
