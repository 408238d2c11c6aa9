/*
 * Asks for a top margin until one from 10 to 9999 is entered and the test pattern is declined,
 * then sends the set-up for the run. The test page and the final set-up both position from
 * laser.top_margin, so the answer is stored there before either is produced.
 */
#include "printer/top_margin.h"

#include <string>

#include "format/text_number.h"

namespace renewals::printer {

namespace {

void position_top_left(Printer& out, LaserState& laser) {
  vertical_position(out, laser, laser.top_margin);
  horizontal_position(out, laser, 1);
}

}  // namespace

void print_test_page(Printer& out, LaserState& laser) {
  laser_page_setup(out, pcl::copies_one);
  pitch10_font(out);
  position_top_left(out, laser);
  out.end_line();
  out.tab(70);
  out.text("--XX/XX/XX");
  out.end_line();
  for (int i = 0; i < 15; ++i) out.end_line();
  out.tab(2);
  out.text("X");
  out.tab(9);
  out.text("XX,XXX.XX");
  out.tab(71);
  out.text("XX,XXX.XX");
  out.end_line();
  out.form_feed();
  out.send(ask::Location::print_test_page);
}

bool top_margin_dialogue(ask::Answers& answers, Printer& out, std::string_view copies_chosen, std::string& copies_cmd,
                         LaserState& laser) {
  copies_cmd = pcl::copies_one;
  for (;;) {
    answers.screen().end_line();
    const std::string margin = answers.item("TOP MARGIN DECIPOINTS (XXX, E=END):");
    // After a test page, "E" leaves the tested margin in laser and copies_cmd at one copy.
    if (margin == "E") return false;
    const double value = format::text_to_number(margin);
    // A margin beyond the 4-digit position command cannot be sent: asked again like one
    // below 10.
    if (!(value >= 10 && value <= 9999)) continue;
    // The range is checked before rounding, so 9.6 is asked again rather than rounded up to 10,
    // and the result fits in 16 bits.
    laser.top_margin = static_cast<std::int16_t>(format::round_to_integer(value));
    if (answers.yes_no("TEST PATTERN (Y-N):")) {
      print_test_page(out, laser);
      continue;
    }
    copies_cmd = copies_chosen;
    laser_page_setup(out, copies_cmd);
    pitch10_font(out);
    position_top_left(out, laser);
    out.send(ask::Location::print_laser_setup);
    return true;
  }
}

}  // namespace renewals::printer
