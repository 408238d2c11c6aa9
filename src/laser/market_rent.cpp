/*
 * Gathers the terms of a market-rent run once, then handles each selected tenant with them. The
 * dialogue fills the state that the tenant step reads, so it must run first; the one-year
 * percentage decides between rents computed on the form and rents typed tenant by tenant. Unless a
 * tenant is passed, both ways end in the same form, which takes its terms from that state.
 */
#include "laser/market_rent.h"

#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "laser/confirm.h"
#include "laser/lease_form.h"

namespace renewals::laser {

bool market_rent_dialogue(ask::Answers& answers, printer::Printer& out, Mode4State& state) {
  ask::Screen& screen = answers.screen();
  for (;;) {
    do {
      screen.clear();
      state.renew_years = answers.integer("(1) OR (2) YEAR RENEWAL:");
    } while (state.renew_years != 1 && state.renew_years != 2);
    state.mkt_pct_1yr = answers.single("%-INCREASE (XX.X) FOR 1-YR 0R (99)=STOP:");
    // When this question is skipped, mkt_pct_2yr keeps whatever an earlier round left in it, so it
    // must not be read without checking renew_years and mkt_pct_1yr first.
    if (state.mkt_pct_1yr != ask::stop_answer && state.renew_years == 2) {
      state.mkt_pct_2yr = answers.single("%-INCREASE (XX.X) FOR 2-YRS:");
    }
    if (confirmed_with_letter_setup(answers, out, "ABOVE CORRECT (Y-N):")) return true;
  }
}

void market_rent_tenant_step(ask::Answers& answers, printer::Printer& out, const run::RunParameters& run,
                             const run::BuildingValues& building, const run::SelectedTenant& tenant,
                             const run::SecondFile& second, Mode4State& state, run::Offer* offer) {
  if (state.mkt_pct_1yr != ask::stop_answer) {
    apartment_lease_copies(out, run, building, tenant, second, state, offer);
    return;
  }
  ask::Screen& screen = answers.screen();
  const data::TenantFileRecord& record = tenant.record;
  screen.colours(ask::tenant_colours);
  screen.end_line();
  screen.show("APT:" + data::get(record, data::tenant::apt_no) + "  " + data::get(record, data::tenant::tenant_name) +
              "  APT-RENT:" + format::picture(tenant.cur_apt_rent, format::pic_4_2c));
  screen.end_line();
  screen.colours(ask::entry_colours);
  screen.end_line();

  state.new_rent_1yr = answers.number("NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):");
  if (state.new_rent_1yr == ask::stop_answer) {
    if (offer != nullptr) offer->passed_at_typed_rent = true;
    return;
  }
  // The value 99 has no special meaning here: the pass test above looks at the one-year rent
  // alone, so 99 typed as a two-year rent is taken as an amount.
  if (state.renew_years != 1) state.new_rent_2yr = answers.number("NEW APT-RENT, 2-YR LEASE:");
  apartment_lease_copies(out, run, building, tenant, second, state, offer);
}

}  // namespace renewals::laser
