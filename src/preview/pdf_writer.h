// Writes sheets as a PDF, one PDF page per sheet, with the PDF base-14 fonts (libharu).
#pragma once

#include <string>

#include "preview/sheet.h"

namespace renewals::preview {

/// Each page of the interpretation as many times as its copies, each PDF page the size of
/// the sheet. background_png, when not empty, is drawn first on every page, stretched to the
/// sheet. Text is black, Courier or Helvetica in the run's weight and slant, scaled
/// horizontally so that each character takes its cell. False with a message on failure.
bool write_pdf(const Interpretation& sheets, const std::string& path, const std::string& background_png,
               std::string& error);

}  // namespace renewals::preview
