/*
 * Builds the menu rows of modes 4, 5 and 6, each a run::Mode with its menu text, lease selection,
 * printer and two callbacks. The questions callback holds the dialogue and tenant_step prints for
 * one tenant; both work on the same state, so what the dialogue stores is what the step prints.
 * The callbacks hold state and options by reference and must not outlive them. The laser page of
 * mode 1 is no row but a direct call with that mode's state.
 */
#include "laser/laser_modes.h"

#include <utility>

#include "laser/lease_form.h"
#include "laser/new_york_laser.h"

namespace renewals::laser {

run::Mode market_rent_mode(Mode4State& state) {
  run::Mode mode;
  mode.menu_line = "  4=MARKET RENT - LASER";
  mode.selection = {run::Leases::apartment, true};
  mode.printer = run::PrinterUse::laser;
  mode.questions = [&state](run::RunContext& context) {
    return market_rent_dialogue(context.answers, context.printer, state);
  };
  mode.tenant_step = [&state](run::RunContext& context) {
    market_rent_tenant_step(context.answers, context.printer, context.run, context.building, context.tenant,
                            context.second(), state, context.offer_kept());
  };
  return mode;
}

run::Mode garage_only_mode(Mode5State& state, std::string phone) {
  run::Mode mode;
  mode.menu_line = "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER";
  mode.asks_letters = false;
  mode.selection = {run::Leases::garage_tenant_garage, true};
  mode.printer = run::PrinterUse::laser;
  mode.questions = [&state, phone](run::RunContext& context) {
    return garage_only_dialogue(context.answers, context.printer, state, phone);
  };
  // The phone is copied into questions and moved only here, in its last use. Moving it earlier
  // could leave this callback an empty number for the tax sentence.
  mode.tenant_step = [&state, phone = std::move(phone)](run::RunContext& context) {
    garage_lease_copies(context.printer, context.run, context.building, context.tenant, context.second(), state, phone,
                        context.offer_kept());
  };
  return mode;
}

run::Mode state_form_mode(Mode6State& state, newyork::RenewalOptions& options) {
  run::Mode mode;
  mode.menu_line = "  6=NEW YORK STATE (LASER)";
  mode.selection = {run::Leases::apartment_or_garage_tenant, false};
  mode.printer = run::PrinterUse::laser;
  // The dialogue writes the answers into options, which tenant_step reads later, so both must
  // capture the same object and not a copy.
  mode.questions = [&state, &options](run::RunContext& context) {
    return state_form_dialogue(context.answers, context.printer, context.run, state, options);
  };
  mode.tenant_step = [&state, &options](run::RunContext& context) {
    state_form_tenant_step(context.printer, context.run, context.building, context.tenant, context.second(), state,
                           options, context.offer_kept());
  };
  return mode;
}

void new_york_laser_page(run::RunContext& context, newyork::Mode1State& state, const newyork::RenewalOptions& options) {
  laser_new_york_letter(context.printer, context.run, context.building, context.tenant, context.second(), options,
                        state.dates, state.laser, context.offer_kept(), &state.run_lines);
}

}  // namespace renewals::laser
