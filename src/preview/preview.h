// The print preview: what the program sent to the printer, as a PDF (and PNG pages) showing
// each sheet as the printer puts it on paper. The program links this library to write
// --preview OUT.pdf next to its printer output; the tool renewals-preview is a command line
// over it. The PDF is written as the bytes are read, under a temporary name beside the
// target, and renamed over the target when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_folder.h"
#include "preview/failure.h"
#include "preview/files.h"
#include "preview/interpret.h"
#include "preview/pdf_writer.h"
#include "preview/png_pages.h"
#include "preview/regular_printer.h"
#include "preview/sheet.h"
#include "preview/stationery.h"
#include "preview/stream.h"

namespace renewals::preview {

/// The largest printer output the preview reads: more than the largest run the data files
/// allow prints (195,822 tenants with a three-copy lease form each, about 1.3 GB).
inline constexpr std::uint64_t max_printer_output = std::uint64_t{2} << 30;

struct PreviewOptions {
  std::string pdf_path;  // the PDF to write (replaced whole)
  /// The folder of pdf_path, when the caller has it open already (the session's scratch file
  /// is in it): the PDF is written relative to it. Else it is opened for this write.
  platform::OutputFolder* folder = nullptr;
  std::string png_dir;                          // when not empty: PNG pages into this folder
  int dpi = default_dpi;                        // resolution of the PNG pages
  int lines_per_page = default_lines_per_page;  // regular printer: lines of one sheet
  std::string background_png;                   // when not empty: a scanned blank form under each sheet
  /// Blank forms drawn beneath the sheets of the parts that name them (Part::stationery).
  std::vector<Stationery> stationery;
  PrinterKind printer = PrinterKind::automatic;
  PdfInfo info;  // title, subject and creator of the PDF
};

struct PreviewReport {
  /// The printer of every sheet, or automatic when sheets of both (or none) were written.
  PrinterKind printer = PrinterKind::automatic;
  std::size_t sheets = 0;  // PDF pages written
  std::size_t regular_sheets = 0;
  std::size_t laser_sheets = 0;
  /// Each kind of problem, note and detail once: its first offset and message, its count.
  std::vector<Diagnostic> diagnostics;
  std::size_t problems = 0;  // occurrences of problems
  /// The output was read to its end and no sheet came of it (nothing but set-ups, say): no
  /// PDF was written (write_preview is false, the file at the name as it was).
  bool no_sheet = false;
};

/// A part of the printer output, [begin, end) in its offsets. Its sheets are in the PDF when
/// drawn; a part not drawn is read only for the printer's state (the run's set-up before one
/// tenant's pages, say).
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool drawn = true;
  /// The entry of PreviewOptions::stationery beneath the sheets ejected while the part is read
  /// (none when the list has no such entry).
  std::size_t stationery = 0;
};

/// Writes the preview of the parts of `output` in the order given, through one printer state.
/// Throws PreviewError when no PDF (or not every PNG page) could be written, and then the file
/// at options.pdf_path is as it was; report then says what was read until the failure
/// (report.no_sheet when the output was read to its end and holds no sheet: "the printer
/// output has no sheet to show"). Sequences the preview does not know do not make it fail:
/// they are in the report.
void write_preview(Stream output, const std::vector<Part>& parts, const PreviewOptions& options, PreviewReport& report);

/// The whole of printer_bytes.
void write_preview(std::string_view printer_bytes, const PreviewOptions& options, PreviewReport& report);

/// The same, for a caller that does not look at the report.
void write_preview(std::string_view printer_bytes, const PreviewOptions& options);

/// The printer's bytes of a session as they are printed, kept in an unnamed file (not in
/// memory) in a given folder, previewed at the end.
class PrintedBytes {
 public:
  /// folder: where the scratch file lives, the PDF's own folder (so that it lands where
  /// there is room for the PDF), opened here when it is not yet. Throws PreviewError with a
  /// one-line reason.
  void open(platform::OutputFolder& folder) { spool_.open(folder); }
  /// False when the bytes could not be kept (the disk is full): the preview will fail.
  bool append(std::string_view bytes) { return spool_.append(bytes); }
  /// Everything that can be read from fd (a file, a pipe, a device) up to its end: false at
  /// the first byte past `limit` (the reading stops there). Throws PreviewError when a read or
  /// a write fails (write_failed() says which).
  bool append_from(int fd, std::uint64_t limit) { return spool_.append_from(fd, limit); }
  std::uint64_t size() const { return spool_.size(); }
  /// The failure that stopped the keeping of bytes (its message the reason in words), or none.
  const std::optional<PreviewError>& failure() const { return spool_.failure(); }
  /// Whether that failure was a write into the scratch file (the disk of the PDF's folder).
  bool write_failed() const { return spool_.write_failed(); }

  /// The preview of the parts (all of it when parts is empty), as write_preview above; a
  /// failure to keep the bytes throws "the printer's bytes could not be kept for the
  /// preview: REASON".
  void write_preview(const std::vector<Part>& parts, const PreviewOptions& options, PreviewReport& report) const;

 private:
  Spool spool_;
};

}  // namespace renewals::preview
