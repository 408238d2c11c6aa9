#include "laser/garage_only.h"

#include <string>

#include "format/round.h"
#include "format/text_number.h"
#include "laser/confirm.h"

namespace renewals::laser {

double garage_tax(double garage_rent) {
  return format::round_to_cents(garage_rent * static_cast<double>(garage_tax_rate));
}

bool garage_only_dialogue(run::RunContext& context, Mode5State& state, std::string_view phone) {
  ask::Answers& answers = context.answers;
  ask::Screen& screen = context.screen;
  if (phone.empty()) {
    screen.notice(phone_not_set);
    return false;
  }
  for (;;) {
    screen.clear();
    const std::string rent = answers.item("NEW GARAGE RENT (XXX.XX, E=END):");
    if (rent == "E") return false;
    state.garage_rent = format::text_to_number(rent);
    state.garage_tax = garage_tax(state.garage_rent);
    if (confirmed_with_letter_setup(context, "IS ABOVE CORRECT (Y-N):")) return true;
  }
}

}  // namespace renewals::laser
