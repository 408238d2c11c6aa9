#include "preview/pdf_writer.h"

#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <type_traits>

#include "preview/glyphs.h"

namespace renewals::preview {

namespace {

constexpr double courier_advance_em = 0.6;  // every Courier glyph is 600/1000 em wide

struct Failure {
  HPDF_STATUS code = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void record_failure(HPDF_STATUS code, HPDF_STATUS detail, void* data) {
  auto* failure = static_cast<Failure*>(data);
  if (failure->code == HPDF_OK) *failure = Failure{code, detail};
}

struct FreeDoc {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, FreeDoc>;

std::string describe(const Failure& failure, const std::string& path, const std::string& background) {
  switch (failure.code) {
    case HPDF_FILE_OPEN_ERROR:
    case HPDF_FILE_IO_ERROR: return "cannot write " + path;
    case HPDF_INVALID_PNG_IMAGE:
    case HPDF_LIBPNG_ERROR:
    case HPDF_UNSUPPORTED_FUNC: return "cannot read the PNG image " + background;
    default: {
      std::array<char, 64> text{};
      std::snprintf(text.data(), text.size(), "PDF library error 0x%04lX (detail %lu)",
                    static_cast<unsigned long>(failure.code), static_cast<unsigned long>(failure.detail));
      return text.data();
    }
  }
}

class Writer {
 public:
  Writer(HPDF_Doc doc, const Failure& failure) : doc_(doc), failure_(failure) {}

  bool page(const Page& page, HPDF_Image background) {
    HPDF_Page p = HPDF_AddPage(doc_);
    if (!ok()) return false;
    HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(page.width));
    HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(page.height));
    if (background != nullptr) {
      HPDF_Page_DrawImage(p, background, 0, 0, static_cast<HPDF_REAL>(page.width), static_cast<HPDF_REAL>(page.height));
    }
    for (const Underline& u : page.underlines) {
      HPDF_Page_SetLineWidth(p, static_cast<HPDF_REAL>(u.thickness));
      HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(u.x0), static_cast<HPDF_REAL>(page.height - u.y));
      HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(u.x1), static_cast<HPDF_REAL>(page.height - u.y));
      HPDF_Page_Stroke(p);
    }
    if (!page.runs.empty()) {
      HPDF_Page_BeginText(p);
      for (const TextRun& run : page.runs) text(p, page.height, run);
      HPDF_Page_EndText(p);
    }
    return ok();
  }

 private:
  bool ok() const { return failure_.code == HPDF_OK; }

  HPDF_Font font(const Font& f) {
    static constexpr std::array<const char*, 8> names = {
        "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
        "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
    const std::size_t index = (f.face == Face::helvetica ? 4 : 0) + (f.bold ? 1 : 0) + (f.italic ? 2 : 0);
    if (fonts_[index] == nullptr) fonts_[index] = HPDF_GetFont(doc_, names[index], "WinAnsiEncoding");
    return fonts_[index];
  }

  static HPDF_REAL scaling(double percent) {
    return static_cast<HPDF_REAL>(
        std::clamp(percent, double{HPDF_MIN_HORIZONTALSCALING}, double{HPDF_MAX_HORIZONTALSCALING}));
  }

  void show(HPDF_Page p, double x, double y, double scale, const std::string& text) {
    HPDF_Page_SetHorizontalScalling(p, scaling(scale));
    HPDF_Page_SetTextMatrix(p, 1, 0, 0, 1, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y));
    HPDF_Page_ShowText(p, text.c_str());
  }

  /// Courier fills each cell when scaled to the pitch; Helvetica's glyphs, of unequal widths,
  /// are each centred in their cell (and narrowed when wider than it).
  void text(HPDF_Page p, double page_height, const TextRun& run) {
    const HPDF_Font f = font(run.font);
    if (f == nullptr || run.advance <= 0) return;
    const double size = std::clamp(run.font.size, 1.0, double{HPDF_MAX_FONTSIZE});
    HPDF_Page_SetFontAndSize(p, f, static_cast<HPDF_REAL>(size));
    const double y = page_height - run.baseline;
    const std::string glyphs = to_winansi(run.text);
    if (run.font.face == Face::courier) {
      show(p, run.x, y, 100.0 * run.advance / (courier_advance_em * size), glyphs);
      return;
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i] == ' ') continue;
      const std::string one(1, glyphs[i]);
      const HPDF_TextWidth tw = HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(one.data()), 1);
      const double width = tw.width * size / 1000.0;
      const double scale = width > run.advance ? 100.0 * run.advance / width : 100.0;
      const double drawn = width * scale / 100.0;
      show(p, run.x + static_cast<double>(i) * run.advance + (run.advance - drawn) / 2, y, scale, one);
    }
  }

  HPDF_Doc doc_;
  const Failure& failure_;
  std::array<HPDF_Font, 8> fonts_{};
};

}  // namespace

bool write_pdf(const Interpretation& sheets, const std::string& path, const std::string& background_png,
               std::string& error) {
  if (sheets.pages.empty()) {
    error = "the printer output has no sheet to show";
    return false;
  }
  Failure failure;
  const Doc doc(HPDF_New(record_failure, &failure));
  if (!doc) {
    error = "cannot start a PDF document";
    return false;
  }
  HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
  HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "renewals-preview");

  HPDF_Image background = nullptr;
  if (!background_png.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(background_png, ec)) {
      error = "cannot read the PNG image " + background_png + ": no such file";
      return false;
    }
    background = HPDF_LoadPngImageFromFile(doc.get(), background_png.c_str());
    if (background == nullptr || failure.code != HPDF_OK) {
      error = describe(failure, path, background_png);
      return false;
    }
  }

  Writer writer(doc.get(), failure);
  for (const Page& page : sheets.pages) {
    for (int copy = 0; copy < page.copies; ++copy) {
      if (!writer.page(page, background)) {
        error = describe(failure, path, background_png);
        return false;
      }
    }
  }
  if (HPDF_SaveToFile(doc.get(), path.c_str()) != HPDF_OK || failure.code != HPDF_OK) {
    error = describe(failure, path, background_png);
    return false;
  }
  return true;
}

}  // namespace renewals::preview
