/*
 * Supplies the mode menu with the rows for the automatic and the non-automatic letter, each a set
 * of callbacks over state and options owned by the caller. The questions fill the options and open
 * the letter text file, the scan start loads the text from that file and resets its printout, and
 * the tenant step then prints one letter per selected tenant, so the callbacks depend on running
 * in that order. The non-automatic step also decides whether a tenant gets a letter at all and
 * whether the new amounts are stored.
 */
#include "nonauto/nonauto_modes.h"

#include <optional>

#include "nonauto/amounts.h"
#include "nonauto/dialogue.h"
#include "nonauto/editor.h"
#include "nonauto/letter.h"

namespace renewals::nonauto {

namespace {

// These numbers select the letter text file: open_run_letter_text takes "B-APT.LS2" for 2 and
// "B-APT.LSE" for 3.
constexpr int automatic_style = 2;
constexpr int non_automatic_style = 3;

/// The editor of a letter style, from the mode menu.
std::function<void(run::MenuContext&)> editor_of(int style) {
  // The style is captured by value because the returned function is called after editor_of has
  // ended.
  return [style](run::MenuContext& context) {
    letter_editor(context.screen, context.recovery, context.files, context.prefix, style);
  };
}

}  // namespace

void mode3_tenant_step(run::RunContext& context, Mode3State& state, const newyork::RenewalOptions& options) {
  // The state lasts for the whole run, so without this reset one tenant's amounts would carry over
  // to the next.
  state.amounts = TenantAmounts{};
  if (state.parameters.recur_setup)
    state.amounts.cur_recur = current_recurring(context.tenant.record, state.parameters);
  // What the letter would offer, the amounts completed as it completes them.
  const auto nothing_offered = [&] {
    // Works on a copy, so that testing leaves state.amounts as the dialogue and the letter expect
    // to find them.
    TenantAmounts completed = state.amounts;
    complete_renewal_amounts(completed, state.parameters, options.apt_sec_mult, options.park_sec_mult,
                             tenant_basis(context.tenant));
    return offers_nothing(completed);
  };
  // A tenant with nothing to offer is passed: no letter, no write. The dialogue is not held
  // for one whose amounts are all computed (its only question would be "IS ABOVE CORRECT
  // (Y-N):", whose "N" asks it again); where it asks amounts, the amounts typed decide.
  if (tenant_dialogue_held(state.parameters, options) &&
      (tenant_dialogue_asks_amount(state.parameters, options, context.tenant) || !nothing_offered())) {
    if (!tenant_dialogue(context.answers, context.tenant, state.parameters, options, state.amounts)) {
      context.offer.passed_at_typed_rent = true;
      return;
    }
  }
  if (state.parameters.recur_setup) context.offer.current_recurring = state.amounts.cur_recur;
  // Tested again because the dialogue may have changed the amounts since the first test. The
  // current recurring amount is set in the offer just before, so it is there even when the tenant
  // gets no letter.
  if (nothing_offered()) {
    context.offer.nothing_to_offer = true;
    return;
  }
  print_non_automatic_letter(context.printer, context.run, context.building, context.tenant, context.second(),
                             state.printout, options, state.parameters, state.amounts, context.offer_kept());
  // Stays empty when UPDATE-FLAG is off, which is what skips the write at the end. The encoding
  // follows the letter because printing it completes state.amounts.
  std::optional<data::TenantFileRecord> updated;
  if (state.parameters.update_flag) {
    const RenewalCodes codes{context.run.renew_start_code, context.run.renew_exp_code};
    updated = encode_tenant_update(context.recovery, context.tenant, state.amounts, state.parameters, codes);
  }
  end_regular_letter(context.printer);
  if (updated) write_tenant_update(context.recovery, context.open, context.tenant, *updated);
}

void automatic_renewal_options(ask::Answers& answers, newyork::RenewalOptions& options) {
  newyork::include_garage(answers, options);
  newyork::garage_security(answers, options);
  newyork::apartment_security(answers, options, newyork::AutomaticSecurity::refused);
}

run::Mode automatic_mode(Mode2State& state, newyork::RenewalOptions& options) {
  run::Mode mode;
  mode.menu_line = "  2=AUTOMATIC % INCREASE";
  mode.selection = {run::Leases::apartment_or_any_garage, false};
  mode.questions = [&options](run::RunContext& context) {
    ask::Answers& answers = context.answers;
    // The option questions are handed over as a callback, so percentages_and_confirmation
    // determines when they are asked. The letter text file is opened only once it has returned.
    newyork::percentages_and_confirmation(answers, context.run, [&] { automatic_renewal_options(answers, options); });
    open_run_letter_text(context.recovery, context.files, context.prefix, automatic_style, context.open);
    return true;
  };
  mode.scan_start = [&state](run::RunContext& context) {
    state.letter_text = load_run_letter_text(context.recovery, context.open);
    // Must follow every load: blocks laid out from the earlier text would otherwise be printed
    // again with the old wording.
    state.printout.start(state.letter_text);
  };
  mode.tenant_step = [&state, &options](run::RunContext& context) {
    print_automatic_letter(context.printer, context.run, context.building, context.tenant, context.second(),
                           state.printout, options, context.offer_kept());
    end_regular_letter(context.printer);
  };
  mode.letter_editor = editor_of(automatic_style);
  return mode;
}

run::Mode non_automatic_mode(Mode3State& state, newyork::RenewalOptions& options) {
  run::Mode mode;
  mode.menu_line = "  3=NON-AUTOMATIC";
  mode.selection = {run::Leases::apartment_or_garage_tenant, false};
  mode.questions = [&state, &options](run::RunContext& context) {
    mode3_dialogue(context.answers, context.run, state.parameters, options);
    open_run_letter_text(context.recovery, context.files, context.prefix, non_automatic_style, context.open);
    return true;
  };
  mode.scan_start = [&state](run::RunContext& context) {
    state.letter_text = load_run_letter_text(context.recovery, context.open);
    state.printout.start(state.letter_text);
  };
  mode.tenant_step = [&state, &options](run::RunContext& context) { mode3_tenant_step(context, state, options); };
  // Reads the flag when called, not when the row is built, because mode3_dialogue sets it only
  // later, during the questions.
  mode.updates_tenant_files = [&state] { return state.parameters.update_flag; };
  mode.letter_editor = editor_of(non_automatic_style);
  return mode;
}

}  // namespace renewals::nonauto
