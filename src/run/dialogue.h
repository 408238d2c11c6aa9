// The run dialogue common to all modes.
#pragma once

#include "ask/answers.h"
#include "run/parameters.h"

namespace renewals::run {

/// Steps 1 to 7 of the run dialogue, common to every mode: the building range, the restart
/// account, the status and action letters where the mode asks them, and the expiry date with
/// its codes. Sets those run parameters.
void common_dialogue(ask::Answers& answers, RunParameters& run, bool asks_letters);

}  // namespace renewals::run
