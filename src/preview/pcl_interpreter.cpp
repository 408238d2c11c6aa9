/*
 * Walks the laser printer's bytes and turns them into pages and diagnostics for a sheet sink. The
 * loop splits the input into printable runs, escape sequences and control bytes; printing and
 * commands then work on one shared state of settings, cursor, open page and open underline
 * stretch. A page leaves when a line feed passes the bottom, at a form feed, and, if marked, at a
 * reset, a page length command or the end. Backward and vertical moves close the underline stretch
 * first and reopen it at the new position. finish must follow the last part, or a marked page is
 * lost.
 */
#include "preview/pcl_interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "preview/pcl_parser.h"

namespace renewals::preview {

namespace {

// Slack in PCL units, so that a position equal to a limit except for rounding still counts as on
// it.
constexpr double epsilon = 1e-6;
// The message in page_control spells out these values, so the two must change together.
constexpr std::array<int, 10> line_spacings = {1, 2, 3, 4, 6, 8, 12, 16, 24, 48};

/// The font characteristics of the primary font as last selected.
struct FontRequest {
  int spacing = 0;     // 0 fixed
  double pitch = 10;   // characters per inch
  double height = 12;  // points
  int style = 0;       // 0 upright, 1 italic
  int weight = 0;      // -7 to 7; 3 bold
  int typeface = 3;    // 3 Courier
};

/// The printer's settings after a reset (ESC E), with 6 lines per inch.
struct Settings {
  double vmi = pcl_units_per_inch / 6;  // line spacing
  double top = default_top_margin_units;
  double text_length = 0;  // set from the top margin at reset
  double left = 0;
  double right = logical_page_width_units;
  bool perforation_skip = true;
  int copies = 1;
  int symbol_set = 0;  // 0 the printer's default, 10 PC-8, 11 PC-8 Danish/Norwegian
  FontRequest font;
};

// to_string gives six decimals: "8.500000" becomes "8.5" and "10.000000" becomes "10", since the
// point stops the stripping before it reaches the zeros of the whole part.
std::string number_text(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

class PclInterpreter::Impl {
 public:
  explicit Impl(SheetSink& out) : out_(out) { reset_settings(); }

  // Interprets one part. Settings, cursor and page carry over from the part before, but an
  // unfinished escape sequence does not: each must lie whole within one part.
  void run(Stream& stream) {
    const std::string_view bytes = stream.bytes;
    base_ = stream.base;
    std::size_t i = 0;
    while (i < bytes.size() && !stopped_) {
      stream.read_up_to(i);
      // Once the sink refuses pages, stopped_ stays set, so later parts and finish do nothing
      // either.
      if (!out_.accepting()) {
        stopped_ = true;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c >= 32) {
        // The loop moves on only if printable_prefix counts at least one byte here. The cap keeps
        // a run short enough for read_up_to to be called regularly; a run cut by it simply
        // continues at the cursor.
        const std::size_t end = i + printable_prefix(bytes.substr(i), Stream::release_step);
        print(i, bytes.substr(i, end - i));
        i = end;
        continue;
      }
      if (c == static_cast<unsigned char>(esc)) {
        const EscapeSequence seq = read_escape(bytes, i);
        if (!seq.complete) {
          problem(i, "malformed PCL sequence " + seq.sent + ": " + seq.problem);
        } else {
          // Combined commands run in order and share the offset of their ESC. An eject in one of
          // them can reach the sheet limit, hence the test before each.
          for (const PclCommand& command : seq.commands) {
            if (stopped_) break;
            execute(i, command);
          }
        }
        // At least one byte is consumed, so that a malformed sequence cannot hold the loop in
        // place.
        i += std::max<std::size_t>(seq.length, 1);
        continue;
      }
      if (c == '\r') {
        carriage_return();
      } else if (c == '\n') {
        line_feed(i);
      } else if (c == '\f') {
        form_feed(i);
      } else {
        // A run of the same byte is one diagnostic with its count.
        const std::size_t stop = std::min(bytes.size(), i + Stream::release_step);
        std::size_t end = i + 1;
        while (end < stop && bytes[end] == bytes[i]) ++end;
        const std::string message = "control character " + std::to_string(c) + " is not interpreted by the preview";
        out_.diagnostic({base_ + i, Severity::problem, message, message, end - i});
        i = end;
        continue;
      }
      ++i;
    }
    end_ = base_ + bytes.size();
  }

  /// The end of the stream ejects a marked page.
  void finish() {
    // The underline is closed before marked_ is tested, because an underline alone marks the page.
    // eject takes an offset within the part, so base_ is subtracted here and added back by
    // problem.
    if (!stopped_) {
      break_underline();
      if (marked_) eject(end_ - base_);
      continue_underline();
    }
  }

 private:
  // --- diagnostics

  void problem(std::size_t offset, std::string message) {
    out_.diagnostic({base_ + offset, Severity::problem, std::move(message), {}, 1});
  }
  void note(std::size_t offset, std::string message, Severity severity = Severity::note) {
    out_.diagnostic({base_ + offset, severity, std::move(message), {}, 1});
  }

  // --- page and cursor

  double hmi() const { return std::round(pcl_units_per_inch / s_.font.pitch); }
  /// The first line: 3/4 of the line spacing below the top margin, held on the paper.
  double home_y() const { return std::min(s_.top + 0.75 * s_.vmi, letter_height_units); }

  // Whole lines that fit between the top margin and a bottom margin of the same default size. With
  // top 150 and 50 units per line: (3300 - 150 - 150) / 50 = 60 lines, or 3000 units.
  double default_text_length(double top) const {
    if (s_.vmi <= 0) return s_.text_length;
    const double lines = std::floor((letter_height_units - top - default_top_margin_units) / s_.vmi + epsilon);
    return std::max(lines, 0.0) * s_.vmi;
  }

  // Leaves the page alone, so a marked page must be ejected first. The text length and the first
  // line's position are derived from the fresh settings; the sheet count and the flags for notes
  // already given survive.
  void reset_settings() {
    s_ = Settings{};
    s_.text_length = default_text_length(s_.top);
    underline_ = false;
    x_ = s_.left;
    y_ = home_y();
  }

  // Puts out the page whether marked or not; callers that must not emit a blank page test marked_
  // themselves. The cursor stays, so callers place it afterwards.
  void eject(std::size_t offset) {
    // Copies count as sheets: a page with 3 copies adds 3. A page that would pass the limit is not
    // put out at all, and interpretation stops for good.
    const std::size_t sheets = sheets_ + static_cast<std::size_t>(s_.copies);
    if (sheets > max_sheets) {
      problem(offset, "more than " + std::to_string(max_sheets) + " sheets; the rest is not shown");
      stopped_ = true;
      return;
    }
    sheets_ = sheets;
    page_.width = letter_width_units * points_per_pcl_unit;
    page_.height = letter_height_units * points_per_pcl_unit;
    page_.copies = s_.copies;
    out_.page(std::move(page_));
    page_ = Page{};
    overfull_reported_ = false;
    marked_ = false;
  }

  // Reports a full page once; eject clears the flag for the next page.
  void check_overfull(std::size_t offset) {
    if (page_.overfull && !overfull_reported_) {
      problem(offset, too_full_message());
      overfull_reported_ = true;
    }
  }

  // Draws the stretch from where the underline last began to the cursor. It must run before the
  // cursor moves back or vertically, with continue_underline after the move; otherwise the stretch
  // would be lost or drawn at the wrong height.
  void break_underline() {
    if (underline_ && x_ > underline_x_ + epsilon) {
      // The middle of the line: 5 + 3 / 2 = 6.5 units below the baseline.
      const double y = underline_y_ + underline_offset_units + underline_thickness_units / 2;
      if (page_.runs.size() + page_.underlines.size() >= max_page_items) {
        page_.overfull = true;
      } else {
        page_.underlines.push_back(
            Underline{sheet_x(underline_x_), sheet_x(x_), sheet_y(y), underline_thickness_units * points_per_pcl_unit});
      }
      marked_ = true;
    }
  }
  void continue_underline() {
    underline_x_ = x_;
    underline_y_ = y_;
  }

  // A move to the right leaves the stretch open, so the underline also spans the gap. A move to
  // the left closes it first, because its end is taken from the cursor.
  void move_x(double x) {
    x = std::clamp(x, 0.0, logical_page_width_units);
    if (x < x_) {
      break_underline();
      x_ = x;
      continue_underline();
    } else {
      x_ = x;
    }
  }
  void move_y(double y) {
    break_underline();
    y_ = std::clamp(y, 0.0, letter_height_units);
    continue_underline();
  }

  void carriage_return() {
    break_underline();
    x_ = s_.left;
    continue_underline();
  }

  void line_feed(std::size_t offset) {
    break_underline();
    y_ += s_.vmi;
    if (s_.perforation_skip && y_ > s_.top + s_.text_length + epsilon) {
      eject(offset);
      y_ = home_y();
    } else if (!s_.perforation_skip && y_ > letter_height_units + epsilon) {
      eject(offset);
      // Without the perforation skip, text runs on to the paper's edge and resumes 3/4 of a line
      // below the top of the next sheet, ignoring the top margin.
      y_ = 0.75 * s_.vmi;
    }
    continue_underline();
  }

  // Ejects even an unmarked page, so consecutive form feeds give blank sheets. The horizontal
  // position is kept.
  void form_feed(std::size_t offset) {
    break_underline();
    eject(offset);
    y_ = home_y();
    continue_underline();
  }

  Font drawing_font() const {
    Font f;
    f.face = (s_.font.typeface == 4 || s_.font.typeface == 52) ? Face::helvetica : Face::courier;
    f.bold = s_.font.weight > 0;
    f.italic = s_.font.style == 1;
    f.size = s_.font.height;
    return f;
  }

  /// Printable bytes from position `offset`: each advances the cursor by the pitch; the
  /// first that would pass the right margin and every one after it on the line are dropped.
  void print(std::size_t offset, std::string_view text) {
    // Whole units: a pitch of 16.67 gives 300 / 16.67 = 17.996, rounded to 18.
    const double advance = hmi();
    const double start = x_;
    std::size_t fit = 0;
    for (; fit < text.size(); ++fit) {
      // Only a character that starts at or before the margin can cross it; text placed beyond it
      // prints up to the logical page's edge. At 30 units each, 80 characters fill 2400 units and
      // the 81st is dropped. The cursor then stays put, so later characters on the line fail the
      // same test.
      const bool crosses_margin = x_ <= s_.right + epsilon && x_ + advance > s_.right + epsilon;
      if (crosses_margin || x_ + advance > logical_page_width_units + epsilon) {
        if (!clip_noted_) {
          note(offset + fit, "characters that would pass the right margin are not printed (end-of-line wrap is off)");
          clip_noted_ = true;
        }
        break;
      }
      const auto c = static_cast<unsigned char>(text[fit]);
      if (c >= 128 && s_.symbol_set != 10 && !symbol_set_noted_) {
        note(offset + fit, s_.symbol_set == 11
                               ? "bytes above 127 in the Danish/Norwegian symbol set are shown as code page 437"
                               : "bytes above 127 before a symbol set is chosen are shown as code page 437");
        symbol_set_noted_ = true;
      }
      // Blanks move the cursor but do not mark the page, so a page of blanks alone is not ejected
      // by a reset or at the end.
      if (c != ' ') marked_ = true;
      x_ += advance;
    }
    add_text(page_, sheet_x(start), sheet_y(y_), advance * points_per_pcl_unit, drawing_font(), text.substr(0, fit));
    check_overfull(offset);
  }

  // --- commands

  void execute(std::size_t offset, const PclCommand& c) {
    // Commands that take whole numbers use n, cut towards zero; moves, pitch and height use the
    // full value v.
    const double v = c.number();
    const int n = static_cast<int>(std::trunc(v));
    const auto ignored = [&](const std::string& why) { note(offset, c.text() + " ignored: " + why); };

    if (c.parameterized == 0 && c.parameter == 'E') {
      // Order matters: the underline may mark the page, and eject needs the copies setting before
      // the reset clears it.
      break_underline();
      if (marked_) eject(offset);
      reset_settings();
      continue_underline();
    } else if (c.parameterized == '&' && c.group == 'l') {
      page_control(offset, c, v, n, ignored);
    } else if (c.parameterized == '&' && c.group == 'a' && (c.parameter == 'L' || c.parameter == 'M')) {
      horizontal_margin(c, n, ignored);
    } else if (c.parameterized == '(' && c.group == 0 && c.parameter == 'U') {
      // Compares the text rather than n, so a value such as 10.5 is not taken for 10. An unknown
      // set leaves the current one in force.
      if (c.value == "10" || c.value == "11") {
        s_.symbol_set = n;
      } else {
        problem(offset, "symbol set " + c.text() + " is not known to the preview");
      }
    } else if (c.parameterized == '(' && c.group == 's' &&
               std::string_view("PHVSBT").find(c.parameter) != std::string_view::npos) {
      font_characteristic(offset, c, v, n, ignored);
    } else if (c.parameterized == '&' && c.group == 'd' && (c.parameter == 'D' || c.parameter == '@')) {
      if (c.parameter == '@') {
        break_underline();
        underline_ = false;
      } else if (n == 0 || n == 3) {
        // Switching on an underline that is already on must not restart the stretch, or the part
        // not yet drawn would be lost.
        if (!underline_) {
          underline_ = true;
          continue_underline();
        }
      } else {
        ignored("underline mode is 0 (fixed) or 3 (floating)");
      }
    } else if (c.parameterized == '*' && c.group == 'p' && c.parameter == 'X') {
      move_x(c.relative() ? x_ + v : v);
    } else if (c.parameterized == '*' && c.group == 'p' && c.parameter == 'Y') {
      // Absolute positions count from the top margin: 300 after a reset puts the baseline at 150 +
      // 300 = 450.
      move_y(c.relative() ? y_ + v : s_.top + v);
    } else {
      problem(offset, "unknown PCL sequence " + c.text());
    }
  }

  template <typename Ignored>
  void page_control(std::size_t offset, const PclCommand& c, double v, int n, const Ignored& ignored) {
    switch (c.parameter) {
      case 'X':  // number of copies
        if (n < 1) {
          ignored("the number of copies is 1 or more");
        } else {
          if (n > max_copies) note(offset, c.text() + ": " + std::to_string(max_copies) + " copies at most");
          s_.copies = std::min(n, max_copies);
        }
        break;
      case 'D':  // line spacing, lines per inch
        // The comparison with v rejects fractions: 6.5 is cut to 6, which is in the list, but is
        // not equal to it.
        if (std::find(line_spacings.begin(), line_spacings.end(), n) == line_spacings.end() || v != n) {
          ignored("lines per inch are 1, 2, 3, 4, 6, 8, 12, 16, 24 or 48");
        } else {
          // Only the spacing changes; the top margin and the text length keep their size in units,
          // so 3000 units hold 80 lines at 8 per inch instead of 60.
          s_.vmi = pcl_units_per_inch / n;
        }
        break;
      case 'P': {  // page length in lines: selects the paper, margins back to their defaults
        if (s_.vmi <= 0 || n < 1) {
          ignored("no line spacing or no lines");
          break;
        }
        const double length = n * s_.vmi;
        // Half a line of tolerance: 66 lines of 50 units are exactly 3300, while 60 lines are 3000
        // and noted as 10 inch paper. The margins are reset either way.
        if (std::abs(length - letter_height_units) > s_.vmi / 2) {
          note(offset, c.text() + " asks for " + number_text(length / pcl_units_per_inch) +
                           " inch paper; the preview keeps US letter");
        }
        break_underline();
        if (marked_) eject(offset);
        s_.top = default_top_margin_units;
        s_.text_length = default_text_length(s_.top);
        s_.left = 0;
        s_.right = logical_page_width_units;
        x_ = s_.left;
        y_ = home_y();
        continue_underline();
        break;
      }
      case 'F': {  // text length in lines from the top margin
        const double length = n * s_.vmi;
        // After a reset 3300 - 150 = 3150 units are left, which is 63 lines of 50; 66 lines need
        // 3300 and are ignored, leaving the earlier text length in force.
        if (s_.vmi <= 0 || n < 1 || length > letter_height_units - s_.top + epsilon) {
          // What a printer does with the set-ups' 66 lines below a 1/2 inch top margin.
          note(offset,
               c.text() + " ignored: the text length must fit the page below the top margin (" +
                   number_text(s_.vmi > 0 ? std::floor((letter_height_units - s_.top) / s_.vmi + epsilon) : 0) +
                   " lines)",
               Severity::detail);
        } else {
          s_.text_length = length;
        }
        break;
      }
      case 'E': {  // top margin in lines; the text length goes back to its default
        const double top = n * s_.vmi;
        if (s_.vmi <= 0 || n < 0 || top > letter_height_units + epsilon) {
          ignored("the top margin must lie on the page");
        } else {
          s_.top = top;
          // A larger margin shortens the text: 6 lines of 50 units give top 300 and floor(2850 /
          // 50) = 57 lines.
          s_.text_length = default_text_length(top);
        }
        break;
      }
      case 'L':  // perforation skip
        if (c.value.empty() || n == 0 || n == 1) {
          s_.perforation_skip = n == 1;
        } else {
          ignored("perforation skip is 0 or 1");
        }
        break;
      default: problem(offset, "unknown PCL sequence " + c.text());
    }
  }

  // Columns become units at the current pitch, so a later pitch change does not move the margins.
  // At 30 units, left column 8 is 240 and right column 79 ends at 2400. A cursor left outside the
  // new margin is moved onto it.
  template <typename Ignored>
  void horizontal_margin(const PclCommand& c, int column, const Ignored& ignored) {
    if (column < 0) {
      ignored("columns count from 0");
    } else if (c.parameter == 'L') {  // left edge of the column
      const double left = column * hmi();
      if (left >= s_.right) {
        ignored("the left margin must lie left of the right margin");
        return;
      }
      s_.left = left;
      if (x_ < left) move_x(left);
    } else {  // right edge of the column, at most the logical page's
      const double right = std::min((column + 1) * hmi(), logical_page_width_units);
      if (right <= s_.left) {
        ignored("the right margin must lie right of the left margin");
        return;
      }
      s_.right = right;
      if (x_ > right) move_x(right);
    }
  }

  template <typename Ignored>
  void font_characteristic(std::size_t offset, const PclCommand& c, double v, int n, const Ignored& ignored) {
    FontRequest& f = s_.font;
    switch (c.parameter) {
      case 'P':
        if (n == 0 || n == 1) {
          f.spacing = n;
          if (n == 1) note(offset, c.text() + ": proportional spacing is shown at the fixed pitch");
        } else {
          ignored("spacing is 0 or 1");
        }
        break;
      case 'H':
        if (v <= 0) {
          ignored("the pitch must be above 0");
        } else {
          // The upper bound keeps the rounded advance above zero: 300 / 576 = 0.52 rounds to 1,
          // whereas a pitch of 1000 would round to 0 and characters would never advance.
          f.pitch = std::clamp(v, 0.1, 576.0);
        }
        break;
      case 'V':
        if (v <= 0) {
          ignored("the height must be above 0");
        } else {
          // Rounded to quarter points: 8.6 becomes 8.5. The lower bound catches heights such as
          // 0.1 that round to 0.
          f.height = std::clamp(std::round(v * 4) / 4, 0.25, 999.75);
        }
        break;
      case 'S':
        f.style = n;
        if (n != 0 && n != 1) note(offset, c.text() + ": style " + std::to_string(n) + " is shown upright");
        break;
      case 'B': f.weight = std::clamp(n, -7, 7); break;
      default:  // 'T'
        f.typeface = n;
        if (n != 3 && n != 4 && n != 52) {
          note(offset, c.text() + ": typeface " + std::to_string(n) + " is shown in Courier");
        }
        break;
    }
  }

  SheetSink& out_;
  // Start of the current part, added to positions within it for diagnostics.
  std::size_t base_ = 0;
  std::size_t end_ = 0;
  Settings s_;
  Page page_;
  double x_ = 0;  // cursor, PCL units in the logical page
  double y_ = 0;
  bool underline_ = false;
  // Start of the underline stretch not yet drawn; meaningful only while underline_ is set.
  double underline_x_ = 0;
  double underline_y_ = 0;
  // Set by a character other than a blank or by an underline; cleared by eject.
  bool marked_ = false;
  bool stopped_ = false;
  bool clip_noted_ = false;
  bool overfull_reported_ = false;
  bool symbol_set_noted_ = false;
  // Sheets put out so far, copies included; a reset does not clear it.
  std::size_t sheets_ = 0;
};

PclInterpreter::PclInterpreter(SheetSink& out) : impl_(std::make_unique<Impl>(out)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
PclInterpreter::~PclInterpreter() = default;
void PclInterpreter::feed(Stream bytes) { impl_->run(bytes); }
void PclInterpreter::finish() { impl_->finish(); }

void interpret_pcl(Stream bytes, SheetSink& out) {
  PclInterpreter printer(out);
  printer.feed(bytes);
  printer.finish();
}

Interpretation interpret_pcl(std::string_view bytes) {
  Interpretation out;
  interpret_pcl(Stream(bytes), out);
  return out;
}

}  // namespace renewals::preview
