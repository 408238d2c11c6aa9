#include "preview/preview.h"

#include "preview/pdf_writer.h"

namespace renewals::preview {

bool write_preview(std::string_view printer_bytes, const PreviewOptions& options, PreviewReport& report,
                   std::string& error) {
  report = PreviewReport{};
  report.printer = options.printer == PrinterKind::automatic ? detect_printer(printer_bytes) : options.printer;
  Interpretation sheets = interpret(printer_bytes, report.printer, options.lines_per_page);
  report.sheets = sheets.sheet_count();
  report.diagnostics = std::move(sheets.diagnostics);

  if (options.pdf_path.empty()) {
    error = "no PDF file named";
    return false;
  }
  if (!write_pdf(sheets, options.pdf_path, options.background_png, error)) return false;
  if (!options.png_dir.empty() && !write_png_pages(options.pdf_path, options.png_dir, options.dpi, error)) return false;
  return true;
}

bool write_preview(std::string_view printer_bytes, const PreviewOptions& options, std::string& error) {
  PreviewReport report;
  return write_preview(printer_bytes, options, report, error);
}

}  // namespace renewals::preview
