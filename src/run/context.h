// What every step of a run works with: the screen, the answers, the recovery, the printer,
// the files, and the groups of values of the run.
#pragma once

#include <string>

#include "platform/record_file.h"
#include "printer/printer.h"
#include "run/answers.h"
#include "run/building.h"
#include "run/parameters.h"
#include "run/recovery.h"
#include "run/screen.h"

namespace renewals::run {

struct RunContext {
  Screen& screen;
  Answers& answers;
  Recovery& recovery;
  printer::Printer& printer;
  platform::FileSystem& files;
  std::string prefix;        // the data path prefix
  RunParameters& run;        // set by start-up and the run dialogue
  BuildingValues& building;  // set by the scan
  SelectedTenant& tenant;    // set by the scan
  OpenFiles& open;           // the files of the run
};

}  // namespace renewals::run
