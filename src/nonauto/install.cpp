/*
 * Wires modes 2 and 3 and the editor into the mode table, as lambdas that refer to the caller's
 * state and options. In a run the questions open the letter text file, the scan start loads it
 * into the state and hands it to the printout, and each tenant step prints from there. That order
 * is required: loading throws when no letter text file is open.
 */
#include "nonauto/install.h"

#include "nonauto/amounts.h"
#include "nonauto/dialogue.h"
#include "nonauto/editor.h"
#include "nonauto/letter.h"
#include "run/dialogue.h"

namespace renewals::nonauto {

namespace {

constexpr int mode2_style = 2;
constexpr int mode3_style = 3;

}  // namespace

void mode3_tenant_step(run::RunContext& context, Mode3State& state, const newyork::RenewalOptions& options) {
  // The state is shared by all tenants of the run, so without this reset one tenant's new amounts
  // would carry over into the next letter.
  state.amounts = TenantAmounts{};
  if (tenant_dialogue_held(state.parameters, options)) {
    if (!tenant_dialogue(context, state.parameters, options, state.amounts)) return;
  } else if (state.parameters.recurring()) {
    state.amounts.cur_recur = current_recurring(context.tenant.record, state.parameters);
  }
  print_mode3_letter(context, state.printout, options, state.parameters, state.amounts);
}

void install_mode2(run::ModeTable& table, Mode2State& state, newyork::RenewalOptions& options) {
  run::ModeSteps& steps = table.mode(2);
  steps.questions = [&options](run::RunContext& context) {
    run::percentages_and_confirmation(context, [&] { newyork::renewal_options(context, options); });
    open_run_letter_text(context, mode2_style);
    return true;
  };
  steps.scan_start = [&state](run::RunContext& context) {
    state.letter_text = load_run_letter_text(context);
    // The printout keeps a pointer to the text, so it must be given the state's own member and not
    // a temporary.
    state.printout.start(state.letter_text);
  };
  steps.tenant_step = [&state, &options](run::RunContext& context) {
    print_mode2_letter(context, state.printout, options);
  };
  steps.tenant_file_mode = [] { return platform::OpenMode::shared_read; };
}

void install_mode3(run::ModeTable& table, Mode3State& state, newyork::RenewalOptions& options) {
  run::ModeSteps& steps = table.mode(3);
  steps.questions = [&state, &options](run::RunContext& context) {
    mode3_dialogue(context, state.parameters, options);
    open_run_letter_text(context, mode3_style);
    return true;
  };
  steps.scan_start = [&state](run::RunContext& context) {
    state.letter_text = load_run_letter_text(context);
    state.printout.start(state.letter_text);
  };
  steps.tenant_step = [&state, &options](run::RunContext& context) { mode3_tenant_step(context, state, options); };
  // The flag is read when the step is called, not when it is installed, so the value set by then
  // decides the open mode.
  steps.tenant_file_mode = [&state] {
    return state.parameters.update_flag == "Y" ? platform::OpenMode::read_write : platform::OpenMode::shared_read;
  };
}

void install_editor(run::ModeTable& table) { table.editor = letter_editor; }

}  // namespace renewals::nonauto
