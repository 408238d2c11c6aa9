/*
 * Puts fixed PCL set-up sequences into the printer's pending page, where they wait for a send.
 */
#include "printer/pcl.h"

#include <array>
#include <string>
#include <string_view>

namespace renewals::printer {

void laser_reset(Printer& out) { out.escape(pcl::reset); }

void laser_letter_setup(Printer& out) {
  // Reset goes first: it restores the printer's defaults and would undo the others.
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
  // From column 1 the sequences count 48 columns; this returns the line from 49 to 1.
  out.end_line();
}

void laser_page_setup(Printer& out, std::string_view copies_cmd) {
  out.escape(pcl::reset);
  // Passed without its ESC, which escape() adds.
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

}  // namespace renewals::printer
