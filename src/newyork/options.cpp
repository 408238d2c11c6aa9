/*
 * Asks for the percentages, rent overrides, security multipliers and attachment counts of a
 * renewal run, and stores them in the run parameters and the options. Most questions loop until
 * the answer is within bounds, so callers receive checked values. percentages_and_confirmation
 * wraps a mode's own questions, and an "N" at its end starts the whole round again. Each question
 * function may therefore run several times in one run and must overwrite its earlier answers.
 */
#include "newyork/options.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "format/plain.h"
#include "format/text_number.h"

namespace renewals::newyork {

namespace {

/// A typed value held as a single; a value beyond the range of a single becomes an infinity
/// of its sign, which every bound below refuses.
float to_single(double value) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // The range is tested before the cast because converting a double that lies outside the range of
  // a single is undefined behaviour.
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) return value > 0 ? infinity : -infinity;
  return static_cast<float>(value);
}

/// " n YEAR $-AMOUNT OVER-RIDE:" after an empty line, answered on the same line.
float year_amount(ask::Answers& answers, int term) {
  ask::Screen& screen = answers.screen();
  screen.end_line();
  screen.show(format::plain_int(term));
  screen.show("YEAR $-AMOUNT OVER-RIDE:");
  return answers.single("");
}

}  // namespace

void percentages_and_confirmation(ask::Answers& answers, run::RunParameters& run,
                                  const std::function<void()>& own_questions) {
  ask::Screen& screen = answers.screen();
  do {
    screen.end_line();
    run.pct_1yr = answers.single("1-YEAR % INCREASE (XX.XX):");
    run.pct_2yr = answers.single("2-YEAR % (XX.XX, 0=NONE) :");
    screen.end_line();
    // Runs once per round, so the callback has to bear being repeated.
    own_questions();
  } while (!answers.yes_no("IS ABOVE CORRECT (Y-N):", ask::Read::line));
}

void minimum_rent_override(ask::Answers& answers, run::RunParameters& run) {
  // This function and minimum_dollar_increase both fill year_override_amt; the flag tells the two
  // uses apart, false here and true there after a "Y".
  run.min_amt_flag = false;
  for (;;) {
    run.min_rent_override = answers.single("OVER-RIDE $-AMT ON MINIMUM RENT OF (0=NONE OR XXX):");
    // A 0 returns at once and leaves the year amounts as they were, so min_rent_override must be
    // looked at before them.
    if (run.min_rent_override == 0) return;
    if (run.min_rent_override >= 300 && run.min_rent_override <= 1700) break;
  }
  for (int term = 1; term <= 2; ++term) run.year_override_amt(term) = year_amount(answers, term);
  answers.screen().end_line();
}

void minimum_dollar_increase(ask::Answers& answers, run::RunParameters& run) {
  run.min_amt_flag = answers.yes_no("MINIMUM $-AMT INCREASE (Y-N):");
  if (!run.min_amt_flag) return;
  for (int term = 1; term <= 2; ++term) {
    // Each term has its own loop, so a refused second-year amount does not ask for the first
    // again. The bounds themselves pass: 15 and 100 are taken, 14 is asked again.
    do {
      run.year_override_amt(term) = year_amount(answers, term);
    } while (run.year_override_amt(term) < 15 || run.year_override_amt(term) > 100);
  }
  answers.screen().end_line();
}

void include_garage(ask::Answers& answers, RenewalOptions& options) {
  // Cleared before the question so that a multiplier from an earlier round cannot outlast an "N";
  // garage_security sets it again only when the garage is included, and so has to come after this.
  options.park_sec_mult = 0;
  options.include_garage = answers.yes_no("INCLUDE GARAGE RENT (Y-N):");
}

void garage_security(ask::Answers& answers, RenewalOptions& options) {
  if (options.include_garage) {
    do {
      options.park_sec_mult = answers.single("SECURITY ON GARAGE IS (0=NONE, 1=1, 2=2, 3=1.5) X RENT:");
    } while (options.park_sec_mult < 0 || options.park_sec_mult > 3);
    // The answer 3 is a code for one and a half times the rent, so it is replaced only after the
    // range test; 1 and 2 stand for themselves.
    if (options.park_sec_mult == 3) options.park_sec_mult = 1.5F;
  }
  answers.screen().end_line();
}

void apartment_security(ask::Answers& answers, RenewalOptions& options, AutomaticSecurity automatic) {
  for (;;) {
    const std::string answer = answers.item("SECURITY ON APT. IS (1=1, 2=2, 3=1.5, A=AUTO-MODE#6) X RENT:");
    if (answer == "A") {
      if (automatic == AutomaticSecurity::refused) continue;
      // apt_sec_mult is not touched here, so readers must test apt_sec_auto first;
      // state_form_tenant_step works out the multiplier for each row.
      options.apt_sec_auto = true;
      return;
    }
    const float mult = to_single(format::text_to_number(answer));
    if (mult < 1 || mult > 3) continue;
    options.apt_sec_auto = false;
    // As with the garage, 3 means 1.5, while 1 and 2 are kept as typed.
    options.apt_sec_mult = mult == 3 ? 1.5F : mult;
    return;
  }
}

void attachments(ask::Answers& answers, RenewalOptions& options) {
  ask::Screen& screen = answers.screen();
  do {
    screen.end_line();
    options.lawful_provisions = answers.single("NO. OF LAWFUL PROVISIONS ATTACHED (0-9):");
  } while (options.lawful_provisions < 0 || options.lawful_provisions > 9);
  // A separate loop keeps the accepted first count when this one is refused.
  do {
    options.written_agreements = answers.single("NO. OF WRITTEN AGREEMENTS ATTACHED (0-9):");
  } while (options.written_agreements < 0 || options.written_agreements > 9);
  screen.end_line();
}

}  // namespace renewals::newyork
