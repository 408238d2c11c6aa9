// The regular line printer: 10 characters per inch, 6 lines per inch, 132 columns, on wide
// continuous stationery. It knows text, carriage return, line feed and form feed.
#pragma once

#include <memory>
#include <string_view>

#include "preview/sheet.h"
#include "preview/stream.h"

namespace renewals::preview {

inline constexpr int regular_columns = 132;
inline constexpr double regular_column_width = points_per_inch / 10.0;  // 10 characters per inch
inline constexpr double regular_line_height = points_per_inch / 6.0;    // 6 lines per inch
/// 14 7/8 inch fanfold; column 1 starts at the left edge of the sheet.
inline constexpr double regular_sheet_width = 14.875 * points_per_inch;
/// The stationery of the regular printer: the 14 inch continuous form of the New York letter,
/// whose 84 lines make one form; the letters of the other modes end in form feeds.
inline constexpr int default_lines_per_page = 84;
inline constexpr int max_lines_per_page = 1000;

/// Left edge of column n (counted from 1).
constexpr double regular_column_x(int column) { return (column - 1) * regular_column_width; }
/// Baseline of line k (counted from 1) of a sheet: three quarters down its line.
constexpr double regular_line_baseline(int line) { return (line - 1 + 0.75) * regular_line_height; }

/// Reads what the program sent to the regular printer. A sheet ends at a form feed or after
/// lines_per_page line feeds (1 to max_lines_per_page; the sheet is lines_per_page / 6 inch
/// tall). A form feed also returns the carriage to column 1. A character past column 132
/// goes to column 1 of the next line, as the printer wraps a full line. Other control bytes
/// are reported and have no effect. Each sheet goes to `out` when it is ended.
void interpret_regular(Stream bytes, int lines_per_page, SheetSink& out);

/// The same printer over bytes given a part at a time, keeping its place on the sheet from
/// one part to the next; finish() puts out the sheet left open.
class RegularInterpreter {
 public:
  RegularInterpreter(int lines_per_page, SheetSink& out);
  ~RegularInterpreter();
  RegularInterpreter(const RegularInterpreter&) = delete;
  RegularInterpreter& operator=(const RegularInterpreter&) = delete;
  void feed(Stream bytes);
  void finish();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

/// The same, every sheet kept.
Interpretation interpret_regular(std::string_view bytes, int lines_per_page = default_lines_per_page);

}  // namespace renewals::preview
