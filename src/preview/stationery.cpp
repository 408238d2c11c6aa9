/*
 * Loads blank forms and puts them beneath the pages of a PDF. load_stationery decides from a
 * file's first bytes whether it is a picture or a form description. StationeryDrawer then turns
 * either into a PDF object the first time a page needs it, remembers the object's number, and
 * gives the writer a short operator string that draws it under each later page. Descriptions
 * become operators in form_operators, which converts from lengths measured down from the top of
 * the sheet to PDF's upward y axis.
 */
#include "preview/stationery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/retrying_io.h"
#include "preview/failure.h"
#include "preview/font_metrics.h"
#include "preview/glyphs.h"
#include "preview/png_image.h"

namespace renewals::preview {

namespace {

// Contains no zero byte, so the view built from the literal covers all eight bytes.
constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

// Writes at most three decimals without trailing zeros: 12.5 gives "12.5" and 84 gives "84". The
// decimal point stops the stripping, so 100 keeps its own zeros. A value such as -0.0004 would end
// as "-0" and is written "0"; infinities and NaN, which PDF cannot express, also become 0.
void number(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string_view s(text);
  while (s.back() == '0') s.remove_suffix(1);
  if (s.back() == '.') s.remove_suffix(1);
  if (s == "-0") s = "0";
  out += s;
}

// Must agree with the writer's font names: plain Courier is 1, bold oblique Helvetica 4 + 1 + 2 +
// 1 = 8.
std::size_t font_number(const Font& f) {
  return (f.face == Face::helvetica ? 4 : 0) + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + 1;
}

/// The width of a WinAnsi text in points.
double text_width(std::string_view winansi, const Font& font) {
  if (font.face == Face::courier) return static_cast<double>(winansi.size()) * courier_advance_em * font.size;
  double width = 0;
  for (const char c : winansi) width += helvetica_width(static_cast<unsigned char>(c), font.bold);
  // Helvetica widths are in thousandths of the point size: a sum of 2500 at 12 points is 30
  // points.
  return width * font.size / 1000.0;
}

/// Reads the whole file at path, opened without waiting, at most max_form_bytes into text.
/// Returns why it could not be read whole, or nothing; text holds what was read (the caller
/// takes a picture's file whatever its size).
std::optional<PreviewError> read_text(const std::string& path, std::string& text) {
  text.clear();
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before the check below could
  // reject it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, since building the message may change errno.
    const int failed = errno;
    return PreviewError(path + ": " + std::strerror(failed), failed);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return PreviewError(path + ": not a regular file");
  }
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = platform::retrying_interrupted([&] { return ::read(fd, buffer.data(), buffer.size()); });
    if (n < 0) {
      const int failed = errno;
      ::close(fd);
      return PreviewError(path + ": " + std::strerror(failed), failed);
    }
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    // Tested after appending, so text keeps the start of an oversized file, which load_stationery
    // needs to recognise a picture.
    if (text.size() > max_form_bytes) {
      ::close(fd);
      return PreviewError(path + ": larger than " + std::to_string(max_form_bytes / 1024) + " KB");
    }
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace

Stationery load_stationery(const std::string& path) {
  Stationery stationery;
  std::string text;
  const std::optional<PreviewError> unread = read_text(path, text);
  const bool picture = text.substr(0, png_signature.size()) == png_signature;
  // A picture may be larger than a description: read it as one when it says it is one.
  if (unread && !picture) throw *unread;
  if (picture) {
    PngFacts facts;
    read_png(path, facts, {});
    // Only the path is kept; the writer is given it when the first page on this stationery is
    // drawn.
    stationery.png = path;
    return stationery;
  }
  if (const auto wrong = parse_form_description(text, path, stationery.form)) throw PreviewError(*wrong);
  return stationery;
}

std::string form_operators(const FormDescription& form, double sheet_height) {
  std::string out = "q\n";
  // Black is PDF's initial colour, so an all-black form writes no colour operator. The width of -1
  // makes the first line or box write its own.
  double gray = 0;
  double width = -1;
  const auto set_gray = [&](double g) {
    if (g == gray) return;
    // Sets both fill and stroke: text is filled, lines and boxes are stroked.
    number(out, g);
    out += " g ";
    number(out, g);
    out += " G\n";
    gray = g;
  };
  for (const FormItem& item : form.items) {
    set_gray(item.gray);
    if (item.kind == FormItemKind::text) {
      const std::string glyphs = to_winansi(item.text);
      const double w = text_width(glyphs, item.font);
      // For x0 = 500 and a text 80 points wide, right alignment starts at 420 and centring at 460.
      const double x = item.align == Align::left ? item.x0 : item.align == Align::right ? item.x0 - w : item.x0 - w / 2;
      out += "BT /F";
      out += std::to_string(font_number(item.font));
      out += ' ';
      number(out, item.font.size);
      out += " Tf ";
      number(out, x);
      out += ' ';
      number(out, sheet_height - item.y0);
      out += " Td (";
      // Parentheses and backslashes would otherwise end or alter the PDF string.
      for (const char c : glyphs) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
      }
      out += ") Tj ET\n";
      continue;
    }
    if (item.width != width) {
      number(out, item.width);
      out += " w\n";
      width = item.width;
    }
    if (item.kind == FormItemKind::line) {
      number(out, item.x0);
      out += ' ';
      number(out, sheet_height - item.y0);
      out += " m ";
      number(out, item.x1);
      out += ' ';
      number(out, sheet_height - item.y1);
      out += " l S\n";
    } else {
      number(out, item.x0);
      out += ' ';
      // PDF's rectangle starts at its lower left corner, hence y1: a box from 100 to 150 on a 792
      // point sheet starts at 642 and is 50 high.
      number(out, sheet_height - item.y1);
      out += ' ';
      number(out, item.x1 - item.x0);
      out += ' ';
      number(out, item.y1 - item.y0);
      out += " re S\n";
    }
  }
  out += "Q\n";
  return out;
}

StationeryDrawer::StationeryDrawer(PdfWriter& writer, std::vector<const Stationery*> stationery)
    : writer_(writer), stationery_(std::move(stationery)) {}

StationeryDrawer::StationeryDrawer(PdfWriter& writer, const std::vector<Stationery>& stationery) : writer_(writer) {
  // Keeps addresses of the caller's elements, so that vector must not be resized or destroyed
  // while the drawer is in use.
  for (const Stationery& s : stationery) stationery_.push_back(&s);
}

bool StationeryDrawer::page(const Page& page, std::size_t i) {
  beneath_.clear();
  if (i < stationery_.size() && stationery_[i] != nullptr && !stationery_[i]->empty()) {
    const Stationery& s = *stationery_[i];
    std::uint32_t object = 0;
    if (!s.png.empty()) {
      auto found = pictures_.find(i);
      if (found == pictures_.end()) found = pictures_.emplace(i, writer_.image(s.png)).first;
      object = found->second;
      if (object == 0) return false;
      // PDF images fill a unit square; this matrix stretches it to the sheet, whatever the
      // picture's proportions.
      beneath_ = "q ";
      number(beneath_, page.width);
      beneath_ += " 0 0 ";
      number(beneath_, page.height);
      beneath_ += " 0 0 cm /X" + std::to_string(object) + " Do Q\n";
    } else {
      // The operators depend on the sheet's height, so one form needs a separate object for each
      // size, such as 1071 by 1008 points for the regular printer's 84-line sheet.
      const auto key = std::make_tuple(i, page.width, page.height);
      auto found = forms_.find(key);
      if (found == forms_.end()) {
        found = forms_.emplace(key, writer_.form(form_operators(s.form, page.height), page.width, page.height)).first;
      }
      object = found->second;
      if (object == 0) return false;
      beneath_ = "/X" + std::to_string(object) + " Do\n";
    }
  }
  return writer_.page(page, beneath_);
}

}  // namespace renewals::preview
