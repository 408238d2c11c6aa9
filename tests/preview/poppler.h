// Reading a PDF back with poppler-utils: word boxes (pdftotext -bbox), page sizes and the
// images drawn on each page (pdfimages -list).
#pragma once

#include <string>
#include <vector>

namespace renewals::preview::testing {

struct Word {
  int page = 0;                                       // from 1
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points, from the page's top left
  std::string text;                                   // UTF-8

  /// The baseline, from the box and the font's ascender (in 1/1000 em) and point size, as
  /// poppler makes the box from the base-14 metrics.
  double baseline(double ascender, double size) const { return y_min + ascender / 1000.0 * size; }
};
inline constexpr double courier_ascender = 629;
inline constexpr double helvetica_ascender = 718;

struct PageBox {
  double width = 0, height = 0;
};

struct PdfText {
  std::vector<PageBox> pages;
  std::vector<Word> words;
  /// The first word with this text on the page (from 1), or nullptr.
  const Word* find(int page, const std::string& text) const;
};

/// Runs a shell command; stdout into output. Returns the exit status (-1 when it did not run).
int run(const std::string& command, std::string& output);

/// What `qpdf --check` finds wrong with the PDF (its report), or empty when nothing.
std::string qpdf_check(const std::string& pdf);

/// The pages and words of the PDF; a PDF that qpdf --check finds damaged fails the test.
PdfText read_pdf_text(const std::string& pdf);

struct Image {
  int page = 0;
  int width = 0, height = 0;  // pixels
  int x_ppi = 0, y_ppi = 0;   // pixels per inch as drawn on the page, rounded
};
std::vector<Image> read_pdf_images(const std::string& pdf);

/// Width and height of a PNG file from its header; {0, 0} when it is not a PNG.
std::pair<int, int> png_size(const std::string& path);

/// A fresh empty folder under the temporary folder.
std::string temporary_folder(const std::string& name);

}  // namespace renewals::preview::testing
