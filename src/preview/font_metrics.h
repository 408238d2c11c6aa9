// The widths of the PDF base-14 fonts that the preview draws with: every Courier glyph is
// 600/1000 em wide; Helvetica's glyphs have widths of their own.
#pragma once

namespace renewals::preview {

inline constexpr double courier_advance_em = 0.6;

/// The advance width of a WinAnsi byte in Helvetica (or Helvetica-Bold), in 1/1000 em.
double helvetica_width(unsigned char winansi, bool bold);

}  // namespace renewals::preview
