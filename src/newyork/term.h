// The renewal term routine: the amounts of one renewal term on one line of the New York
// letter, regular or laser.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "format/picture.h"
#include "newyork/options.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::newyork {

/// The columns of the four items of a term line.
struct TermColumns {
  int percentage;
  int increase;
  int garage;
  int total;
};

/// The columns for PRINTER and COLUMN-SHIFT: regular 20, 27 + COLUMN-SHIFT, 55, 66;
/// otherwise (the laser printer) 22, 27 + COLUMN-SHIFT, 60, 71.
TermColumns term_columns(run::PrinterChoice printer, std::int16_t column_shift);

/// The percentage column of each term as a run's letters print it: the run's percentage is
/// the same for every tenant, so its figure is made by the first letter and kept with the
/// value it shows (a percentage of another value is laid out anew and kept instead).
struct TermPercentages {
  struct Kept {
    float value;
    format::Figure text;
  };
  std::array<std::optional<Kept>, 2> terms;  // term 1, term 2

  /// figure_in_full(value, "#.##") for term (1 or 2).
  const format::Figure& of(int term, float value);
};

struct TermResult {
  double term_total = 0;  // TERM-TOTAL, the new monthly total, handed back in ROUND-VALUE
  double sm_current = 0;  // SM-CURRENT: the current parking amount when the SM rule applied
};

/// Prints the percentage, the dollar increase, the garage column and the new monthly total
/// of term (1 or 2) on the current printer line, in the columns given. Never ends the line.
/// Reads the run's percentages and minimum-rent override, INCLUDE-GARAGE, the tenant's
/// current amounts, STATUS-CODE, PARK-BASE-RENT and, for the SM rule, RENT-NOTE of the
/// second per-building file.
///
/// When the override applies (MIN-RENT-TEST) the percentage column stays blank and the
/// increase is YEAR-OVERRIDE-AMT(term) as entered, for garage tenants too. Otherwise the
/// percentage is printed and a garage tenant (STATUS-CODE "G") gets no increase and its
/// renewed garage rent whatever INCLUDE-GARAGE says. The garage column: INCLUDE-GARAGE "N"
/// applies the SM rule (see sm_step); otherwise the renewed garage rent, or empty when
/// CUR-PARK-RENT is 0. The factors TERM-PCT / 100 and (TERM-PCT + 100) / 100 are singles,
/// widened before they multiply the rents; the increase and the renewed garage rent are
/// rounded to cents, the SM amount and the total are not. The total is increase + rent +
/// garage column, or the garage column alone for a garage tenant. The total goes into offer
/// as the term's rent, the garage column as its garage rent, each as printed. With
/// percentages, the percentage's figure is the one kept there for the run.
TermResult renewal_term(printer::Printer& out, const run::RunParameters& run, const RenewalOptions& options,
                        const run::SelectedTenant& tenant, const run::SecondFile& second, TermColumns columns, int term,
                        run::Offer* offer = nullptr, TermPercentages* percentages = nullptr);

/// MIN-RENT-TEST: MIN-RENT-OVERRIDE is not 0 and CUR-APT-RENT is below it, compared in double
/// after widening MIN-RENT-OVERRIDE. A rent equal to it gets the percentage.
bool min_rent_test(const run::RunParameters& run, double cur_apt_rent);

/// SM-STEP, the yearly step of the parking amount, from a RENT-NOTE that begins with "SM":
/// with p the position (from 1) of its first ".", the text-to-number value of the p - 4
/// characters from position 7 ("SM    12.50" gives 12.5; a "." at position 4 gives the
/// empty text, 0). When the note has no "." or its first "." stands before position 4, the
/// amount is read from position 7 to the end of the note instead ("SM    12" gives 12,
/// "SM.   7.5" gives 7.5). Text that does not begin with a number gives 0.
double sm_step(std::string_view rent_note);

}  // namespace renewals::newyork
