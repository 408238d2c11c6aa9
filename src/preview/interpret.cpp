#include "preview/interpret.h"

#include <algorithm>
#include <cstring>

#include "preview/pcl_interpreter.h"
#include "preview/pcl_parser.h"

namespace renewals::preview {

namespace {

constexpr std::size_t none = std::string_view::npos;

/// The position of the next ESC at or after `from`, or none; a megabyte at a time, so that
/// what is read can be given back.
std::size_t find_esc(Stream& stream, std::size_t from) {
  const std::string_view bytes = stream.bytes;
  while (from < bytes.size()) {
    const std::size_t length = std::min(bytes.size() - from, Stream::release_step);
    const void* at = std::memchr(bytes.data() + from, esc, length);
    if (at != nullptr) return static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
    from += length;
    stream.read_up_to(from);
  }
  return none;
}

bool is_reset(std::string_view bytes, std::size_t esc_at) {
  return esc_at + 1 < bytes.size() && bytes[esc_at + 1] == 'E';
}

/// Whether bytes [begin, end) put ink on paper: anything but blanks and control bytes.
bool prints(std::string_view bytes, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c > 32 && c != 127 && c != 255) return true;
  }
  return false;
}

}  // namespace

PrinterKind detect_printer(std::string_view bytes) {
  return bytes.find(esc) == std::string_view::npos ? PrinterKind::regular : PrinterKind::laser;
}

Segment next_segment(Stream& stream, std::size_t from, PrinterKind before) {
  const std::string_view bytes = stream.bytes;
  const std::size_t first = find_esc(stream, from);
  const bool laser_before = before == PrinterKind::laser;
  if (!laser_before) {
    if (first == none) return {from, bytes.size(), PrinterKind::regular};
    if (first > from && prints(bytes, from, first)) return {from, first, PrinterKind::regular};
  }
  if (first == none) return {from, bytes.size(), PrinterKind::laser};
  for (std::size_t at = first;;) {
    stream.read_up_to(at);
    const std::size_t next = find_esc(stream, at + 1);
    if ((at != first || laser_before) && is_reset(bytes, at) && (next == none || is_reset(bytes, next)) &&
        prints(bytes, at + 2, next == none ? bytes.size() : next)) {
      return {from, at + 2, PrinterKind::laser};
    }
    if (next == none) return {from, bytes.size(), PrinterKind::laser};
    at = next;
  }
}

Segment next_segment(std::string_view bytes, std::size_t from) {
  Stream stream(bytes);
  return next_segment(stream, from, PrinterKind::automatic);
}

Printers::Printers(PrinterKind printer, int lines_per_page, SheetSink& out)
    : printer_(printer), regular_(lines_per_page, out), laser_(out), out_(out) {}

void Printers::feed(Stream bytes) {
  if (printer_ != PrinterKind::automatic) {
    if (printer_ == PrinterKind::laser) {
      laser_.feed(bytes);
    } else {
      regular_.feed(bytes);
    }
    return;
  }
  for (std::size_t at = 0; at < bytes.bytes.size() && out_.accepting();) {
    Stream scan = bytes;
    // A part goes on with the printer the last one ended on; within a part a stretch ends
    // where the next printer's begins.
    const Segment s = next_segment(scan, at, at == 0 ? current_ : PrinterKind::automatic);
    const Stream part = bytes.part(s.begin, s.end);
    if (s.printer != current_) {
      // The printer that is left puts out its open page: the sheets come in the order printed.
      finish();
      current_ = s.printer;
    }
    if (s.printer == PrinterKind::laser) {
      laser_.feed(part);
    } else {
      regular_.feed(part);
    }
    at = s.end;
  }
}

void Printers::finish() {
  if (printer_ != PrinterKind::regular) laser_.finish();
  if (printer_ != PrinterKind::laser) regular_.finish();
}

void interpret(Stream bytes, PrinterKind printer, int lines_per_page, SheetSink& out) {
  Printers printers(printer, lines_per_page, out);
  printers.feed(bytes);
  printers.finish();
}

Interpretation interpret(std::string_view bytes, PrinterKind printer, int lines_per_page) {
  Interpretation out;
  interpret(Stream(bytes), printer, lines_per_page, out);
  return out;
}

}  // namespace renewals::preview
