#include "laser/market_rent.h"

#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "laser/confirm.h"
#include "laser/lease_form.h"

namespace renewals::laser {

bool market_rent_dialogue(run::RunContext& context, Mode4State& state) {
  ask::Answers& answers = context.answers;
  ask::Screen& screen = context.screen;
  for (;;) {
    do {
      screen.clear();
      state.renew_years = answers.integer("(1) OR (2) YEAR RENEWAL:");
    } while (state.renew_years != 1 && state.renew_years != 2);
    state.mkt_pct_1yr = answers.single("%-INCREASE (XX.X) FOR 1-YR 0R (99)=STOP:");
    if (state.mkt_pct_1yr != 99 && state.renew_years == 2) {
      state.mkt_pct_2yr = answers.single("%-INCREASE (XX.X) FOR 2-YRS:");
    }
    if (confirmed_with_letter_setup(context, "ABOVE CORRECT (Y-N):")) return true;
  }
}

void market_rent_tenant_step(run::RunContext& context, Mode4State& state) {
  if (state.mkt_pct_1yr != 99) {
    apartment_lease_copies(context, state);
    return;
  }
  ask::Screen& screen = context.screen;
  const data::TenantFileRecord& record = context.tenant.record;
  screen.colours(ask::tenant_colours);
  screen.end_line();
  screen.show("APT:" + data::get(record, data::tenant::apt_no) + "  " + data::get(record, data::tenant::tenant_name) +
              "  APT-RENT:" + format::picture(context.tenant.cur_apt_rent, format::pic_4_2c));
  screen.end_line();
  screen.colours(ask::entry_colours);
  screen.end_line();

  state.new_rent_1yr = context.answers.number("NEW APT-RENT, 1-YR LEASE (99=PASS TENANT):");
  if (state.new_rent_1yr == 99) return;
  if (state.renew_years != 1) state.new_rent_2yr = context.answers.number("NEW APT-RENT, 2-YR LEASE:");
  apartment_lease_copies(context, state);
}

}  // namespace renewals::laser
