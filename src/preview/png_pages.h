// PNG pictures of the sheets of a PDF, drawn by poppler's pdftoppm.
#pragma once

#include <cstddef>
#include <string>

#include "platform/output_folder.h"

namespace renewals::preview {

inline constexpr int default_dpi = 100;
inline constexpr int min_dpi = 10;
inline constexpr int max_dpi = 1200;

/// The name of a sheet's picture: "sheet-N.png", N zero-padded to the width of the number of
/// sheets (sheet-1.png ... sheet-9.png; sheet-01.png ... sheet-12.png), as pdftoppm names them.
std::string png_sheet_name(std::size_t sheet, std::size_t sheets);

/// Writes DIR/sheet-1.png ... one per sheet of the PDF pdf_name in pdf_folder (its `sheets`
/// pages), each drawn by `pdftoppm -png -r DPI -f N -l N -singlefile PDF` (found on PATH) from the
/// PDF's open descriptor straight into a file written whole (platform::ReplacementFile): a
/// link at a sheet's name is replaced, never written through, and a file there keeps its mode
/// only when it is the operator's. DIR is created when missing, then opened once by the rule
/// of the output folders. Throws PreviewError with a message on failure; the pictures written
/// until then stay.
void write_png_pages(platform::OutputFolder& pdf_folder, const std::string& pdf_name, const std::string& dir, int dpi,
                     std::size_t sheets);

}  // namespace renewals::preview
