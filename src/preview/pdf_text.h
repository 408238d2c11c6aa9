// The pieces of a PDF's text (private to the PDF writer): numbers as the writer prints them,
// text strings, the base-14 fonts it names and the drawing of a text run in a content stream.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "preview/sheet.h"

namespace renewals::preview::pdf {

/// The fonts of every page, /F1 to /F8 in this order.
inline constexpr std::array<const char*, 8> font_names = {
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

/// The index in font_names of a run's font.
std::size_t font_index(const Font& f);

/// A number in a content stream or dictionary: at most three decimals, no trailing zeros; a
/// value that is not finite is written as 0.
void append_number(std::string& out, double v);

/// A text of the caller (UTF-8) as a PDF text string: UTF-16BE with its byte order mark, in
/// hexadecimal. A byte that is not UTF-8 becomes U+FFFD.
std::string text_string(const std::string& utf8);

/// The font, size and horizontal scaling last selected in a text object (none at its start).
struct TextState {
  std::size_t font = font_names.size();  // none yet
  double size = -1;
  double scaling = -1;
};

/// Appends the operators that draw one run inside a text object (BT ... ET) of a page of
/// page_height points. Courier fills each cell when scaled to the pitch; Helvetica's glyphs,
/// of unequal widths, are each centred in their cell (and narrowed when wider than it).
/// Blanks at either end of a run draw nothing and are left out; a run of no advance draws
/// nothing. glyphs is the caller's buffer, kept to save its allocation.
void draw_text(std::string& content, TextState& t, double page_height, const TextRun& run, std::string& glyphs);

}  // namespace renewals::preview::pdf
