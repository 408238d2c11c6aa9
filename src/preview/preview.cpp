/*
 * Runs the printer's bytes through one printer state and writes the sheets that come out as a PDF,
 * with PNG pictures on request. write_preview feeds each part to the interpreters, which hand
 * finished pages to PdfSink; the sink counts them and passes them through the stationery drawer to
 * the PDF writer. The sink's settings must be changed before the part they apply to is fed. The
 * PDF goes into a replacement file that takes its name only at publish(), so a failure before that
 * leaves the target alone.
 */
#include "preview/preview.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "preview/files.h"
#include "preview/tally.h"

namespace renewals::preview {

namespace {

/// Takes the interpreters' pages into the PDF as they come, and tallies their diagnostics.
class PdfSink final : public SheetSink {
 public:
  PdfSink(PdfWriter& writer, StationeryDrawer& drawer, Tally& tally, PreviewReport& report)
      : writer_(writer), drawer_(drawer), tally_(tally), report_(report) {}

  // A page is taken with all its copies or not at all: with 999,999 sheets counted, a three-copy
  // page would make 1,000,002, so it is refused and accepting() turns false. Sheets are counted
  // only after the drawer has taken the page.
  void page(Page&& page) override {
    if (!drawn || !writer_.ok() || limit_reached_) return;
    if (report_.sheets + static_cast<std::size_t>(page.copies) > max_sheets) {
      tally_.add({0, Severity::problem, "more than " + std::to_string(max_sheets) + " sheets; the rest is not shown",
                  "sheet limit", 1});
      limit_reached_ = true;
      return;
    }
    if (!drawer_.page(page, stationery)) return;
    const auto copies = static_cast<std::size_t>(page.copies);
    report_.sheets += copies;
    (std::abs(page.width - regular_sheet_width) < 0.01 ? report_.regular_sheets : report_.laser_sheets) += copies;
  }
  void diagnostic(Diagnostic&& d) override {
    if (drawn) tally_.add(std::move(d));
  }
  bool accepting() const override { return writer_.ok() && !limit_reached_; }

  bool drawn = true;           // whether the part now read is drawn
  std::size_t stationery = 0;  // beneath the sheets of the part now read

 private:
  PdfWriter& writer_;
  StationeryDrawer& drawer_;
  Tally& tally_;
  PreviewReport& report_;
  bool limit_reached_ = false;
};

}  // namespace

void write_preview(Stream output, const std::vector<Part>& parts, const PreviewOptions& options,
                   PreviewReport& report) {
  // The sink adds to these counts, so a report used before must start from zero. They grow during
  // reading and therefore survive a throw.
  report = PreviewReport{};
  if (options.pdf_path.empty()) throw PreviewError("no PDF file named");
  if (!options.png_dir.empty() && (options.dpi < min_dpi || options.dpi > max_dpi)) {
    throw PreviewError("the resolution must lie between " + std::to_string(min_dpi) + " and " +
                       std::to_string(max_dpi) + " dpi");
  }
  // Lives to the end of the function because folder may point into it, and the PNG step still uses
  // that pointer.
  std::optional<platform::OutputFolder> own_folder;
  platform::OutputFolder* folder = options.folder;
  if (folder == nullptr) folder = &own_folder.emplace(folder_of(options.pdf_path));
  const std::string name = platform::name_part(options.pdf_path);
  std::optional<platform::ReplacementFile> file;
  try {
    check_replaceable_at(folder->handle(name), name, options.pdf_path);
    file.emplace(*folder, name);
  } catch (const PreviewError&) {
    // Already worded for the caller, so it passes without the "cannot write" prefix added below.
    throw;
  } catch (const OperationError& failure) {
    // The folder's and the new file's own failures, worded "FOLDER/NAME: REASON".
    throw PreviewError(std::string("cannot write ") + failure.what(), failure);
  }
  PdfWriter writer(file->fd(), options.info, options.background_png);
  Tally tally;
  StationeryDrawer drawer(writer, options.stationery);
  PdfSink sink(writer, drawer, tally, report);
  Printers printers(options.printer, options.lines_per_page, sink);
  const std::size_t size = output.bytes.size();
  for (const Part& part : parts) {
    // Offsets past the output are cut back: with 100 bytes, a part 90 to 250 reads 90 to 100, and
    // a part 120 to 80 becomes empty.
    const std::size_t begin = std::min(part.begin, size);
    const std::size_t end = std::clamp(part.end, begin, size);
    sink.drawn = part.drawn;
    sink.stationery = part.stationery;
    printers.feed(output.part(begin, end));
  }
  if (!parts.empty()) sink.drawn = parts.back().drawn;
  // A sheet still open is ejected here, under the last part's drawn and stationery.
  printers.finish();
  report.diagnostics = tally.kinds();
  report.problems = tally.problems();
  if (report.sheets > 0 && report.laser_sheets == 0) report.printer = PrinterKind::regular;
  if (report.sheets > 0 && report.regular_sheets == 0) report.printer = PrinterKind::laser;

  // A failed writer can also leave zero sheets; that says nothing about the output, so no_sheet is
  // set only while the writer is well.
  if (writer.ok() && report.sheets == 0) {
    report.no_sheet = true;
    throw PreviewError("the printer output has no sheet to show");
  }
  writer.finish();
  try {
    file->publish();
  } catch (const OperationError& failure) {
    throw PreviewError(std::string("cannot write ") + failure.what(), failure);
  }
  // The pictures are drawn from the PDF by its name in the folder, so this has to follow
  // publish().
  if (!options.png_dir.empty()) write_png_pages(*folder, name, options.png_dir, options.dpi, report.sheets);
}

void write_preview(std::string_view printer_bytes, const PreviewOptions& options, PreviewReport& report) {
  write_preview(Stream(printer_bytes), {Part{0, printer_bytes.size(), true}}, options, report);
}

void write_preview(std::string_view printer_bytes, const PreviewOptions& options) {
  PreviewReport report;
  write_preview(printer_bytes, options, report);
}

void PrintedBytes::write_preview(const std::vector<Part>& parts, const PreviewOptions& options,
                                 PreviewReport& report) const {
  if (const auto& kept = spool_.failure()) {
    throw PreviewError(std::string("the printer's bytes could not be kept for the preview: ") + kept->what(),
                       kept->error_number());
  }
  MappedFile mapped;
  mapped.map(spool_.fd(), spool_.size());
  // An empty list means everything here, while the free function given no parts feeds nothing.
  const std::vector<Part> whole = {Part{0, static_cast<std::size_t>(spool_.size()), true}};
  preview::write_preview(Stream(mapped.bytes(), 0, &mapped), parts.empty() ? whole : parts, options, report);
}

}  // namespace renewals::preview
