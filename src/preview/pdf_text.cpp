/*
 * Turns numbers, strings and text runs into PDF syntax appended to the caller's buffer. draw_text
 * maps a run's bytes through winansi_table, trims the blanks and hands each piece to select, which
 * writes only the font and scaling that changed, and then to show, which places it. TextState
 * mirrors what the content stream last selected, so one state must follow one stream from its
 * start.
 */
#include "preview/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "preview/font_metrics.h"
#include "preview/glyphs.h"

namespace renewals::preview::pdf {

namespace {

// The range of the horizontal scaling and font size kept from the first writer's limits, so
// that extreme pitches and heights draw as they always did.
constexpr double min_scaling = 10;
constexpr double max_scaling = 300;
constexpr double max_font_size = 600;

// Parentheses delimit a PDF string and the backslash escapes, so a(b is written as a\(b.
void append_string_byte(std::string& out, char c) {
  if (c == '(' || c == ')' || c == '\\') out += '\\';
  out += c;
}

void select(std::string& content, TextState& t, std::size_t font, double size, double scaling) {
  // A fresh TextState matches no real font or size, so the first run of a page writes its Tf.
  if (font != t.font || size != t.size) {
    content += "/F";
    content += std::to_string(font + 1);
    content += ' ';
    append_number(content, size);
    content += " Tf\n";
    t.font = font;
    t.size = size;
  }
  if (scaling != t.scaling) {
    append_number(content, scaling);
    content += " Tz\n";
    t.scaling = scaling;
  }
}

// Tm sets the position absolutely, so a string's place never depends on the width of the one shown
// before it.
void show(std::string& content, double x, double y, std::string_view glyphs) {
  content += "1 0 0 1 ";
  append_number(content, x);
  content += ' ';
  append_number(content, y);
  content += " Tm(";
  for (const char c : glyphs) append_string_byte(content, c);
  content += ")Tj\n";
}

}  // namespace

std::size_t font_index(const Font& f) {
  // Must agree with the order of font_names: bold italic Helvetica is 4 + 1 + 2 = 7, which select
  // names /F8.
  return (f.face == Face::helvetica ? 4 : 0) + (f.bold ? 1 : 0) + (f.italic ? 2 : 0);
}

void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  // Rounding to whole thousandths before the sign is looked at keeps "-0" out: -0.0004 becomes 0,
  // and 12.3456 becomes 12346, written 12.346.
  long long m = std::llround(v * 1000);
  if (m < 0) {
    out += '-';
    m = -m;
  }
  const long long whole = m / 1000;
  int fraction = static_cast<int>(m % 1000);
  out += std::to_string(whole);
  if (fraction != 0) {
    char digits[4] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                      static_cast<char>('0' + fraction % 10), 0};
    // Ends before the first digit because fraction is not 0 here: 250 leaves "25", while 5 keeps
    // its leading zeros as "005".
    int length = 3;
    while (digits[length - 1] == '0') --length;
    out += '.';
    out.append(digits, static_cast<std::size_t>(length));
  }
}

std::string text_string(const std::string& utf8) {
  std::vector<char32_t> code_points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the length of the sequence; 0 marks a byte that cannot start
    // one.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Skipping a single byte lets decoding resume at the very next one: a lone 0xE9 before "A"
    // gives U+FFFD and then "A".
    if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      code_points.push_back(0xFFFD);
      i += 1;
    } else {
      code_points.push_back(cp);
      i += static_cast<std::size_t>(length);
    }
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](unsigned u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
  };
  for (char32_t cp : code_points) {
    if (cp >= 0x10000) {
      // Code points past 16 bits become a surrogate pair: U+1F600 leaves 0xF600, written as D83D
      // DE00.
      cp -= 0x10000;
      unit(0xD800 + static_cast<unsigned>(cp >> 10));
      unit(0xDC00 + static_cast<unsigned>(cp & 0x3FF));
    } else {
      unit(static_cast<unsigned>(cp));
    }
  }
  out += '>';
  return out;
}

void draw_text(std::string& content, TextState& t, double page_height, const TextRun& run, std::string& glyphs) {
  if (run.advance <= 0) return;
  glyphs.clear();
  const std::array<char, 256>& winansi = winansi_table();
  glyphs.resize(run.text.size());
  for (std::size_t i = 0; i < run.text.size(); ++i) glyphs[i] = winansi[static_cast<unsigned char>(run.text[i])];
  const std::size_t first = glyphs.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::size_t last = glyphs.find_last_not_of(' ');
  const double size = std::clamp(run.font.size, 1.0, max_font_size);
  // Baselines are measured from the top of the page, PDF coordinates from the bottom: 72 on a
  // 792-point page gives 720.
  const double y = page_height - run.baseline;
  const std::size_t font = font_index(run.font);
  if (run.font.face == Face::courier) {
    // One scaling serves the whole run since Courier's glyphs share one width: a natural 6 points
    // in a 7.2-point cell gives 120 percent.
    select(content, t, font, size,
           std::clamp(100.0 * run.advance / (courier_advance_em * size), min_scaling, max_scaling));
    // The trimmed blanks still count for the position: two of them at 7.2 points move the start by
    // 14.4.
    show(content, run.x + static_cast<double>(first) * run.advance, y,
         std::string_view(glyphs).substr(first, last - first + 1));
    return;
  }
  for (std::size_t i = first; i <= last; ++i) {
    if (glyphs[i] == ' ') continue;
    const double width = helvetica_width(static_cast<unsigned char>(glyphs[i]), run.font.bold) * size / 1000.0;
    // Glyphs are narrowed but not widened: 8 points in a 6-point cell scale to 75 percent, while 4
    // points stay at 100 and start 1 point into the cell.
    const double scale =
        std::clamp(width > run.advance ? 100.0 * run.advance / width : 100.0, min_scaling, max_scaling);
    const double drawn = width * scale / 100.0;
    select(content, t, font, size, scale);
    show(content, run.x + static_cast<double>(i) * run.advance + (run.advance - drawn) / 2, y,
         std::string_view(glyphs).substr(i, 1));
  }
}

}  // namespace renewals::preview::pdf
