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
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) return value > 0 ? infinity : -infinity;
  return static_cast<float>(value);
}

/// "MINIMUM $-AMT INCREASE (Y-N):" and, on "Y", the two minimum dollar increases of 15 to
/// 100, each asked after an empty line until it is in range; then an empty line.
void minimum_dollar_increase(run::RunContext& context) {
  run::RunParameters& run = context.run;
  do {
    run.min_amt_flag = context.answers.item("MINIMUM $-AMT INCREASE (Y-N):");
  } while (run.min_amt_flag != "Y" && run.min_amt_flag != "N");
  if (run.min_amt_flag == "N") return;
  for (int term = 1; term <= 2; ++term) {
    do {
      context.screen.end_line();
      context.screen.show(format::plain_int(term));
      context.screen.show("YEAR $-AMOUNT OVER-RIDE:");
      run.year_override_amt(term) = context.answers.single("");
    } while (run.year_override_amt(term) < 15 || run.year_override_amt(term) > 100);
  }
  context.screen.end_line();
}

/// "INCLUDE GARAGE RENT (Y-N):" after PARK-SEC-MULT is set to 0; in mode 2 the garage
/// security when "Y" (3 means 1.5), then an empty line.
void garage(run::RunContext& context, RenewalOptions& options) {
  do {
    options.park_sec_mult = 0;
    options.include_garage = context.answers.item("INCLUDE GARAGE RENT (Y-N):");
  } while (options.include_garage != "Y" && options.include_garage != "N");
  if (context.run.mode == 1) return;
  if (options.include_garage == "Y") {
    do {
      options.park_sec_mult = context.answers.single("SECURITY ON GARAGE IS (0=NONE, 1=1, 2=2, 3=1.5) X RENT:");
    } while (options.park_sec_mult < 0 || options.park_sec_mult > 3);
    if (options.park_sec_mult == 3) options.park_sec_mult = 1.5F;
  }
  context.screen.end_line();
}

/// "SECURITY ON APT. IS (1=1, 2=2, 3=1.5, A=AUTO-MODE#6) X RENT:": "A" only in mode 6, where
/// APT-SEC-MULT keeps its value; otherwise a multiplier of 1 to 3 (3 means 1.5).
void apartment_security(run::RunContext& context, RenewalOptions& options) {
  for (;;) {
    options.apt_sec_answer = context.answers.item("SECURITY ON APT. IS (1=1, 2=2, 3=1.5, A=AUTO-MODE#6) X RENT:");
    if (options.apt_sec_answer == "A") {
      if (context.run.mode == 6) return;
      continue;
    }
    const float mult = to_single(format::text_to_number(options.apt_sec_answer));
    if (mult < 1 || mult > 3) continue;
    options.apt_sec_mult = mult == 3 ? 1.5F : mult;
    return;
  }
}

/// The numbers of lawful provisions (after an empty line, on every showing) and of written
/// agreements, each 0 to 9; then an empty line.
void attachments(run::RunContext& context, RenewalOptions& options) {
  do {
    context.screen.end_line();
    options.lawful_provisions = context.answers.single("NO. OF LAWFUL PROVISIONS ATTACHED (0-9):");
  } while (options.lawful_provisions < 0 || options.lawful_provisions > 9);
  do {
    options.written_agreements = context.answers.single("NO. OF WRITTEN AGREEMENTS ATTACHED (0-9):");
  } while (options.written_agreements < 0 || options.written_agreements > 9);
  context.screen.end_line();
}

}  // namespace

void renewal_options(run::RunContext& context, RenewalOptions& options) {
  switch (context.run.mode) {
    case 1:
      garage(context, options);
      attachments(context, options);
      return;
    case 2:
      garage(context, options);
      apartment_security(context, options);
      return;
    case 6:
      minimum_dollar_increase(context);
      apartment_security(context, options);
      attachments(context, options);
      return;
    default: return;
  }
}

}  // namespace renewals::newyork
