#include "run/dialogue.h"

#include <string>

#include "format/text.h"
#include "platform/terminal.h"
#include "run/expiry.h"

namespace renewals::run {

namespace {

/// The line a real screen shows on row 24 while the expiry date is asked again: the form the
/// answer must have. A scripted run shows nothing, as before.
constexpr std::string_view date_form = "TYPE THE DATE AS MM/DD/YY, FOR EXAMPLE 01/31/27";

/// Shows date_form on row 24, the prompt that follows kept above it: at the foot of the screen
/// the questions move up a row first.
void show_date_form(ask::Screen& screen) {
  if (!screen.terminal().interactive()) return;
  constexpr int form_row = platform::screen_rows - 1;
  if (screen.cursor().row >= form_row) {
    screen.end_line();
    screen.move_to({form_row - 1, 1});
  }
  const platform::Position saved = screen.cursor();
  screen.move_to({form_row, 1});
  screen.colours(ask::prompt_colours);
  screen.show(date_form);
  screen.move_to(saved);
}

/// Blanks row 24 again once the date has been answered.
void clear_date_form(ask::Screen& screen) {
  if (!screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({platform::screen_rows - 1, 1});
  screen.show(std::string(date_form.size(), ' '));
  screen.move_to(saved);
}

}  // namespace

void common_dialogue(ask::Answers& answers, RunParameters& run, bool asks_letters) {
  ask::Screen& screen = answers.screen();
  for (bool range_done = false; !range_done;) {
    screen.end_line();
    screen.show("FROM ");
    screen.show("BUILDING N0. (1-198)");
    const std::string from = answers.item(" (A=ALL):");
    if (from == "A") {
      run.bldg = 1;
      run.thru_bldg = run.bldg_count;
      break;
    }
    const auto bldg = ask::integer_value(from);
    if (!bldg || *bldg < 1 || *bldg > run.bldg_count) continue;
    run.bldg = *bldg;
    run.thru_bldg = answers.integer("THRU BUILDING NO. (1-198):");
    range_done = run.bldg <= run.thru_bldg && run.thru_bldg <= run.bldg_count;
  }

  run.start_acct = 0;
  if (answers.yes_no("RESTART MID-BLDING (Y-N):")) {
    do {
      screen.show("ACCOUNT NO. (10-998)");
      run.start_acct = answers.integer(" TO BEGIN WITH:");
    } while (run.start_acct < 10 || run.start_acct > 998);
  }

  if (asks_letters) {
    do {
      screen.end_line();
      run.status_letters = answers.line("STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):");
    } while (run.status_letters.empty() || run.status_letters.size() > 8);
    for (;;) {
      run.pass_letters = answers.line("ACTION CODE LETTER(S) TO PASS (A-Z LETTERS):");
      bool letters_only = true;
      for (const char c : run.pass_letters) letters_only = letters_only && c >= 'A' && c <= 'Z';
      if (letters_only) break;
    }
  }

  for (bool refused = false;; refused = true) {
    screen.end_line();
    if (refused) show_date_form(screen);
    // The year is the answer's last two characters: a blank typed after the date, which the
    // screen does not show, is not part of it.
    run.expire_date = format::trim_end(answers.line("LEASES EXPIRE (MM/DD/YY):"));
    if (refused) clear_date_form(screen);
    if (const auto codes = expiry_codes(run.expire_date)) {
      run.exp_code = codes->exp_code;
      run.renew_exp_code = codes->renew_exp_code;
      run.next_month = codes->next_month;
      run.next_year = codes->next_year;
      run.renew_start_code = codes->renew_start_code;
      run.commence_date = commence_date(run.next_month, run.next_year);
      break;
    }
  }
}

}  // namespace renewals::run
