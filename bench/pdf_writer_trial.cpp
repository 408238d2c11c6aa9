// The measurement behind the choice of the preview's PDF writer: the sheets of a printer file
// (read by the preview's interpreters) written with cairo's PDF surface, as the preview would
// draw them with it: Courier scaled to the pitch, each page's copies painted from one
// recording surface (cairo then writes one form object). Run beside renewals-preview on the
// same file, under hyperfine and /usr/bin/time (docs/print-preview.md).
//
//   pdf-writer-trial PRINTER-FILE OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "preview/interpret.h"

namespace {

using namespace renewals;

// Encodes each character by the size of its code point: one byte below 0x80, two below 0x800, else
// three. CP437 has no glyph above U+FFFF, so no four-byte form is needed. The result is UTF-8
// because cairo_show_text takes nothing else.
std::string utf8(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) {
    const char32_t g = platform::cp437_glyph(static_cast<unsigned char>(c));
    if (g < 0x80) {
      out += static_cast<char>(g);
    } else if (g < 0x800) {
      // For é, U+00E9, the upper bits give 0xC0 | 3 = 0xC3 and the lower six give 0x80 | 0x29 =
      // 0xA9.
      out += static_cast<char>(0xC0 | (g >> 6));
      out += static_cast<char>(0x80 | (g & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (g >> 12));
      out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (g & 0x3F));
    }
  }
  return out;
}

void draw(cairo_t* cr, const preview::Page& page) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const preview::Underline& u : page.underlines) {
    cairo_set_line_width(cr, u.thickness);
    cairo_move_to(cr, u.x0, u.y);
    cairo_line_to(cr, u.x1, u.y);
    cairo_stroke(cr);
  }
  for (const preview::TextRun& run : page.runs) {
    cairo_select_font_face(cr, run.font.face == preview::Face::courier ? "Courier" : "Helvetica",
                           run.font.italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           run.font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, run.font.size);
    // The shift and the stretch hold for one run only; without the save and restore they would
    // pile up from run to run.
    cairo_save(cr);
    cairo_translate(cr, run.x, run.baseline);
    // Courier's characters are 0.6 of the font size wide, so this fits them to the run's advance:
    // at size 12 they are 7.2 wide, and an advance of 6 scales them by 0.83. Scaling comes after
    // the translation so that run.x is not stretched too.
    cairo_scale(cr, run.advance / (0.6 * run.font.size), 1);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, utf8(run.text).c_str());
    cairo_restore(cr);
  }
}

// Borrows the surface, which main finishes and destroys, and owns the drawing context.
class CairoSheets final : public preview::SheetSink {
 public:
  explicit CairoSheets(cairo_surface_t* pdf) : pdf_(pdf), cr_(cairo_create(pdf)) {}
  ~CairoSheets() override { cairo_destroy(cr_); }
  void page(preview::Page&& page) override {
    // Cairo wants the size of a page set before anything is drawn on it.
    cairo_pdf_surface_set_size(pdf_, page.width, page.height);
    if (page.copies == 1) {
      draw(cr_, page);
      cairo_show_page(cr_);
      return;
    }
    cairo_rectangle_t extents{0, 0, page.width, page.height};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* r = cairo_create(recording);
    draw(r, page);
    cairo_destroy(r);
    for (int copy = 0; copy < page.copies; ++copy) {
      cairo_set_source_surface(cr_, recording, 0, 0);
      cairo_paint(cr_);
      cairo_show_page(cr_);
    }
    cairo_surface_destroy(recording);
  }
  void diagnostic(preview::Diagnostic&&) override {}

 private:
  cairo_surface_t* pdf_;
  cairo_t* cr_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pdf-writer-trial PRINTER-FILE OUT.pdf\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  // An empty file is refused here, as mmap fails on a length of zero.
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
    std::fprintf(stderr, "pdf-writer-trial: cannot read %s\n", argv[1]);
    return 2;
  }
  auto* bytes =
      static_cast<const char*>(::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0));
  if (bytes == MAP_FAILED) return 2;
  cairo_surface_t* pdf = cairo_pdf_surface_create(argv[2], 612, 792);
  {
    // The sink lives in a scope of its own so that its context is gone before the surface is
    // finished.
    CairoSheets sheets(pdf);
    preview::interpret(preview::Stream(std::string_view(bytes, static_cast<std::size_t>(st.st_size))),
                       preview::PrinterKind::automatic, preview::default_lines_per_page, sheets);
  }
  cairo_surface_finish(pdf);
  // Finishing writes out the rest of the PDF, so the status is read after it, to catch late write
  // errors, and before the surface is destroyed.
  const cairo_status_t status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
