// Mode 1, the New York letter, in the mode menu's table.
#pragma once

#include <functional>

#include "newyork/dates.h"
#include "newyork/options.h"
#include "printer/pcl.h"
#include "run/context.h"
#include "run/modes.h"

namespace renewals::newyork {

/// What a mode-1 run keeps beside the run parameters and the renewal options: the run's
/// renewal dates and, on the laser printer, TOP-MARGIN and the positions sent.
struct Mode1State {
  RenewalDates dates;
  printer::LaserState laser;
};

/// Registers mode 1. Its questions: the percentages, the minimum-rent override and the
/// renewal options of mode 1 with the confirmation; the printer choice with the alignment
/// pattern, or the copies and the top-margin dialogue of the laser printer (its "E" ends the
/// run); then the renewal dates from EXPIRE-DATE. Its tenant step: laser_page for PRINTER
/// "L", otherwise the 84-line New York letter (also when laser_page is empty, so that a
/// program without the laser page still prints every tenant). state and options must outlive
/// the table.
void install_mode1(run::ModeTable& table, Mode1State& state, RenewalOptions& options,
                   std::function<void(run::RunContext&)> laser_page);

}  // namespace renewals::newyork
