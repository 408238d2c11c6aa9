/*
 * Fills in the two steps of mode 1, which share the caller's state: the questions store the
 * renewal dates there and the tenant step passes them to the letter.
 */
#include "newyork/install.h"

#include <utility>

#include "newyork/letter.h"
#include "printer/top_margin.h"
#include "run/dialogue.h"

namespace renewals::newyork {

void install_mode1(run::ModeTable& table, Mode1State& state, RenewalOptions& options,
                   std::function<void(run::RunContext&)> laser_page) {
  run::ModeSteps& steps = table.mode(1);
  steps.questions = [&state, &options](run::RunContext& context) {
    run::percentages_and_confirmation(context, [&] { renewal_options(context, options); });
    const bool printing = run::mode1_printer(context, [&] {
      return printer::top_margin_dialogue(context.answers, context.printer, context.run, state.laser);
    });
    if (!printing) return false;
    state.dates = renewal_dates(context.run.expire_date);
    return true;
  };
  steps.tenant_step = [&state, &options, laser_page = std::move(laser_page)](run::RunContext& context) {
    // Calling an empty std::function throws bad_function_call, so laser_page is tested before use
    // and the regular letter takes over when it is empty.
    if (context.run.printer == "L" && laser_page) {
      laser_page(context);
      return;
    }
    new_york_letter(context, options, state.dates);
  };
}

}  // namespace renewals::newyork
