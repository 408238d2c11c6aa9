// The last question of the dialogues of modes 4 and 5: the operator confirms the answers,
// and the laser letter set-up goes to the printer.
#pragma once

#include <string_view>

#include "ask/answers.h"
#include "printer/printer.h"

namespace renewals::laser {

/// Asks prompt, each time after an empty line, until the answer is "Y" or "N". On "Y" sends
/// the laser letter set-up and returns true; on "N" returns false, and the dialogue starts
/// over.
bool confirmed_with_letter_setup(ask::Answers& answers, printer::Printer& out, std::string_view prompt);

}  // namespace renewals::laser
