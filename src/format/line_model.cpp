#include "format/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace renewals::format {

namespace {

// How many bytes of text are printable (code 32 or above), eight at a time: in each byte of
// a word the top three bits are kept, and bit 7 of the byte is set when any of them is.
long long printable_count(std::string_view text) {
  constexpr std::uint64_t top_three = 0xE0E0E0E0E0E0E0E0ULL;
  constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const char* p = text.data();
  const std::size_t n = text.size();
  long long count = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t top = word & top_three;
    const std::uint64_t marked = ((((top & low_seven) + low_seven) | top) >> 7) & ones;  // 1 a printable byte
    count += static_cast<long long>((marked * ones) >> 56);                           // the sum of the bytes
  }
  for (; i < n; ++i) count += static_cast<unsigned char>(p[i]) >= 32 ? 1 : 0;
  return count;
}

constexpr std::string_view blanks =
    "                                                                "
    "                                                                "
    "                                                                ";
}  // namespace

// The sink gets whole chunks, split only where the width forces a line end. A width of 0 or
// less means no wrapping. Text that fits the rest of the line (nearly all of it) is counted
// and sent as it is; only text that reaches past the width is walked character by character.
void LineModel::text(std::string_view text) {
  const long long printable = printable_count(text);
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
