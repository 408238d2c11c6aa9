#include "laser/confirm.h"

#include <string>

#include "printer/pcl.h"

namespace renewals::laser {

bool confirmed_with_letter_setup(run::RunContext& context, std::string_view prompt) {
  for (;;) {
    context.screen.end_line();
    const std::string correct = context.answers.item(prompt);
    if (correct == "Y") {
      printer::laser_letter_setup(context.printer);
      context.printer.send(ask::Location::print_laser_setup);
      return true;
    }
    if (correct == "N") return false;
  }
}

}  // namespace renewals::laser
