/*
 * Sends the laser set-up only after a yes, so a refusal sends nothing to the printer and the
 * caller can ask again.
 */
#include "laser/confirm.h"

#include <string>

#include "printer/pcl.h"

namespace renewals::laser {

bool confirmed_with_letter_setup(ask::Answers& answers, printer::Printer& out, std::string_view prompt) {
  if (!answers.yes_no(prompt, ask::Read::item, ask::Blank::before)) return false;
  printer::laser_letter_setup(out);
  out.send(ask::Location::print_laser_setup);
  return true;
}

}  // namespace renewals::laser
