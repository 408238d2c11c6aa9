// The New York letter of mode 1 on the regular printer: 84 lines per tenant.
#pragma once

#include <optional>

#include "newyork/dates.h"
#include "newyork/options.h"
#include "newyork/term.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::newyork {

/// The lines of the form that are the same for every tenant of a run (line 9, the expiry
/// date; lines 38 to 67, the renewal dates, the attachments and the empty lines below them),
/// laid out by the run's first letter and copied into the others; and the terms' percentage
/// figures. A run starts with none.
struct RunLines {
  std::optional<printer::Printer::LaidOut> expiry;
  std::optional<printer::Printer::LaidOut> dates;
  TermPercentages percentages;
};

/// Prints what lay_out prints; with run_lines, the first time it is laid out and kept there,
/// and after that the kept lines are copied (they must start at the same column each time).
template <typename LayOut>
void same_for_the_run(printer::Printer& out, RunLines* run_lines,
                      std::optional<printer::Printer::LaidOut> RunLines::*kept, const LayOut& lay_out) {
  if (run_lines != nullptr && (run_lines->*kept).has_value()) {
    out.print(*(run_lines->*kept));
    return;
  }
  const printer::Printer::Mark mark = out.mark();
  lay_out();
  if (run_lines != nullptr) run_lines->*kept = out.since(mark);
}

/// Prints the 84-line form for the selected tenant (mode 1, PRINTER "R") and sends it to the
/// printer whole through the recovery (location print_new_york): a printer fault answered
/// "R" sends the same form again, "E" throws RunAbandoned with nothing of the form sent. No
/// control sequence or form feed is sent, so forms follow each other at 84 lines apiece.
/// Reads LETTER-DATE, EXPIRE-DATE, PCT-2YR, BLDG, the building values, the tenant record of
/// ACCT with its current amounts, NAME2 (second per-building file, when NAME2-FLAG is not
/// "N"), INCLUDE-GARAGE, LAWFUL-PROVISIONS, WRITTEN-AGREEMENTS and the run's renewal dates;
/// calls the address routine and the renewal term routine (term 2 only when PCT-2YR is not
/// 0). The additional security of each term is its total less CUR-SEC-AMT, printed when 0 or
/// more; line 9's century is "20" for an expiry year of 80 or less, otherwise "19". Each
/// term's total, garage column and additional security go into offer as printed. With
/// run_lines, the lines that are the same for every tenant of the run are laid out once.
void new_york_letter(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                     const run::SelectedTenant& tenant, const run::SecondFile& second, const RenewalOptions& options,
                     const RenewalDates& dates, run::Offer* offer = nullptr, RunLines* run_lines = nullptr);

}  // namespace renewals::newyork
