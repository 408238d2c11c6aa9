// The PCL control sequences the laser printer receives, and the set-up routines that send
// them. Each is printed through the printer's line model, so the printable characters of a
// sequence count towards the columns of its line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "format/position.h"
#include "printer/printer.h"

namespace renewals::printer {

namespace pcl {
inline constexpr std::string_view reset = "E";
inline constexpr std::string_view copies_one = "&l1X";  // one copy: the test page, COPIES-CMD before the choice
inline constexpr std::string_view line_spacing_6 = "&l6D";
inline constexpr std::string_view page_length_66 = "&l66P";
inline constexpr std::string_view text_length_66 = "&l66F";
inline constexpr std::string_view perforation_skip_off = "&l0L";
inline constexpr std::string_view top_margin_1 = "&l1E";
inline constexpr std::string_view left_margin_10 = "&a10L";
inline constexpr std::string_view right_margin_90 = "&a90M";
inline constexpr std::string_view symbol_set_pc8 = "(10U";
inline constexpr std::string_view symbol_set_pc8_danish = "(11U";
inline constexpr std::string_view font_pitch10_12pt = "(s0p10h12v0s3b3T";
inline constexpr std::string_view font_pitch10_9pt = "(s0p10.00h9.00v03b3T";
inline constexpr std::string_view font_pitch13_5 = "(s0p13.50h10.5v0s3b3T";
inline constexpr std::string_view font_helvetica_title = "(s0p9.00h12.00v0s3b4T";
inline constexpr std::string_view underline_on = "&d0D";
inline constexpr std::string_view underline_off = "&d@";
}  // namespace pcl

/// The laser values of a run: TOP-MARGIN and the last positions sent.
struct LaserState {
  std::int16_t top_margin = 0;  // TOP-MARGIN, in PCL units
  std::int16_t pos_x = 0;       // POS-X
  std::int16_t pos_y = 0;       // POS-Y
};

/// ESC "E".
void laser_reset(Printer& out);
/// ESC "E", ESC "&a10L", ESC "&l66F", ESC "&l0L" (the renewal lease forms, once before the scan).
void laser_letter_setup(Printer& out);
/// ESC "E", "&l6D", "&l66P", "&l66F", "&l0L", "&a90M", "(10U", "(s0p10.00h9.00v03b3T" and a
/// line end (the New York State form, once before the scan).
void laser_form_setup(Printer& out);
/// ESC "E", ESC + copies_cmd, "&l6D", "&l66P", "&l66F", "&l0L", "&l1E" and a line end.
void laser_page_setup(Printer& out, std::string_view copies_cmd);
/// ESC "(11U", ESC "(s0p10h12v0s3b3T".
void pitch10_font(Printer& out);
/// ESC "*p", the four digits of value (format::four_digits), then the axis letter. Inline,
/// with the digits, so that a position the code names costs no work when it is printed.
[[gnu::always_inline]] inline void position_command(Printer& out, std::int16_t value, char axis) {
  const std::array<char, 4> digits = format::four_digits(value);
  const char body[] = {'*', 'p', digits[0], digits[1], digits[2], digits[3], axis};
  out.escape_printable(std::string_view(body, sizeof body));  // digits and letters only
}
/// ESC "*p" + the 4-digit form of pos_x + "X"; sets POS-X.
inline void horizontal_position(Printer& out, LaserState& laser, std::int16_t pos_x) {
  laser.pos_x = pos_x;
  position_command(out, pos_x, 'X');
}
/// ESC "*p" + the 4-digit form of pos_y + "Y"; sets POS-Y.
inline void vertical_position(Printer& out, LaserState& laser, std::int16_t pos_y) {
  laser.pos_y = pos_y;
  position_command(out, pos_y, 'Y');
}

}  // namespace renewals::printer
