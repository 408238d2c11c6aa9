/*
 * Reads the text description of a form, line by line, into a list of items to draw.
 * parse_form_description() splits off and numbers the lines, and parse_line() takes each apart
 * with Words. Setting lines change the sheet or the Pen, and an item line copies the Pen's values
 * as they stand, so the order of lines matters. A bad line throws Refusal, which is caught in the
 * loop and returned as a message with name and line number; it does not leave this code.
 */
#include "preview/form_description.h"

#include <array>
#include <charconv>
#include <cmath>

namespace renewals::preview {

namespace {

struct FontName {
  std::string_view name;
  Face face;
  bool bold;
  bool italic;
};

// Names are compared exactly, so "Courier" with a capital is unknown.
constexpr std::array<FontName, 8> font_names = {{
    {"courier", Face::courier, false, false},
    {"courier-bold", Face::courier, true, false},
    {"courier-oblique", Face::courier, false, true},
    {"courier-boldoblique", Face::courier, true, true},
    {"helvetica", Face::helvetica, false, false},
    {"helvetica-bold", Face::helvetica, true, false},
    {"helvetica-oblique", Face::helvetica, false, true},
    {"helvetica-boldoblique", Face::helvetica, true, true},
}};

constexpr double min_font_size = 4;
constexpr double max_font_size = 72;
constexpr double max_stroke = 12;

/// The words of a line, taken one at a time; rest() is what is left after the blanks.
class Words {
 public:
  explicit Words(std::string_view line) : line_(line) {}
  // Returns an empty word at the end of the line, which the callers take as something missing or
  // unknown. The blank after the word stays for the next skip().
  std::string_view next() {
    skip();
    const std::size_t end = line_.find_first_of(" \t");
    const std::string_view word = line_.substr(0, end);
    line_.remove_prefix(word.size());
    return word;
  }
  std::string_view rest() {
    skip();
    return line_;
  }

 private:
  void skip() {
    const std::size_t at = line_.find_first_not_of(" \t");
    line_.remove_prefix(at == std::string_view::npos ? line_.size() : at);
  }
  std::string_view line_;
};

/// Why a line is refused, with the line's own words.
struct Refusal {
  std::string why;
};

// Takes the next word as a number from low to high, both included; what names the value in the
// refusal.
double number(Words& words, std::string_view what, double low, double high) {
  const std::string_view word = words.next();
  if (word.empty()) throw Refusal{std::string(what) + " missing"};
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up, so "12pt" is refused rather than read as 12. from_chars also
  // accepts "inf" and "nan", hence the test for a finite value; a NaN would slip through both
  // comparisons below.
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    throw Refusal{std::string(what) + " \"" + std::string(word) + "\" is not a number"};
  }
  if (value < low || value > high) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    throw Refusal{std::string(what) + " " + std::string(word) + " outside " + range};
  }
  return value;
}

void nothing_more(Words& words) {
  const std::string_view more = words.rest();
  if (!more.empty()) throw Refusal{"\"" + std::string(more) + "\" after the item"};
}

// The settings in force for the items that follow, with the values used until a line changes them.
// Each parse starts with a fresh one.
struct Pen {
  Font font{Face::helvetica, false, false, 9};
  double width = 0.5;
  double gray = 0;
};

/// A position of the item (inches), checked against the sheet when its size was given.
double inches(Words& words, std::string_view what, double sheet_side) {
  // Read and checked in inches, returned in points. A side of 0 means that no sheet size was
  // given, and the small allowance lets a position exactly on the edge pass despite rounding.
  const double value = number(words, what, 0, max_form_inches);
  if (sheet_side > 0 && value > sheet_side + 1e-9) throw Refusal{std::string(what) + " is off the sheet"};
  return value * points_per_inch;
}

void parse_line(std::string_view line, FormDescription& form, Pen& pen) {
  Words words(line);
  const std::string_view word = words.next();
  if (word == "sheet") {
    // Items are checked against the sheet as they are read, so a size given later would leave
    // earlier ones unchecked.
    if (!form.items.empty()) throw Refusal{"the sheet's size must come before the items"};
    form.sheet_width = number(words, "the width", 1, max_form_inches);
    form.sheet_height = number(words, "the height", 1, max_form_inches);
    nothing_more(words);
    return;
  }
  if (word == "font") {
    const std::string_view name = words.next();
    const FontName* found = nullptr;
    for (const FontName& f : font_names) {
      if (f.name == name) found = &f;
    }
    if (found == nullptr) {
      throw Refusal{"unknown font \"" + std::string(name) +
                    "\" (known: courier, helvetica, each also -bold, -oblique, -boldoblique)"};
    }
    // The size is required each time; it is not carried over from the font before.
    pen.font = Font{found->face, found->bold, found->italic, number(words, "the size", min_font_size, max_font_size)};
    nothing_more(words);
    return;
  }
  if (word == "width") {
    pen.width = number(words, "the width", 0, max_stroke);
    nothing_more(words);
    return;
  }
  if (word == "gray") {
    pen.gray = number(words, "the gray", 0, 1);
    nothing_more(words);
    return;
  }
  // Placed after the settings, which do not count as items and are still accepted when the list is
  // full.
  if (form.items.size() >= max_form_items) throw Refusal{"more than " + std::to_string(max_form_items) + " items"};
  FormItem item;
  item.width = pen.width;
  item.gray = pen.gray;
  if (word == "text" || word == "right" || word == "center") {
    item.kind = FormItemKind::text;
    item.align = word == "text" ? Align::left : word == "right" ? Align::right : Align::center;
    item.font = pen.font;
    item.x0 = inches(words, "x", form.sheet_width);
    item.y0 = inches(words, "y", form.sheet_height);
    std::string_view text = words.rest();
    // Blanks inside the text are kept and those at its end cut. For an empty text the search gives
    // npos, and adding 1 wraps it to 0, which leaves the text empty for the refusal below.
    text = text.substr(0, text.find_last_not_of(" \t") + 1);
    if (text.empty()) throw Refusal{"a text item without its text"};
    item.text = std::string(text);
  } else if (word == "line") {
    item.kind = FormItemKind::line;
    item.x0 = inches(words, "x", form.sheet_width);
    item.y0 = inches(words, "y", form.sheet_height);
    item.x1 = inches(words, "the end's x", form.sheet_width);
    item.y1 = inches(words, "the end's y", form.sheet_height);
    nothing_more(words);
  } else if (word == "box") {
    item.kind = FormItemKind::box;
    item.x0 = inches(words, "x", form.sheet_width);
    item.y0 = inches(words, "y", form.sheet_height);
    // Width and height are lengths, not positions, so they are not held against the sheet here;
    // the far corner is, below.
    const double w = number(words, "the width", 0, max_form_inches) * points_per_inch;
    const double h = number(words, "the height", 0, max_form_inches) * points_per_inch;
    item.x1 = item.x0 + w;
    item.y1 = item.y0 + h;
    // Its far sides on the sheet, or within the largest sheet where the description names none.
    const double right = (form.sheet_width > 0 ? form.sheet_width : max_form_inches) * points_per_inch;
    const double foot = (form.sheet_height > 0 ? form.sheet_height : max_form_inches) * points_per_inch;
    // On a sheet 8.5 inches wide, a box at x 8 with width 1 ends at 9 and is refused, though each
    // number alone would fit.
    if (item.x1 > right + 1e-6 || item.y1 > foot + 1e-6) throw Refusal{"the box is off the sheet"};
    nothing_more(words);
  } else {
    throw Refusal{"unknown item \"" + std::string(word) +
                  "\" (known: sheet, font, width, gray, text, right, center, line, box)"};
  }
  // Reached only when the whole line was accepted, so a refused line adds no item.
  form.items.push_back(std::move(item));
}

}  // namespace

std::optional<std::string> parse_form_description(std::string_view text, const std::string& name,
                                                  FormDescription& form) {
  form = FormDescription{};
  Pen pen;
  std::size_t number_of_line = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number in a message is the line's
    // place in the text.
    ++number_of_line;
    const std::size_t end = text.find('\n');
    // A last line without a newline is taken whole, as end is then npos.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Lines ending in CR LF are accepted; a CR left in place would become part of a word or text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = name + ":" + std::to_string(number_of_line) + ": ";
    if (line.find('\0') != std::string_view::npos) {
      form = FormDescription{};
      return where + "a NUL byte";
    }
    const std::size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first character after blanks; further on it belongs to the
    // line, so a text item can contain it.
    if (first == std::string_view::npos || line[first] == '#') continue;
    try {
      parse_line(line, form, pen);
    } catch (const Refusal& refusal) {
      // The items read so far are thrown away, so the caller does not get half a form along with
      // the message.
      form = FormDescription{};
      return where + refusal.why;
    }
  }
  if (form.items.empty()) return name + ": no item to draw (text, right, center, line or box)";
  return std::nullopt;
}

}  // namespace renewals::preview
