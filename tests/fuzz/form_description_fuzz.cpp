// Form descriptions, over any bytes: a description is either refused with one line that names
// the file and its line, or read into items that lie on the sheet (within 20 inches, on the
// sheet's size when it is given) with fonts and strokes in their ranges; and the operators
// drawn from it keep every text in a string of its own (its parentheses and backslashes
// escaped), one text object for each text item and the graphics state restored.
#include <string>

#include "fuzz_input.h"
#include "preview/form_description.h"
#include "preview/stationery.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  preview::FormDescription form;
  if (const auto problem = preview::parse_form_description(text, "fuzz.form", form)) {
    if (problem->rfind("fuzz.form:", 0) != 0) fuzz::violated("a refusal names the file");
    if (problem->find('\n') != std::string::npos) fuzz::violated("a refusal is one line");
    if (!form.items.empty()) fuzz::violated("a refused description keeps no item");
    return 0;
  }
  if (form.items.empty()) fuzz::violated("a description read has an item");
  const double most = preview::max_form_inches * preview::points_per_inch;
  const double width = form.sheet_width > 0 ? form.sheet_width * preview::points_per_inch : most;
  const double height = form.sheet_height > 0 ? form.sheet_height * preview::points_per_inch : most;
  std::size_t texts = 0;
  for (const preview::FormItem& item : form.items) {
    for (const double x : {item.x0, item.x1}) {
      if (!(x >= 0 && x <= 2 * most)) fuzz::violated("an item lies within reach");
    }
    if (!(item.x0 <= width + 1e-6 && item.y0 <= height + 1e-6)) fuzz::violated("an item starts on its sheet");
    if (item.kind != preview::FormItemKind::text && !(item.x1 <= width + 1e-6 && item.y1 <= height + 1e-6)) {
      fuzz::violated("a line or box ends on its sheet");
    }
    if (!(item.width >= 0 && item.width <= 12) || !(item.gray >= 0 && item.gray <= 1)) {
      fuzz::violated("a stroke and a gray in their ranges");
    }
    if (item.kind == preview::FormItemKind::text) {
      ++texts;
      if (item.text.empty() || !(item.font.size >= 4 && item.font.size <= 72)) fuzz::violated("a text to draw");
    }
  }
  const std::string operators = preview::form_operators(form, height);
  if (operators.rfind("q\n", 0) != 0 || operators.size() < 4 || operators.substr(operators.size() - 2) != "Q\n") {
    fuzz::violated("the graphics state saved and restored");
  }
  std::size_t objects = 0;
  int depth = 0;
  for (std::size_t i = 0; i < operators.size(); ++i) {
    const char c = operators[i];
    if (depth == 0) {
      if (c == '(') depth = 1;
      if (c == ')') fuzz::violated("a string closed that was not opened");
      if (operators.compare(i, 3, "BT ") == 0) ++objects;
      continue;
    }
    if (c == '\\') {
      ++i;  // the escaped byte
      continue;
    }
    if (c == '(') fuzz::violated("a parenthesis of a text unescaped");
    if (c == ')') depth = 0;
  }
  if (depth != 0) fuzz::violated("every string closed");
  if (objects != texts) fuzz::violated("one text object for each text item");
  return 0;
}
