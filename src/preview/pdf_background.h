// The picture drawn under every page of a PDF (private to the PDF writer).
#pragma once

#include <string>

#include "preview/pdf_objects.h"

namespace renewals::preview::pdf {

/// The PNG at path as an image object of the next free number, followed by the object of
/// its length. The picture is checked whole before anything is written, then its rows are
/// compressed as they are decoded, straight into the file. False, the failure kept by the
/// file, when it cannot be read, is damaged or too large, or anything failed.
bool put_background(ObjectFile& file, const std::string& path);

}  // namespace renewals::preview::pdf
