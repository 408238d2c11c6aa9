// The top-margin dialogue of a New York letter run on the laser printer, with its test page.
#pragma once

#include <string>
#include <string_view>

#include "ask/answers.h"
#include "printer/pcl.h"
#include "printer/printer.h"

namespace renewals::printer {

/// "TOP MARGIN DECIPOINTS (XXX, E=END):" after an empty line (a value below 10, or beyond the
/// 4-digit position command, above 9999, is asked again; "E" ends the run and returns false),
/// then "TEST PATTERN (Y-N):": "Y" prints the test page and asks the top margin again; "N"
/// sets copies_cmd (COPIES-CMD) to copies_chosen (COPIES-CHOSEN) and sends the laser page
/// set-up, the pitch-10 font and the positions TOP-MARGIN and 1 (no line end), and returns
/// true. copies_cmd is "&l1X" until then. Sets TOP-MARGIN, POS-X and POS-Y.
bool top_margin_dialogue(ask::Answers& answers, Printer& out, std::string_view copies_chosen, std::string& copies_cmd,
                         LaserState& laser);

/// The test page, always for one copy whatever the run's copies: the laser page set-up with
/// "&l1X", the pitch-10 font, the positions TOP-MARGIN and 1, a line end, "--XX/XX/XX" at
/// column 70, 15 empty lines, "X" at column 2, "XX,XXX.XX" at columns 9 and 71, a line end and
/// a form feed with no line end; then sends it. Sets POS-X and POS-Y.
void print_test_page(Printer& out, LaserState& laser);

}  // namespace renewals::printer
