// What a printer puts on paper, sheet by sheet: positioned text runs, underlines and the
// problems met while reading the printer's bytes. Every length is in points (1/72 inch),
// measured from the top left corner of the sheet; y grows downwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace renewals::preview {

inline constexpr double points_per_inch = 72.0;

enum class Face { courier, helvetica };

struct Font {
  Face face = Face::courier;
  bool bold = false;
  bool italic = false;
  double size = 12.0;  // point size of the glyphs
};

/// Characters printed one after another on one baseline in one font. Character i stands in
/// the cell that starts at x + i * advance; the baseline is the printer's cursor position.
struct TextRun {
  double x = 0;
  double baseline = 0;
  double advance = 0;  // width of one character cell (the pitch)
  Font font;
  std::string text;  // the bytes as the printer received them (code page 437)
};

/// A horizontal bar from x0 to x1 whose centre line is at y.
struct Underline {
  double x0 = 0;
  double x1 = 0;
  double y = 0;
  double thickness = 0;
};

/// One page as the printer composes it; it comes out of the printer `copies` times.
struct Page {
  double width = 0;
  double height = 0;
  int copies = 1;
  std::vector<TextRun> runs;
  std::vector<Underline> underlines;
  /// Set when text or an underline was left out because the page held max_page_items.
  bool overfull = false;
};

/// The most text runs and underlines one page holds (a letter has about a hundred, a sheet
/// with every character placed apart 11,000); what comes beyond them on the page is left
/// out, as a printer's memory runs out on a page too complex, so that no page can take all
/// memory.
inline constexpr std::size_t max_page_items = 100000;
/// Whether text holds anything but blanks.
inline bool has_ink(std::string_view text) {
  constexpr unsigned long long blanks = 0x2020202020202020ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    unsigned long long x = 0;
    __builtin_memcpy(&x, text.data() + i, 8);
    if (x != blanks) return true;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return true;
  }
  return false;
}

/// The number of printable bytes (32 and above) at the start of bytes, up to `limit`.
inline std::size_t printable_prefix(std::string_view bytes, std::size_t limit) {
  const std::size_t n = bytes.size() < limit ? bytes.size() : limit;
  std::size_t i = 0;
  // Eight bytes at a time: a byte below 32 (with its top bit clear) sets its top bit in
  // (x - 0x20...) & ~x.
  constexpr unsigned long long ones = 0x2020202020202020ull;
  constexpr unsigned long long tops = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    unsigned long long x = 0;
    __builtin_memcpy(&x, bytes.data() + i, 8);
    if (((x - ones) & ~x & tops) != 0) break;
  }
  while (i < n && static_cast<unsigned char>(bytes[i]) >= 32) ++i;
  return i;
}

/// The problem reported for such a page.
std::string too_full_message();

enum class Severity {
  problem,  // a sequence or byte the preview does not know, or a limit reached
  note,     // known, but shown differently from paper or ignored against what the program meant
  detail,   // the printer's normal behaviour with what the program sends (shown on request)
};

struct Diagnostic {
  std::size_t offset = 0;  // of the first byte concerned, counted from 0
  Severity severity = Severity::problem;
  std::string message;
  /// What makes two diagnostics the same kind of problem (the message without its values);
  /// empty: the message itself.
  std::string kind;
  std::size_t count = 1;  // occurrences: a run of one control byte is one diagnostic, and a tally adds them up
};

/// Where the interpreters put each page as it is ejected, and each diagnostic as it is met.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  virtual void page(Page&& page) = 0;
  virtual void diagnostic(Diagnostic&& diagnostic) = 0;
  /// False once the sink takes no more pages (the output failed): the interpreters stop.
  virtual bool accepting() const { return true; }
};

/// Every page and every diagnostic of a stream, kept in memory (for small streams and tests).
struct Interpretation final : SheetSink {
  std::vector<Page> pages;
  std::vector<Diagnostic> diagnostics;

  void page(Page&& p) override { pages.push_back(std::move(p)); }
  void diagnostic(Diagnostic&& d) override { diagnostics.push_back(std::move(d)); }

  /// Sheets of paper: every page counted with its copies.
  std::size_t sheet_count() const;
  /// Diagnostics that are problems (a run of one control byte counts once).
  std::size_t problem_count() const;
};

/// Puts one character into the page: it joins the last run when it continues it (same
/// baseline, font and pitch, in the next cell), else it starts a new run (or sets overfull
/// when the page holds max_page_items).
void add_character(Page& page, double x, double baseline, double advance, const Font& font, char byte);

/// Puts characters printed one after another from x into the page, as add_character does
/// for each.
void add_text(Page& page, double x, double baseline, double advance, const Font& font, std::string_view text);

/// The most sheets one stream may produce; beyond it the rest of the stream is not shown
/// (and that is reported as a problem). The largest run of the largest office the data files
/// hold (195,822 tenants, each a three-copy lease form) prints fewer than 600,000 sheets.
inline constexpr std::size_t max_sheets = 1000000;

}  // namespace renewals::preview
