// One run, from the run dialogue to the end of the scan.
#pragma once

#include <string>

#include "run/context.h"
#include "run/last_run.h"
#include "run/mode_table.h"

namespace renewals::run {

/// One run, from the run dialogue to the end of the scan, started from the mode menu: the run
/// has its own files, history record and offer, closed and ended when it ends, however it
/// ends; record follows it. A run that reaches its scan is recorded in the history
/// from then on. Returns the line that sums up a run that reached the end of its scan.
std::string one_run(MenuContext& menu, const Mode& mode, LastRun& record);

}  // namespace renewals::run
