/*
 * Sets up a New York run and prints its regular-printer letters. The questions step settles the
 * percentages and options, then the printer, and last derives the renewal dates and empties the
 * kept lines in the shared state. The tenant step prints from that state, so it relies on the
 * questions having returned true.
 */
#include "newyork/mode1.h"

#include <string>
#include <utility>

#include "format/text_number.h"
#include "newyork/letter.h"
#include "printer/top_margin.h"

namespace renewals::newyork {

namespace {

/// "# OF COPIES (1,2,3):" until 1, 2 or 3; sets COPIES-CHOSEN from COPIES-CMD.
void copies_question(ask::Answers& answers, run::RunParameters& run) {
  for (;;) {
    run.copies_cmd = printer::pcl::copies_one;
    const std::string copies = answers.item("# OF COPIES (1,2,3):");
    // Each round starts again from the one-copy command, so "1" needs no change and a refused
    // answer leaves nothing behind.
    run.copies_chosen = run.copies_cmd;
    if (copies == "1") return;
    const double value = format::text_to_number(copies);
    // The digit typed first becomes the count; an answer such as "+3" whose first character
    // is not that digit would send a broken command, so it is asked again.
    if (value < 2 || value > 3 || (copies[0] != '2' && copies[0] != '3')) continue;
    // Index 2 is the digit of "&l1X": "3" gives "&l3X", and "2.5", being within range, counts as
    // 2.
    run.copies_chosen[2] = copies[0];
    return;
  }
}

}  // namespace

void print_alignment_pattern(printer::Printer& out, std::string_view letter_date) {
  out.tab(59);
  out.text(letter_date);
  out.end_line();
  for (int i = 0; i < 4; ++i) {
    out.tab(3);
    out.text(std::string(37, 'X'));
    out.end_line();
  }
  // One date line, four X lines and these 79 make 84, the length of a letter, so the next form
  // starts at the same height.
  for (int i = 0; i < 79; ++i) out.end_line();
  out.send(ask::Location::print_alignment);
}

bool mode1_printer(ask::Answers& answers, printer::Printer& out, run::RunParameters& run, printer::LaserState& laser) {
  const bool laser_printer = answers.letter("(L)ASER OR (R)EGULAR PRINTER:", "LR", ask::Read::line) == 'L';
  run.printer = laser_printer ? run::PrinterChoice::laser : run::PrinterChoice::regular;
  if (laser_printer) {
    copies_question(answers, run);
    return printer::top_margin_dialogue(answers, out, run.copies_chosen, run.copies_cmd, laser);
  }
  // The question comes before the pattern, so a "Y" at once prints nothing.
  while (!answers.yes_no("ALIGNMENT OK (Y-N):", ask::Read::item, ask::Blank::before)) {
    print_alignment_pattern(out, run.letter_date);
  }
  return true;
}

void new_york_renewal_options(ask::Answers& answers, RenewalOptions& options) {
  include_garage(answers, options);
  attachments(answers, options);
}

void new_york_regular_page(run::RunContext& context, Mode1State& state, const RenewalOptions& options) {
  new_york_letter(context.printer, context.run, context.building, context.tenant, context.second(), options,
                  state.dates, context.offer_kept(), &state.run_lines);
}

run::Mode new_york_mode(Mode1State& state, RenewalOptions& options) {
  run::Mode mode;
  mode.menu_line = "  1=NEW YORK";
  mode.selection = {run::Leases::apartment_or_garage_tenant, false};
  mode.printer = run::PrinterUse::chosen_in_run;
  mode.questions = [&state, &options](run::RunContext& context) {
    ask::Answers& answers = context.answers;
    percentages_and_confirmation(answers, context.run, [&] {
      minimum_rent_override(answers, context.run);
      new_york_renewal_options(answers, options);
    });
    if (!mode1_printer(answers, context.printer, context.run, state.laser)) return false;
    state.dates = renewal_dates(context.run.expire_date);
    // The kept lines hold the previous run's expiry and renewal dates; left in place, they would
    // be copied into this run's letters.
    state.run_lines = {};
    return true;
  };
  mode.tenant_step = [&state, &options](run::RunContext& context) { new_york_regular_page(context, state, options); };
  return mode;
}

}  // namespace renewals::newyork
