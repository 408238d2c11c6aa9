#include "format/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renewals::format {

namespace {

constexpr std::string_view blanks =
    "                                                                "
    "                                                                "
    "                                                                ";
}  // namespace

// How many bytes of text are printable (code 32 or above). With SSE2 (every x86-64) sixteen
// at a time: a byte is printable when it is its own maximum with 32; the 0xFF of each such
// byte is subtracted from per-byte counters (at most 255 rounds), which are then summed; the
// bytes left over are counted in the last sixteen. A shorter text (any text elsewhere) is
// counted eight bytes at a time in a word, then byte by byte.
long long printable_count(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  long long count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(32);
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i counters = zero;
    for (int rounds = 0; rounds < 255 && i + 16 <= n; ++rounds, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);  // two 64-bit sums of eight counters
    count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
  if (i < n && n >= 16) {
    // The last 16 bytes again, with those already counted masked out.
    alignas(16) static constexpr unsigned char last[32] = {
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last + (n - i)));
    const __m128i printable = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes), keep);
    const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(zero, printable), zero);
    count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    i = n;
  }
#endif
  if (i + 8 <= n) {
    // Eight bytes in a word: bit 7 of a byte is set when any of its top three bits is.
    constexpr std::uint64_t top_three = 0xE0E0E0E0E0E0E0E0ULL;
    constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t top = word & top_three;
    const std::uint64_t marked = ((((top & low_seven) + low_seven) | top) >> 7) & ones;
    count += static_cast<long long>((marked * ones) >> 56);  // the sum of the eight bytes
    i += 8;
  }
  for (; i < n; ++i) count += static_cast<unsigned char>(p[i]) >= 32 ? 1 : 0;
  return count;
}

namespace {

// Whether a word of bytes holds one below 32 or one that is 127: "some byte below n" is
// (w - n per byte) & ~w & 0x80 per byte, exact for the question whether any is (n at most
// 128), and 127 is a zero byte of w ^ 127 per byte.
template <typename Word>
bool word_free_of_controls(Word w) {
  constexpr Word ones = static_cast<Word>(0x0101010101010101ULL);
  constexpr Word high = static_cast<Word>(0x8080808080808080ULL);
  const Word below_space = (w - ones * 32) & ~w & high;
  const Word del = w ^ (ones * 0x7F);
  const Word is_del = (del - ones) & ~del & high;
  return (below_space | is_del) == 0;
}

template <typename Word>
Word word_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

// Sixteen bytes at a time with SSE2: a byte below 32 is not its own maximum with 32, and 127
// is compared for; the bytes past the last sixteen are checked in the last sixteen again. A
// shorter text (most fields and figures) is looked at in two words of 8 or 4 bytes that
// overlap, or byte by byte below 4.
bool free_of_controls(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i space = _mm_set1_epi8(32);
    const __m128i del = _mm_set1_epi8(0x7F);
    const auto clean = [&](const char* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes);
      return _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, del), printable)) == 0xFFFF;
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      if (!clean(p + i)) return false;
    }
    return i == n || clean(p + n - 16);
  }
#endif
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (!word_free_of_controls(word_at<std::uint64_t>(p + i))) return false;
    }
    return word_free_of_controls(word_at<std::uint64_t>(p + n - 8));
  }
  if (n >= 4) {
    return word_free_of_controls(word_at<std::uint32_t>(p)) && word_free_of_controls(word_at<std::uint32_t>(p + n - 4));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < 32 || b == 0x7F) return false;
  }
  return true;
}

// The sink gets whole chunks, split only where the width forces a line end. A width of 0 or
// less means no wrapping. Text that fits the rest of the line (nearly all of it) is counted
// and sent as it is; only text that reaches past the width is walked character by character.
void LineModel::text(std::string_view text) {
  const long long printable = printable_count(text);
  if (fits(printable)) {
    if (!text.empty()) sink_.bytes(text);
    advance(printable);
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
  // Blanks that end within the width are sent as they are, in the same chunks as below.
  const bool fits = width_ <= 0 || column - 1 <= width_;
  while (missing > 0) {
    const int k = std::min(missing, static_cast<int>(blanks.size()));
    if (fits) {
      sink_.bytes(blanks.substr(0, static_cast<std::size_t>(k)));
      count_ += k;
    } else {
      text(blanks.substr(0, static_cast<std::size_t>(k)));
    }
    missing -= k;
  }
}

void LineModel::end_line() {
  sink_.line_end();
  count_ = 0;
}

void LineModel::form_feed() { sink_.form_feed(); }

}  // namespace renewals::format
