// What the entry points of a mode (its questions and its tenant step) work with: the screen,
// the answers, the recovery, the printer, the files, and the groups of values of the run;
// and what the mode menu works with between runs. The entry points hand each routine below
// them only the groups it reads or sets.
#pragma once

#include <string>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "platform/record_file.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"
#include "run/run_history.h"

namespace renewals::run {

/// What the mode menu works with between runs: the session's screen, answers, recovery,
/// printer and files, the groups of values that live from one run to the next, and where the
/// session keeps its runs' history. A run's own files, history and offer belong to the run
/// (one_run builds its RunContext from this one); the letter text editors work with this.
struct MenuContext {
  ask::Screen& screen;
  ask::Answers& answers;
  ask::Recovery& recovery;
  printer::Printer& printer;
  platform::FileSystem& files;
  std::string prefix;        // the data path prefix
  RunParameters& run;        // set by start-up and the run dialogue
  BuildingValues& building;  // set by the scan
  SelectedTenant& tenant;    // set by the scan
  SessionHistory& history;   // the history as the session keeps it, from run to run
};

struct RunContext {
  ask::Screen& screen;
  ask::Answers& answers;
  ask::Recovery& recovery;
  printer::Printer& printer;
  platform::FileSystem& files;
  std::string prefix;        // the data path prefix
  RunParameters& run;        // set by start-up and the run dialogue
  BuildingValues& building;  // set by the scan
  SelectedTenant& tenant;    // set by the scan
  OpenFiles& open;           // the files of the run
  RunHistory& history;       // the run's record in the office's history
  Offer& offer;              // what the tenant step's letter offered, filled by the step

  /// The offer a letter fills: none when the run records no rows (no history kept and no
  /// check run's review), which alone take it.
  Offer* offer_kept() const { return history.records() ? &offer : nullptr; }

  /// The second per-building file of the building being scanned.
  SecondFile second() const { return SecondFile(recovery, open); }
};

}  // namespace renewals::run
