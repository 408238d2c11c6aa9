#include "printer/pcl.h"

#include <array>
#include <string>
#include <string_view>

#include "format/position.h"

namespace renewals::printer {

void laser_reset(Printer& out) { out.escape(pcl::reset); }

void laser_letter_setup(Printer& out) {
  for (const auto body : {pcl::reset, pcl::left_margin_10, pcl::text_length_66, pcl::perforation_skip_off}) {
    out.escape(body);
  }
}

void laser_form_setup(Printer& out) {
  for (const auto body :
       {pcl::reset, pcl::line_spacing_6, pcl::page_length_66, pcl::text_length_66, pcl::perforation_skip_off,
        pcl::right_margin_90, pcl::symbol_set_pc8, pcl::font_pitch10_9pt}) {
    out.escape(body);
  }
  out.end_line();
}

void laser_page_setup(Printer& out, std::string_view copies_cmd) {
  out.escape(pcl::reset);
  out.escape(copies_cmd);
  for (const auto body :
       {pcl::line_spacing_6, pcl::page_length_66, pcl::text_length_66, pcl::perforation_skip_off, pcl::top_margin_1}) {
    out.escape(body);
  }
  out.end_line();
}

void pitch10_font(Printer& out) {
  out.escape(pcl::symbol_set_pc8_danish);
  out.escape(pcl::font_pitch10_12pt);
}

namespace {

// ESC "*p" and the four digits of the position, then the axis letter.
void position(Printer& out, std::int16_t value, char axis) {
  const std::array<char, 4> digits = format::four_digits(value);
  const char body[] = {'*', 'p', digits[0], digits[1], digits[2], digits[3], axis};
  out.escape_printable(std::string_view(body, sizeof body));  // digits and letters only
}

}  // namespace

void horizontal_position(Printer& out, LaserState& laser, std::int16_t pos_x) {
  laser.pos_x = pos_x;
  position(out, pos_x, 'X');
}

void vertical_position(Printer& out, LaserState& laser, std::int16_t pos_y) {
  laser.pos_y = pos_y;
  position(out, pos_y, 'Y');
}

}  // namespace renewals::printer
