// Failures of the operations that the error recovery retries or abandons.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace renewals {

/// Error codes shown to the operator. They follow the codes that operators of such office
/// systems know from their BASIC programs.
enum class ErrorCode : std::int16_t {
  overflow = 6,           ///< a number that the record or the answer cannot hold
  printer_timeout = 24,   ///< printer not ready / cannot be opened
  printer_fault = 25,     ///< a write to the printer failed
  printer_no_paper = 27,  ///< the printer device is full (disk full behind a printer file)
  file_not_found = 53,
  device_io = 57,  ///< any other input/output error of a data file
  disk_full = 61,
  permission_denied = 70,  ///< refused by the operating system or locked by another program
};

/// Codes 24 to 27 are printer errors: the recovery shows "CHECK PRINTER." for them.
constexpr bool is_printer_error(ErrorCode code) {
  const auto c = static_cast<std::int16_t>(code);
  return c >= 24 && c <= 27;
}

/// A failed operation (file, printer or numeric). Thrown by the platform and the codecs. In
/// the program it is handled by the recovery routine (ask/recovery.h), which adds the location
/// number and shows the error line; an ordinary outcome (a missing file where one may be
/// missing) is a return value instead. It is caught outside the recovery only where the
/// failure is not the operator's to answer at an error line:
///  - re-thrown under another code or kind: the printer's output folder as printer_timeout
///    (platform/printer_device.cpp); a folder's or a file's failure worded for the preview as
///    its PreviewError (preview/files.cpp, preview.cpp, png_pages.cpp), and the PDF writer's
///    PreviewError worded and coded as the tenant PDF file's own (preview/tenant_pdf.cpp);
///  - kept by the PDF writer, a picture that fails while the pages are drawn, so that the
///    interpreters handing over the pages are not unwound: thrown when the PDF is finished
///    (preview/pdf_background.cpp);
///  - the preview's failures where there is no error line: the program's --preview, checked
///    and opened before the terminal is taken and written after it is given back, and the
///    stationery read at start-up (app/program.cpp, app/settings.cpp), each reported in one
///    line with the program's exit status; the tool renewals-preview, whose main reports it
///    and exits 2 (tools/preview);
///  - before the terminal is taken: the history opened at start-up, whose failures other than
///    a refusal are left to the first run's recovery (app/program.cpp), and the check of a
///    history file that only asks whether it is refused (history/file_checks.cpp);
///  - a failure on a background thread (the history's commits, the closing of written
///    tenant files), kept and thrown again on the main thread, in the recovery, when it next
///    asks;
///  - a history that cannot be written, for a run that rewrites no tenant record (it goes on
///    without the history), and the end of a run the operator gave up at a failure of the history,
///    recorded only if the history takes it (run/run_history.cpp);
///  - the data tool, which has no error line: its main reports the failure and its code (a
///    refusal of its input, or of a request the history does not hold, without a code), the
///    loading of a dump adds what it put back, and the JSON mapping takes an amount that MBF
///    cannot hold as an answer (tools/data).
class OperationError : public std::runtime_error {
 public:
  OperationError(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace renewals
