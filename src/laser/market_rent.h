// The market-rent run (mode 4): its dialogue and its tenant step.
#pragma once

#include <cstdint>

#include "ask/answers.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::laser {

/// The run parameters of a market-rent run. They hold for the whole run; the offered rents are
/// replaced for each tenant (typed, or computed on the form's first copy).
struct Mode4State {
  std::int16_t renew_years = 1;  // RENEW-YEARS: 1 one-year offer, 2 one-year and two-year offers
  float mkt_pct_1yr = 0;         // MKT-PCT-1YR; 99: the rents are typed tenant by tenant
  float mkt_pct_2yr = 0;         // MKT-PCT-2YR, asked when RENEW-YEARS is 2 and MKT-PCT-1YR is not 99
  double new_rent_1yr = 0;       // NEW-RENT-1YR
  double new_rent_2yr = 0;       // NEW-RENT-2YR
};

/// Clears the screen and asks "(1) OR (2) YEAR RENEWAL:" (anything but 1 or 2 clears and asks
/// again), "%-INCREASE (XX.X) FOR 1-YR 0R (99)=STOP:", and unless that is 99 with two years
/// "%-INCREASE (XX.X) FOR 2-YRS:"; then after an empty line "ABOVE CORRECT (Y-N):" ("N" starts
/// again on a cleared screen, anything but "Y" asks again). On "Y" sends the laser letter
/// set-up. Sets RENEW-YEARS, MKT-PCT-1YR and MKT-PCT-2YR. Always returns true (the scan
/// follows): the dialogue has no way back to the mode menu.
bool market_rent_dialogue(ask::Answers& answers, printer::Printer& out, Mode4State& state);

/// For the tenant the scan selected: with a percentage, the three copies of the form at once.
/// With MKT-PCT-1YR 99 shows the tenant line (APT-NO, TENANT-NAME, CUR-APT-RENT) in light red
/// on blue and asks "NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):" in white on blue: exactly 99
/// passes the tenant with nothing printed; otherwise, with two years, "NEW APT-RENT, 2-YR
/// LEASE:" too, and the copies. Sets NEW-RENT-1YR and NEW-RENT-2YR. The amounts printed go
/// into offer, and a tenant passed so says there.
void market_rent_tenant_step(ask::Answers& answers, printer::Printer& out, const run::RunParameters& run,
                             const run::BuildingValues& building, const run::SelectedTenant& tenant,
                             const run::SecondFile& second, Mode4State& state, run::Offer* offer = nullptr);

}  // namespace renewals::laser
