// The print preview: what the program sent to the printer, as a PDF (and PNG pages) showing
// each sheet as the printer puts it on paper. The program links this library to write
// --preview OUT.pdf next to its printer output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "preview/interpret.h"
#include "preview/png_pages.h"
#include "preview/regular_printer.h"
#include "preview/sheet.h"

namespace renewals::preview {

struct PreviewOptions {
  std::string pdf_path;                         // the PDF to write
  std::string png_dir;                          // when not empty: PNG pages into this folder
  int dpi = default_dpi;                        // resolution of the PNG pages
  int lines_per_page = default_lines_per_page;  // regular printer: lines of one sheet
  std::string background_png;                   // when not empty: a scanned blank form under each sheet
  PrinterKind printer = PrinterKind::automatic;
};

struct PreviewReport {
  PrinterKind printer = PrinterKind::automatic;  // the printer the bytes were read for
  std::size_t sheets = 0;
  std::vector<Diagnostic> diagnostics;  // problems and notes, in stream order
};

/// Writes the preview of printer_bytes. Returns false with error set when no PDF (or not
/// every PNG page) could be written; sequences the preview does not know do not make it fail:
/// they are in the report.
bool write_preview(std::string_view printer_bytes, const PreviewOptions& options, PreviewReport& report,
                   std::string& error);

/// The same, for a caller that does not look at the report.
bool write_preview(std::string_view printer_bytes, const PreviewOptions& options, std::string& error);

}  // namespace renewals::preview
