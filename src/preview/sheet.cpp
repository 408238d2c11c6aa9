/*
 * Builds up a page's text and counts what an interpretation collected. Text that continues the
 * last run is merged into it, which keeps the number of items low, and new runs are refused once
 * the page is full.
 */
#include "preview/sheet.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace renewals::preview {

std::size_t Interpretation::sheet_count() const {
  std::size_t sheets = 0;
  // A negative copy count is taken as 0; cast to size_t it would turn into a huge number.
  for (const Page& page : pages) sheets += static_cast<std::size_t>(std::max(page.copies, 0));
  return sheets;
}

std::size_t Interpretation::problem_count() const {
  return static_cast<std::size_t>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                                [](const Diagnostic& d) { return d.severity == Severity::problem; }));
}

namespace {
bool same_font(const Font& a, const Font& b) {
  return a.face == b.face && a.bold == b.bold && a.italic == b.italic && a.size == b.size;
}
}  // namespace

void add_text(Page& page, double x, double baseline, double advance, const Font& font, std::string_view text) {
  if (text.empty()) return;
  constexpr double tolerance = 1e-6;
  if (!page.runs.empty()) {
    TextRun& last = page.runs.back();
    // The cell after the last run's final one: ABC at x 0 with advance 7.2 gives 21.6, so text
    // starting there joins the run. The tolerance absorbs floating-point rounding.
    const double next_x = last.x + static_cast<double>(last.text.size()) * last.advance;
    if (std::abs(last.baseline - baseline) < tolerance && std::abs(next_x - x) < tolerance &&
        std::abs(last.advance - advance) < tolerance && same_font(last.font, font)) {
      last.text += text;
      return;
    }
  }
  // Tested after joining, so a full page can still lengthen its last run.
  if (page.runs.size() + page.underlines.size() >= max_page_items) {
    page.overfull = true;
    return;
  }
  page.runs.push_back(TextRun{x, baseline, advance, font, std::string(text)});
}

std::string too_full_message() {
  return "a page holds more than " + std::to_string(max_page_items) +
         " pieces of text and underlines; the rest of that page is not shown";
}

void add_character(Page& page, double x, double baseline, double advance, const Font& font, char byte) {
  add_text(page, x, baseline, advance, font, std::string_view(&byte, 1));
}

}  // namespace renewals::preview
