// The top-margin dialogue of a mode-1 run on the laser printer, with its test page.
#pragma once

#include "printer/pcl.h"
#include "printer/printer.h"
#include "run/answers.h"
#include "run/parameters.h"

namespace renewals::printer {

/// "TOP MARGIN DECIPOINTS (XXX, E=END):" (below 10 asked again; "E" ends the run and returns
/// false), then "TEST PATTERN (Y-N):": "Y" prints the test page with the copies command
/// "&l1X" and asks the top margin again; "N" sets COPIES-CMD to COPIES-CHOSEN and sends the
/// laser page set-up, the pitch-10 font and the positions TOP-MARGIN and 1, and returns true.
/// Reads COPIES-CHOSEN, sets COPIES-CMD and TOP-MARGIN.
bool top_margin_dialogue(run::Answers& answers, Printer& out, run::RunParameters& run, LaserState& laser);

/// The test page: laser page set-up with COPIES-CMD, the pitch-10 font, the positions, a line
/// end, "--XX/XX/XX" at column 70, 15 empty lines, "X" at column 2, "XX,XXX.XX" at columns 9
/// and 71, and a form feed.
void print_test_page(Printer& out, const run::RunParameters& run, LaserState& laser);

}  // namespace renewals::printer
