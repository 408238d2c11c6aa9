// Mode 1, the New York letter: its row of the mode table, its printer choice and the
// alignment pattern of the regular printer.
#pragma once

#include <string_view>

#include "ask/answers.h"
#include "newyork/dates.h"
#include "newyork/letter.h"
#include "newyork/options.h"
#include "printer/pcl.h"
#include "printer/printer.h"
#include "run/mode_table.h"
#include "run/parameters.h"

namespace renewals::newyork {

/// What a mode-1 run keeps beside the run parameters and the renewal options: the run's
/// renewal dates, the lines of its letters that are the same for every tenant (made anew at
/// each run's questions) and, on the laser printer, TOP-MARGIN and the positions sent.
struct Mode1State {
  RenewalDates dates;
  printer::LaserState laser;
  RunLines run_lines;  // the lines of the run's letters the same for every tenant (either printer)
};

/// The alignment pattern of the regular printer: LETTER-DATE at column 59, four lines of 37
/// "X" in columns 3 to 39, then empty lines to 84 lines in all; sent at print_alignment.
void print_alignment_pattern(printer::Printer& out, std::string_view letter_date);

/// The printer of a mode-1 run: "(L)ASER OR (R)EGULAR PRINTER:" (a line answer, "L" or
/// "R"). For the laser printer COPIES-CMD is "&l1X" and "# OF COPIES (1,2,3):" puts the
/// digit of a 2 or a 3 in place of its "1" in COPIES-CHOSEN (an answer whose first character
/// is not that digit, such as "+3", is asked again), then the top-margin dialogue; for the
/// regular printer "ALIGNMENT OK (Y-N):" after an empty line, each "N" printing the
/// alignment pattern. Sets PRINTER, COPIES-CMD and COPIES-CHOSEN, and TOP-MARGIN and the
/// positions of laser. Returns false when the operator ends the run at the top margin.
bool mode1_printer(ask::Answers& answers, printer::Printer& out, run::RunParameters& run, printer::LaserState& laser);

/// The renewal options of a mode-1 run: whether garage rent is included, and the attachment
/// counts.
void new_york_renewal_options(ask::Answers& answers, RenewalOptions& options);

/// The 84-line New York letter of the selected tenant on the regular printer, with the run's
/// renewal dates of state.
void new_york_regular_page(run::RunContext& context, Mode1State& state, const RenewalOptions& options);

/// Mode 1's row: "  1=NEW YORK", the status and action letters, the apartment lease or a
/// garage tenant's garage lease. Its questions: the percentages, the minimum-rent override,
/// whether garage rent is included and the attachments, the confirmation, the printer, then
/// the renewal dates from EXPIRE-DATE. Its tenant step: the regular page (the program's mode
/// table gives it the laser page of the laser printer beside it). state and options must
/// outlive the table.
run::Mode new_york_mode(Mode1State& state, RenewalOptions& options);

}  // namespace renewals::newyork
