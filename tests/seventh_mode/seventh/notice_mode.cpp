/*
 * Builds a mode from a menu line, a selection rule and two callbacks that share one NoticeState:
 * the question stores the date, and the step for each tenant prints it.
 */
#include "seventh/notice_mode.h"

#include "data/field.h"
#include "data/layouts.h"

namespace renewals::seventh {

run::Mode notice_mode(NoticeState& state) {
  run::Mode mode;
  mode.menu_line = "  7=RENT NOTICE";
  mode.selection = {run::Leases::apartment, false};
  // Captures state by reference, so the tenant step sees this answer and a later run's answer
  // replaces it.
  mode.questions = [&state](run::RunContext& context) {
    state.notice_date = context.answers.line("NOTICE DATE (MM/DD/YY):");
    return true;
  };
  mode.tenant_step = [&state](run::RunContext& context) {
    printer::Printer& out = context.printer;
    out.text(data::get(context.tenant.record, data::tenant::tenant_name));
    out.tab(30);
    out.text(data::get(context.tenant.record, data::tenant::apt_no));
    out.tab(40);
    out.text("NOTICE OF " + state.notice_date);
    out.form_feed();
    out.end_line();
    out.send(ask::Location::print_regular_letter);
  };
  return mode;
}

}  // namespace renewals::seventh
