// PNG pictures of the sheets of a PDF, drawn by poppler's pdftoppm.
#pragma once

#include <string>

namespace renewals::preview {

inline constexpr int default_dpi = 100;
inline constexpr int min_dpi = 10;
inline constexpr int max_dpi = 1200;

/// Runs `pdftoppm -png -r DPI PDF DIR/sheet` (found on PATH), which writes DIR/sheet-1.png,
/// DIR/sheet-2.png ... (numbers zero-padded to the same width when there are 10 sheets or
/// more). DIR is created when missing. False with a message on failure.
bool write_png_pages(const std::string& pdf, const std::string& dir, int dpi, std::string& error);

}  // namespace renewals::preview
