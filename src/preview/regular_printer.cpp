#include "preview/regular_printer.h"

#include <algorithm>
#include <string>

namespace renewals::preview {

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char form_feed = '\f';

class RegularPrinter {
 public:
  RegularPrinter(int lines_per_page, Interpretation& out)
      : lines_per_page_(std::clamp(lines_per_page, 1, max_lines_per_page)), out_(out) {
    if (lines_per_page != lines_per_page_) {
      out_.diagnostics.push_back({0, Severity::note,
                                  "lines per page " + std::to_string(lines_per_page) + " outside 1 to " +
                                      std::to_string(max_lines_per_page) + "; " + std::to_string(lines_per_page_) +
                                      " used"});
    }
    start_page();
  }

  void byte(std::size_t offset, unsigned char c) {
    if (c == carriage_return) {
      column_ = 1;
    } else if (c == line_feed) {
      if (++line_ > lines_per_page_) end_sheet(offset);
    } else if (c == form_feed) {
      column_ = 1;
      end_sheet(offset);
    } else if (c < 32) {
      out_.diagnostics.push_back(
          {offset, Severity::problem,
           "control character " + std::to_string(c) + " is not interpreted by the regular printer"});
    } else {
      print(offset, static_cast<char>(c));
    }
  }

  /// The sheet limit was reached: the rest of the stream is not read.
  bool stopped() const { return stopped_; }

  void finish() {
    if (marked_) out_.pages.push_back(std::move(page_));
  }

 private:
  void start_page() {
    page_ = Page{};
    page_.width = regular_sheet_width;
    page_.height = lines_per_page_ * regular_line_height;
    marked_ = false;
    line_ = 1;
  }

  void end_sheet(std::size_t offset) {
    if (out_.pages.size() >= max_sheets) {
      out_.diagnostics.push_back(
          {offset, Severity::problem, "more than " + std::to_string(max_sheets) + " sheets; the rest is not shown"});
      marked_ = false;
      stopped_ = true;
      return;
    }
    out_.pages.push_back(std::move(page_));
    start_page();
  }

  void print(std::size_t offset, char c) {
    if (column_ > regular_columns) {
      if (!wrap_reported_) {
        out_.diagnostics.push_back(
            {offset, Severity::note, "a line longer than 132 columns goes on at column 1 of the next line"});
        wrap_reported_ = true;
      }
      column_ = 1;
      if (++line_ > lines_per_page_) end_sheet(offset);
      if (stopped_) return;
    }
    if (c != ' ') marked_ = true;
    add_character(page_, regular_column_x(column_), regular_line_baseline(line_), regular_column_width,
                  Font{Face::courier, false, false, 12.0}, c);
    ++column_;
  }

  const int lines_per_page_;
  Interpretation& out_;
  Page page_;
  bool marked_ = false;
  bool wrap_reported_ = false;
  bool stopped_ = false;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

Interpretation interpret_regular(std::string_view bytes, int lines_per_page) {
  Interpretation out;
  RegularPrinter printer(lines_per_page, out);
  for (std::size_t i = 0; i < bytes.size() && !printer.stopped(); ++i) {
    printer.byte(i, static_cast<unsigned char>(bytes[i]));
  }
  printer.finish();
  return out;
}

}  // namespace renewals::preview
