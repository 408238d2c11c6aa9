// A blank form described in words: the text, lines and boxes of a pre-printed sheet, drawn
// beneath a sheet's fill-ins in the PDFs. One item a line, positions in inches from the
// sheet's top left corner (docs/stationery.md):
//
//   # the New York renewal form        (a comment; blank lines are skipped too)
//   sheet 14.875 14                     (optional: the sheet's size; every item must lie on it)
//   font helvetica-bold 9               (the font of the text items after it; helvetica 9 first)
//   text 0.4 0.35 RENEWAL LEASE FORM    (the text's baseline starts at 0.4, 0.35)
//   right 5.3 1.2 CURRENT RENT          (the text ends at 5.3)
//   center 4.25 0.5 HEADING             (the text is centred on 4.25)
//   line 0.3 1.5 8.2 1.5                (a line from 0.3, 1.5 to 8.2, 1.5)
//   box 0.3 2 7.9 1.25                  (a box: its top left corner, its width and height)
//   width 1.5                           (the lines and boxes after it, 1.5 points thick; 0.5 first)
//   gray 0.4                            (their colour and the text's: 0 black to 1 white; 0 first)
//
// Text is code page 437, like every text of the office's files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/sheet.h"

namespace renewals::preview {

/// The largest position or size of a form description, in inches (the widest sheet is
/// 14 7/8 inch).
inline constexpr double max_form_inches = 20.0;
/// The most items one description holds, and the largest file read.
inline constexpr std::size_t max_form_items = 10000;
inline constexpr std::size_t max_form_bytes = 1 << 20;

enum class FormItemKind { text, line, box };
enum class Align { left, right, center };

/// One item of a form, its lengths in points from the sheet's top left corner (y downwards).
struct FormItem {
  FormItemKind kind = FormItemKind::text;
  double x0 = 0;       // text: its reference point on the baseline; line: its start; box: its left
  double y0 = 0;       // box: its top
  double x1 = 0;       // line: its end; box: its right
  double y1 = 0;       // box: its bottom
  double width = 0.5;  // lines and boxes: the stroke, in points
  double gray = 0;     // 0 black, 1 white
  Font font;           // text
  Align align = Align::left;
  std::string text;  // code page 437
};

struct FormDescription {
  std::vector<FormItem> items;
  double sheet_width = 0;  // inches, 0 when not given
  double sheet_height = 0;
};

/// Parses the text of a description named name (for the message). Nothing when all is well
/// (form then holds its items); else one line, "NAME:LINE: what is wrong", for an unknown
/// word, a number missing, not a number or out of its range, an item off the sheet, a text
/// item without text, a NUL byte, or too many items.
std::optional<std::string> parse_form_description(std::string_view text, const std::string& name,
                                                  FormDescription& form);

}  // namespace renewals::preview
