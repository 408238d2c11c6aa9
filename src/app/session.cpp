#include "app/session.h"

#include <optional>

#include "app/program_modes.h"
#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "history/session.h"
#include "printer/printer.h"
#include "printer/tenant_pdfs.h"
#include "run/building_table.h"
#include "run/context.h"
#include "run/mode_menu.h"

namespace renewals::app {

namespace {

/// Sends what is left at the end of the session; a printer that fails here may be retried or
/// given up.
void finish_printing(printer::Printer& out) {
  try {
    out.end_job();
  } catch (const ask::RunAbandoned&) {
    out.discard();
  } catch (const ask::EndOfInput&) {
    out.discard();
  }
}

}  // namespace

Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files) {
  return run_session(settings, terminal, device, files, nullptr);
}

Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files, run::HistoryOpener open_history,
                    std::vector<printer::StationerySpan>* spans) {
  ask::Screen screen(terminal);
  ask::Waits waits;
  ask::Answers answers(screen, waits);
  ask::Recovery recovery(screen, waits);
  // A print command is run again on the whole job when the operator answers "R".
  const bool command = !settings.printer.empty() && settings.printer.front() == '|';
  printer::Printer out(device, recovery, command ? printer::Resend::whole_job : printer::Resend::page);
  // A check run writes no tenant's file either: it prints nothing.
  std::optional<printer::TenantPdfs> tenant_pdfs;
  if (!settings.pdf_dir.empty() && !settings.check) {
    tenant_pdfs.emplace(settings.pdf_dir, &settings.stationery);
    out.watch(&*tenant_pdfs);
  }
  run::RunParameters run;
  run.check = settings.check;
  run.only = settings.only;
  run::BuildingValues building;
  run::SelectedTenant tenant;
  run::SessionHistory kept;
  kept.open = std::move(open_history);
  kept.where = history_path(settings);
  kept.session = history::this_session(settings.data_prefix, settings.printer);
  run::MenuContext context{screen, answers, recovery, out, files, settings.data_prefix, run, building, tenant, kept};
  Modes modes(settings);
  run::ModeTable& table = modes.table();
  // A check session saves no letter text: the editors are not offered.
  if (settings.check) {
    for (run::Mode& mode : table) mode.letter_editor = nullptr;
  }

  try {
    try {
      run::read_building_table(recovery, files, settings.data_prefix, run);
    } catch (const ask::RunAbandoned&) {
      // "E" at a failure of the building table: the mode menu, with no building to choose.
    }
    const run::MenuExit exit = run::mode_menu(context, table);
    finish_printing(out);
    if (spans != nullptr) *spans = out.stationery_spans();
    screen.colours({7, 0});
    screen.clear();
    terminal.flush();
    return exit == run::MenuExit::exit ? Outcome::exit_to_menu : Outcome::end_of_input_at_menu;
  } catch (const ask::EndOfInput&) {
    out.discard();
    try {
      out.end_job();
    } catch (...) {
    }
    if (spans != nullptr) *spans = out.stationery_spans();
    terminal.flush();
    return Outcome::end_of_input_in_run;
  }
}

}  // namespace renewals::app
