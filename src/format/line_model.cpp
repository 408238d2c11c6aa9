#include "format/line_model.h"

#include <algorithm>

namespace renewals::format {

namespace {
constexpr std::string_view blanks =
    "                                                                "
    "                                                                "
    "                                                                ";
}  // namespace

// The sink gets whole chunks, split only where the width forces a line end. A width of 0 or
// less means no wrapping. Text that fits the rest of the line (nearly all of it) is counted
// and sent as it is; only text that reaches past the width is walked character by character.
void LineModel::text(std::string_view text) {
  long long printable = 0;
  for (const char c : text) printable += static_cast<unsigned char>(c) >= 32 ? 1 : 0;
  if (width_ <= 0 || printable == 0 || count_ + printable <= width_) {
    if (!text.empty()) sink_.bytes(text);
    count_ += static_cast<int>(printable);
    return;
  }
  std::size_t start = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(text[i]) < 32) continue;  // control codes: not counted
    if (width_ > 0 && count_ >= width_) {
      if (i > start) sink_.bytes(text.substr(start, i - start));
      sink_.line_end();
      count_ = 0;
      start = i;
    }
    ++count_;
  }
  if (n > start) sink_.bytes(text.substr(start));
}

// A column below 1 is taken as column 1.
void LineModel::tab(int column) {
  column = std::max(column, 1);
  if (count_ + 1 > column) {
    end_line();
  }
  int missing = column - 1 - count_;
  while (missing > 0) {
    const int k = std::min(missing, static_cast<int>(blanks.size()));
    text(blanks.substr(0, static_cast<std::size_t>(k)));
    missing -= k;
  }
}

void LineModel::end_line() {
  sink_.line_end();
  count_ = 0;
}

void LineModel::form_feed() { sink_.form_feed(); }

}  // namespace renewals::format
