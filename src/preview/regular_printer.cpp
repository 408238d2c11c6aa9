/*
 * Turns the bytes sent to the regular printer into pages of placed text. feed() can be called many
 * times, as the line, the column and the open page stay in Impl between calls; finish() then puts
 * out the last sheet. run() sorts the bytes into printable stretches for print(), carriage
 * movements for control() and the rest, which are reported. Both print() and control() can end a
 * sheet through end_sheet(), and once stopped_ is set no further byte is interpreted.
 */
#include "preview/regular_printer.h"

#include <algorithm>
#include <memory>
#include <string>

namespace renewals::preview {

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char form_feed = '\f';

}  // namespace

class RegularInterpreter::Impl {
 public:
  // A value out of range is replaced, not refused: 0 becomes 1 and 5000 becomes 1000. The note
  // goes to the sink from the constructor, so out must be ready by then.
  Impl(int lines_per_page, SheetSink& out)
      : lines_per_page_(std::clamp(lines_per_page, 1, max_lines_per_page)), out_(out) {
    if (lines_per_page != lines_per_page_) {
      out_.diagnostic({0, Severity::note,
                       "lines per page " + std::to_string(lines_per_page) + " outside 1 to " +
                           std::to_string(max_lines_per_page) + "; " + std::to_string(lines_per_page_) + " used",
                       "lines per page", 1});
    }
    start_page();
  }

  void run(Stream& stream) {
    const std::string_view bytes = stream.bytes;
    std::size_t i = 0;
    while (i < bytes.size() && !stopped_) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c >= 32) {
        // The printable bytes up to the next control byte, in one go.
        const std::size_t end = i + printable_prefix(bytes.substr(i), Stream::release_step);
        print(stream.base, i, bytes.substr(i, end - i));
        i = end;
      } else if (c == carriage_return || c == line_feed || c == form_feed) {
        control(stream.base + i, c);
        ++i;
      } else {
        // A run of the same byte is one diagnostic with its count.
        const std::size_t stop = std::min(bytes.size(), i + Stream::release_step);
        // The run is cut at release_step, as printable text is, so that read_up_to() below is
        // reached regularly; a longer run gives several diagnostics whose counts add up.
        std::size_t end = i + 1;
        while (end < stop && bytes[end] == bytes[i]) ++end;
        const std::string message =
            "control character " + std::to_string(c) + " is not interpreted by the regular printer";
        out_.diagnostic({stream.base + i, Severity::problem, message, message, end - i});
        i = end;
      }
      stream.read_up_to(i);
      if (!out_.accepting()) stopped_ = true;
    }
  }

  /// The sheet left open, when something is printed on it; the next bytes start a new one.
  void finish() {
    // A last sheet with nothing but blanks or line feeds is dropped here, whereas end_sheet() puts
    // out blank sheets too.
    if (!stopped_ && marked_) {
      out_.page(std::move(page_));
      start_page();
    }
  }

 private:
  /// Carriage return, line feed or form feed.
  void control(std::size_t offset, unsigned char c) {
    if (c == carriage_return) {
      column_ = 1;
    } else if (c == line_feed) {
      // The column is kept: after AB and a line feed, C lands in column 3. With 84 lines to a
      // sheet, the 84th line feed makes line_ 85 and ends the sheet.
      if (++line_ > lines_per_page_) end_sheet(offset);
    } else if (c == form_feed) {
      column_ = 1;
      end_sheet(offset);
    }
  }

  // column_ is left alone, since a line feed that fills the sheet does not return the carriage; a
  // form feed resets it in control().
  void start_page() {
    page_ = Page{};
    page_.runs.reserve(64);
    page_.width = regular_sheet_width;
    page_.height = lines_per_page_ * regular_line_height;
    overfull_reported_ = false;
    marked_ = false;
    line_ = 1;
  }

  // The sheet past the limit is discarded and stopped_ set, which run(), print() and finish()
  // obey.
  void end_sheet(std::size_t offset) {
    if (sheets_ >= max_sheets) {
      out_.diagnostic({offset, Severity::problem,
                       "more than " + std::to_string(max_sheets) + " sheets; the rest is not shown", "sheet limit", 1});
      marked_ = false;
      stopped_ = true;
      return;
    }
    ++sheets_;
    out_.page(std::move(page_));
    start_page();
  }

  /// Printable bytes from position `at` of the stream whose first byte is at offset base.
  void print(std::size_t base, std::size_t at, std::string_view text) {
    while (!text.empty() && !stopped_) {
      // The wrap waits for the next character: a line of exactly 132 leaves column_ at 133, and a
      // carriage return at that point still prevents the wrap.
      if (column_ > regular_columns) {
        if (!wrap_reported_) {
          out_.diagnostic({base + at,
                           Severity::note,
                           "a line longer than 132 columns goes on at column 1 of the next line",
                           {},
                           1});
          wrap_reported_ = true;
        }
        column_ = 1;
        if (++line_ > lines_per_page_) end_sheet(base + at);
        if (stopped_) return;
      }
      // From column 1, 200 characters split into 132 and, after the wrap, 68, leaving column_ at
      // 69.
      const std::size_t room = static_cast<std::size_t>(regular_columns - column_ + 1);
      const std::string_view part = text.substr(0, std::min(room, text.size()));
      if (!marked_ && has_ink(part)) marked_ = true;
      add_text(page_, regular_column_x(column_), regular_line_baseline(line_), regular_column_width, courier_, part);
      // overfull stays set on the page, so the second flag keeps this to one report a sheet.
      if (page_.overfull && !overfull_reported_) {
        out_.diagnostic({base + at, Severity::problem, too_full_message(), {}, 1});
        overfull_reported_ = true;
      }
      column_ += static_cast<int>(part.size());
      at += part.size();
      text.remove_prefix(part.size());
    }
  }

  const int lines_per_page_;
  SheetSink& out_;
  const Font courier_{Face::courier, false, false, 12.0};
  Page page_;
  std::size_t sheets_ = 0;
  bool marked_ = false;
  bool wrap_reported_ = false;
  bool overfull_reported_ = false;
  bool stopped_ = false;
  int line_ = 1;
  int column_ = 1;
};

RegularInterpreter::RegularInterpreter(int lines_per_page, SheetSink& out)
    : impl_(std::make_unique<Impl>(lines_per_page, out)) {}
RegularInterpreter::~RegularInterpreter() = default;
void RegularInterpreter::feed(Stream bytes) { impl_->run(bytes); }
void RegularInterpreter::finish() { impl_->finish(); }

void interpret_regular(Stream bytes, int lines_per_page, SheetSink& out) {
  RegularInterpreter printer(lines_per_page, out);
  printer.feed(bytes);
  printer.finish();
}

Interpretation interpret_regular(std::string_view bytes, int lines_per_page) {
  Interpretation out;
  interpret_regular(Stream(bytes), lines_per_page, out);
  return out;
}

}  // namespace renewals::preview
