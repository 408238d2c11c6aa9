/*
 * Turns the typed garage rent into the run's rent and tax, asking again until the operator
 * confirms it or ends.
 */
#include "laser/garage_only.h"

#include <string>

#include "format/plain.h"
#include "format/round.h"
#include "format/text.h"
#include "format/text_number.h"
#include "laser/confirm.h"

namespace renewals::laser {

double garage_tax(double garage_rent) {
  return format::round_to_cents(garage_rent * static_cast<double>(garage_tax_rate));
}

std::string garage_tax_label() {
  return "(" + std::string(format::trim(format::single_number_text(garage_tax_pct))) + "% tax)";
}

bool garage_only_dialogue(ask::Answers& answers, printer::Printer& out, Mode5State& state, std::string_view phone) {
  ask::Screen& screen = answers.screen();
  if (phone.empty()) {
    screen.notice(phone_not_set);
    return false;
  }
  for (;;) {
    screen.clear();
    const std::string rent = answers.item("NEW GARAGE RENT (XXX.XX, E=END):");
    if (rent == "E") return false;
    // The state is set before the confirmation: "N" and then "E" returns false with the refused
    // rent still in it, so its values count only after a return of true.
    state.garage_rent = format::text_to_number(rent);
    state.garage_tax = garage_tax(state.garage_rent);
    if (confirmed_with_letter_setup(answers, out, "IS ABOVE CORRECT (Y-N):")) return true;
  }
}

}  // namespace renewals::laser
