#include "laser/garage_only.h"

#include <string>

#include "format/round.h"
#include "format/text_number.h"
#include "printer/pcl.h"

namespace renewals::laser {

double garage_tax(double garage_rent) {
  return format::round_to_cents(garage_rent * static_cast<double>(garage_tax_rate));
}

bool garage_only_dialogue(run::RunContext& context, Mode5State& state, std::string_view phone) {
  run::Answers& ask = context.answers;
  run::Screen& screen = context.screen;
  if (phone.empty()) {
    screen.notice(phone_not_set);
    return false;
  }
  for (;;) {
    screen.clear();
    const std::string rent = ask.item("NEW GARAGE RENT (XXX.XX, E=END):");
    if (rent == "E") return false;
    state.garage_rent = format::text_to_number(rent);
    state.garage_tax = garage_tax(state.garage_rent);
    for (;;) {
      screen.end_line();
      const std::string correct = ask.item("IS ABOVE CORRECT (Y-N):");
      if (correct == "Y") {
        printer::laser_letter_setup(context.printer);
        context.printer.send(run::Location::print_laser_setup);
        return true;
      }
      if (correct == "N") break;
    }
  }
}

}  // namespace renewals::laser
