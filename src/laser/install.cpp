/*
 * Fills the table's entries for modes 4, 5 and 6 with closures that pass the run context on to
 * each mode's dialogue and tenant step. Both closures of a mode refer to one state object: in mode
 * 5 the rent set by the dialogue is the one the copies print.
 */
#include "laser/install.h"

#include <utility>

#include "laser/lease_form.h"

namespace renewals::laser {

void install_mode4(run::ModeTable& table, Mode4State& state) {
  run::ModeSteps& steps = table.mode(4);
  steps.questions = [&state](run::RunContext& context) { return market_rent_dialogue(context, state); };
  steps.tenant_step = [&state](run::RunContext& context) { market_rent_tenant_step(context, state); };
}

void install_mode5(run::ModeTable& table, Mode5State& state, std::string phone) {
  run::ModeSteps& steps = table.mode(5);
  // Copies phone; only the second closure may move it, since moving it first could leave this one
  // without the number.
  steps.questions = [&state, phone](run::RunContext& context) { return garage_only_dialogue(context, state, phone); };
  steps.tenant_step = [&state, phone = std::move(phone)](run::RunContext& context) {
    garage_lease_copies(context, state, phone);
  };
}

void install_mode6(run::ModeTable& table, Mode6State& state, newyork::RenewalOptions& options) {
  run::ModeSteps& steps = table.mode(6);
  steps.questions = [&state, &options](run::RunContext& context) {
    return state_form_dialogue(context, state, options);
  };
  steps.tenant_step = [&state, &options](run::RunContext& context) { state_form_tenant_step(context, state, options); };
}

}  // namespace renewals::laser
