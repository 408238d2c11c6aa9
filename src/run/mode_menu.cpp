#include "run/mode_menu.h"

#include <cassert>
#include <string>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "printer/pcl.h"
#include "run/last_run.h"
#include "run/one_run.h"
#include "run/summary.h"

namespace renewals::run {

namespace {

std::int16_t text_value(std::string_view text) { return ask::integer_value(text).value_or(0); }

void show_menu(ask::Screen& screen, const ModeTable& table) {
  screen.colours(ask::heading_colours);
  screen.clear();
  screen.show("LEASE RENEWAL LETTER MODES ARE:");
  screen.end_line();
  screen.end_line();
  screen.colours(ask::prompt_colours);
  for (const Mode& mode : table) {
    screen.show(mode.menu_line);
    screen.end_line();
  }
  screen.end_line();
}

/// After "E" at the error line: what the run printed but did not send is thrown away, and
/// when it was the printer that failed, its print job is given up (a print command is not
/// given the failed job again with the next run's pages).
void abandon_failed_job(MenuContext& context) {
  const std::optional<ask::Failure>& failure = context.recovery.abandoned();
  if (failure && is_printer_error(failure->code)) {
    context.printer.abandon_job();
  } else {
    context.printer.discard();
  }
}

/// The mode of the last run: the row of MODE, none before the first run.
const Mode* last_mode(const ModeTable& table, const RunParameters& run) {
  if (run.mode < 1 || static_cast<std::size_t>(run.mode) > table.size()) return nullptr;
  return &table[static_cast<std::size_t>(run.mode - 1)];
}

/// Whether the last run used the laser printer.
bool laser_used(const Mode* mode, const RunParameters& run) {
  return (mode != nullptr && mode->printer == PrinterUse::laser) || run.printer == PrinterChoice::laser;
}

/// The summary of the last run on a row (25, or 24 for the line above it) of an interactive
/// screen, the cursor left where it was.
void show_summary(ask::Screen& screen, const std::string& summary, int row = platform::screen_rows) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({row, 1});
  screen.colours(ask::prompt_colours);
  screen.show(summary.substr(0, platform::screen_columns - 1));
  screen.move_to(saved);
}

void clear_summary(ask::Screen& screen, const std::string& summary, int row = platform::screen_rows) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({row, 1});
  screen.show(std::string(platform::screen_columns - 1, ' '));
  screen.move_to(saved);
}

}  // namespace

std::string mode_prompt(const ModeTable& table) {
  std::string editors;
  for (std::size_t n = 1; n <= table.size(); ++n) {
    if (!table[n - 1].letter_editor) continue;
    if (!editors.empty()) editors += ",";
    editors += std::to_string(n);
  }
  std::string prompt = "MODE #(1-" + std::to_string(table.size()) + ", ";
  if (!editors.empty()) prompt += "C+MODE#(" + editors + ")=CHANGE LETTER, ";
  return prompt + "E=EXIT):";
}

MenuExit mode_menu(MenuContext& context, const ModeTable& table) {
  assert(!table.empty() && table.size() <= 9 && "the mode prompt takes one digit");
  ask::Screen& screen = context.screen;
  RunParameters& run = context.run;
  const std::string prompt = mode_prompt(table);
  const auto modes = static_cast<std::int16_t>(table.size());
  std::string summary;
  std::string lacking;  // row 24: the tenants printed that the history lacks after "E" at its failure
  if (run.check) {
    summary = check_line;
    if (!screen.terminal().interactive()) screen.terminal().diagnostic(check_line);
  }
  LastRun record;
  for (;;) {
    // Step 1: every file of the last run is closed by now; the laser printer is reset after
    // a run that used it, and the run's print job ends.
    run.column_shift = 0;
    try {
      if (laser_used(last_mode(table, run), run)) printer::laser_reset(context.printer);
      context.printer.end_job();
    } catch (const ask::RunAbandoned&) {
      abandon_failed_job(context);
      if (auto line = failed_job(record, context.recovery.abandoned(), context.printer.resend())) summary = *line;
    }

    show_menu(screen, table);
    if (std::string notice = screen.take_notice(); !notice.empty()) summary = std::move(notice);
    std::string answer;
    for (;;) {
      screen.colours(ask::heading_colours);
      screen.show(prompt);
      show_summary(screen, summary);
      show_summary(screen, lacking, platform::screen_rows - 1);
      const auto typed = screen.read_line(false);
      clear_summary(screen, summary);
      clear_summary(screen, lacking, platform::screen_rows - 1);
      summary.clear();
      lacking.clear();
      if (!typed) return MenuExit::end_of_input;
      answer = *typed;
      screen.colours(ask::prompt_colours);
      if (!answer.empty() && (answer[0] == 'C' || answer[0] == 'E')) break;
      const auto mode = ask::integer_value(answer);
      if (answer.size() == 1 && mode && *mode >= 1 && *mode <= modes) {
        run.mode = *mode;
        break;
      }
    }
    if (answer[0] == 'E') return MenuExit::exit;

    try {
      if (answer[0] == 'C') {
        record = LastRun{};
        const int style = text_value(answer.substr(answer.size() - 1));
        if (style >= 1 && style <= modes) {
          const Mode& edited = table[static_cast<std::size_t>(style - 1)];
          if (edited.letter_editor) edited.letter_editor(context);
        }
        continue;
      }
      summary = one_run(context, table[static_cast<std::size_t>(run.mode - 1)], record);
    } catch (const ask::RunAbandoned&) {
      abandon_failed_job(context);
      if (record.started) {
        summary = failed_job(record, context.recovery.abandoned(), context.printer.resend()).value_or(how_far(record));
        if (record.not_in_history > 0) {
          // Above the line that says where to go on: what the history lacks.
          lacking = not_in_history(record);
          if (!screen.terminal().interactive()) screen.terminal().diagnostic(lacking);
        }
      }
    } catch (const platform::EscapeTyped&) {
      // Esc at a question before anything was printed: back to the menu, nothing to sum up.
      context.printer.discard();
    } catch (...) {
      context.printer.discard();
      throw;
    }
  }
}

}  // namespace renewals::run
