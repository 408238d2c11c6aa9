// What must hold of the sheets the preview's interpreters make from any bytes: each page lies
// on its paper, holds no more than a page may, and comes out one to 999 times.
#pragma once

#include "fuzz_input.h"
#include "preview/sheet.h"

namespace renewals::fuzz {

class CheckedSheets final : public preview::SheetSink {
 public:
  void page(preview::Page&& page) override {
    if (page.copies < 1 || page.copies > 999) violated("a page comes out 1 to 999 times");
    if (page.runs.size() + page.underlines.size() > preview::max_page_items) violated("a page holds at most its items");
    for (const preview::TextRun& run : page.runs) {
      if (run.text.empty()) violated("a text run holds text");
      if (run.x < -1e-6 || run.baseline < -1e-6 || run.baseline > page.height + 1e-6)
        violated("text lies on the paper");
      if (run.x + static_cast<double>(run.text.size()) * run.advance > page.width + 1e-6)
        violated("text ends on the paper");
    }
    for (const preview::Underline& u : page.underlines) {
      if (!(u.x0 < u.x1) || u.x1 > page.width + 1e-6) violated("an underline runs rightwards on the paper");
    }
    sheets += static_cast<std::size_t>(page.copies);
  }
  void diagnostic(preview::Diagnostic&& d) override {
    if (d.count == 0 || d.message.empty()) violated("a diagnostic says what and how often");
    if (d.offset > size) violated("a diagnostic's offset lies in the input");
  }

  std::size_t size = 0;  // of the input
  std::size_t sheets = 0;
};

}  // namespace renewals::fuzz
