// What a printer puts on paper, sheet by sheet: positioned text runs, underlines and the
// problems met while reading the printer's bytes. Every length is in points (1/72 inch),
// measured from the top left corner of the sheet; y grows downwards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace renewals::preview {

inline constexpr double points_per_inch = 72.0;

enum class Face { courier, helvetica };

struct Font {
  Face face = Face::courier;
  bool bold = false;
  bool italic = false;
  double size = 12.0;  // point size of the glyphs
};

/// Characters printed one after another on one baseline in one font. Character i stands in
/// the cell that starts at x + i * advance; the baseline is the printer's cursor position.
struct TextRun {
  double x = 0;
  double baseline = 0;
  double advance = 0;  // width of one character cell (the pitch)
  Font font;
  std::string text;  // the bytes as the printer received them (code page 437)
};

/// A horizontal bar from x0 to x1 whose centre line is at y.
struct Underline {
  double x0 = 0;
  double x1 = 0;
  double y = 0;
  double thickness = 0;
};

/// One page as the printer composes it; it comes out of the printer `copies` times.
struct Page {
  double width = 0;
  double height = 0;
  int copies = 1;
  std::vector<TextRun> runs;
  std::vector<Underline> underlines;
};

enum class Severity {
  problem,  // a sequence or byte the preview does not know, or a limit reached
  note,     // known, but shown differently from paper or ignored by the printer's own rules
};

struct Diagnostic {
  std::size_t offset = 0;  // of the first byte concerned, counted from 0
  Severity severity = Severity::problem;
  std::string message;
};

struct Interpretation {
  std::vector<Page> pages;
  std::vector<Diagnostic> diagnostics;

  /// Sheets of paper: every page counted with its copies.
  std::size_t sheet_count() const;
  std::size_t problem_count() const;
};

/// Puts one character into the page: it joins the last run when it continues it (same
/// baseline, font and pitch, in the next cell), else it starts a new run.
void add_character(Page& page, double x, double baseline, double advance, const Font& font, char byte);

/// The most sheets one stream may produce; beyond it the rest of the stream is not shown.
inline constexpr std::size_t max_sheets = 10000;

}  // namespace renewals::preview
