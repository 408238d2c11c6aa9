// The laser printer: a PCL 5 interpreter for the sequences the program sends, on US letter
// paper in portrait. Positions follow the PCL rules: PCL units are 1/300 inch; the cursor is
// the baseline of the next character; absolute horizontal positions count from the left edge
// of the logical page (1/4 inch in from the paper's edge) and absolute vertical positions
// from the top margin; the first line's baseline is 3/4 of the line spacing below the top
// margin.
#pragma once

#include <memory>
#include <string_view>

#include "preview/sheet.h"
#include "preview/stream.h"

namespace renewals::preview {

/// The letter sheet and its PCL logical page, in PCL units (dots of 1/300 inch).
inline constexpr double pcl_units_per_inch = 300.0;
inline constexpr double points_per_pcl_unit = points_per_inch / pcl_units_per_inch;
inline constexpr double letter_width_units = 2550.0;
inline constexpr double letter_height_units = 3300.0;
inline constexpr double logical_page_offset_units = 75.0;  // paper edge to logical page, portrait
inline constexpr double logical_page_width_units = 2400.0;
inline constexpr double default_top_margin_units = 150.0;  // 1/2 inch
/// The fixed underline: 5 dots below the baseline, 3 dots thick.
inline constexpr double underline_offset_units = 5.0;
inline constexpr double underline_thickness_units = 3.0;
inline constexpr int max_copies = 999;

/// Sheet coordinates (points) of a PCL cursor position given in the logical page (x from its
/// left edge, y from its top, which is the top of the paper).
constexpr double sheet_x(double logical_x_units) {
  return (logical_page_offset_units + logical_x_units) * points_per_pcl_unit;
}
constexpr double sheet_y(double logical_y_units) { return logical_y_units * points_per_pcl_unit; }

/// Reads what the program sent to the laser printer. Each sequence that the interpreter does
/// not know, and each malformed sequence, is a problem with the offset of its ESC; control
/// bytes other than CR, LF, FF and ESC are problems too. Values that the printer itself
/// ignores or that the preview shows differently are notes; what a printer does with the
/// program's own set-ups (its text length of 66 lines ignored) is a detail. Each page goes
/// to `out` when it is ejected.
void interpret_pcl(Stream bytes, SheetSink& out);

/// The same printer over bytes given a part at a time, keeping its settings, cursor and page
/// from one part to the next; finish() ejects the page left marked.
class PclInterpreter {
 public:
  explicit PclInterpreter(SheetSink& out);
  ~PclInterpreter();
  PclInterpreter(const PclInterpreter&) = delete;
  PclInterpreter& operator=(const PclInterpreter&) = delete;
  void feed(Stream bytes);
  void finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

/// The same, every page kept.
Interpretation interpret_pcl(std::string_view bytes);

}  // namespace renewals::preview
