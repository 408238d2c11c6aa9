// The renewal options questions of modes 1, 2 and 6, asked after the run's percentages.
#pragma once

#include <string>

#include "run/context.h"

namespace renewals::newyork {

/// The answers of the renewal options questions. They hold for every tenant of the run and
/// keep their values until asked again. APT-SEC-MULT and PARK-SEC-MULT are also the
/// security multipliers of a mode-3 run, which asks them itself.
struct RenewalOptions {
  std::string include_garage;    // INCLUDE-GARAGE, "Y" or "N" (modes 1 and 2)
  float park_sec_mult = 0;       // PARK-SEC-MULT
  std::string apt_sec_answer;    // APT-SEC-ANSWER as typed ("A": chosen per tenant in mode 6)
  float apt_sec_mult = 0;        // APT-SEC-MULT
  float lawful_provisions = 0;   // LAWFUL-PROVISIONS, 0 to 9 (modes 1 and 6)
  float written_agreements = 0;  // WRITTEN-AGREEMENTS, 0 to 9 (modes 1 and 6)
};

/// The questions of MODE (1, 2 or 6) in order: mode 1 the garage question and the two
/// attachment counts; mode 2 the garage question, the garage security when "Y", and the
/// apartment security; mode 6 the minimum dollar increase (MIN-AMT-FLAG and
/// YEAR-OVERRIDE-AMT(1..2) of the run parameters), the apartment security and the
/// attachment counts. Reads MODE; sets options and, in mode 6, the run's minimum amounts.
void renewal_options(run::RunContext& context, RenewalOptions& options);

}  // namespace renewals::newyork
