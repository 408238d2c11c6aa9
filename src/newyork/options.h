// The renewal questions shared by the modes that offer renewal terms from the run's
// percentages: the percentages and the confirmation of the run dialogue, the minimum-rent
// override, the minimum dollar increases, whether garage rent is included, the security
// multipliers and the attachment counts. Each mode asks those it offers, in its own order.
#pragma once

#include <functional>
#include <string>

#include "ask/answers.h"
#include "run/parameters.h"

namespace renewals::newyork {

/// The answers of the renewal options questions. They hold for every tenant of the run and
/// keep their values until asked again. APT-SEC-MULT and PARK-SEC-MULT are also the security
/// multipliers of a non-automatic run, which asks them itself.
struct RenewalOptions {
  bool include_garage = true;    // INCLUDE-GARAGE is not "N"
  float park_sec_mult = 0;       // PARK-SEC-MULT
  bool apt_sec_auto = false;     // APT-SEC-ANSWER is "A": the multiplier is chosen per tenant
  float apt_sec_mult = 0;        // APT-SEC-MULT
  float lawful_provisions = 0;   // LAWFUL-PROVISIONS, 0 to 9
  float written_agreements = 0;  // WRITTEN-AGREEMENTS, 0 to 9
};

/// The run's percentages and the confirmation: after an empty line "1-YEAR % INCREASE
/// (XX.XX):" and "2-YEAR % (XX.XX, 0=NONE) :" (not validated) and an empty line, then the
/// mode's own questions, then "IS ABOVE CORRECT (Y-N):" (a line answer; anything but "Y" or
/// "N" asks again); "N" asks all of them again. Sets PCT-1YR and PCT-2YR.
void percentages_and_confirmation(ask::Answers& answers, run::RunParameters& run,
                                  const std::function<void()>& own_questions);

/// "OVER-RIDE $-AMT ON MINIMUM RENT OF (0=NONE OR XXX):" until 0 or 300 to 1700; for a rent,
/// each term's " n YEAR $-AMOUNT OVER-RIDE:" after an empty line and an empty line after
/// both. Sets MIN-AMT-FLAG to "N", MIN-RENT-OVERRIDE and YEAR-OVERRIDE-AMT(1..2).
void minimum_rent_override(ask::Answers& answers, run::RunParameters& run);

/// "MINIMUM $-AMT INCREASE (Y-N):" and, on "Y", the two minimum dollar increases of 15 to
/// 100, each asked after an empty line until it is in range; then an empty line. Sets
/// MIN-AMT-FLAG and YEAR-OVERRIDE-AMT(1..2).
void minimum_dollar_increase(ask::Answers& answers, run::RunParameters& run);

/// "INCLUDE GARAGE RENT (Y-N):" after PARK-SEC-MULT is set to 0. Sets INCLUDE-GARAGE.
void include_garage(ask::Answers& answers, RenewalOptions& options);

/// After include_garage: with the garage included, "SECURITY ON GARAGE IS (0=NONE, 1=1, 2=2,
/// 3=1.5) X RENT:" until 0 to 3 (3 means 1.5); then an empty line. Sets PARK-SEC-MULT.
void garage_security(ask::Answers& answers, RenewalOptions& options);

/// Whether "A" (the multiplier chosen per tenant) is an answer to the apartment security.
enum class AutomaticSecurity { refused, allowed };

/// "SECURITY ON APT. IS (1=1, 2=2, 3=1.5, A=AUTO-MODE#6) X RENT:": "A" where allowed (the
/// multiplier keeps its value), otherwise a multiplier of 1 to 3 (3 means 1.5). Sets
/// APT-SEC-ANSWER and APT-SEC-MULT.
void apartment_security(ask::Answers& answers, RenewalOptions& options, AutomaticSecurity automatic);

/// The numbers of lawful provisions (after an empty line, on every showing) and of written
/// agreements, each 0 to 9; then an empty line. Sets LAWFUL-PROVISIONS and
/// WRITTEN-AGREEMENTS.
void attachments(ask::Answers& answers, RenewalOptions& options);

}  // namespace renewals::newyork
