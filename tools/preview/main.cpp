// renewals-preview: what the program sent to the printer, as a PDF of the sheets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "platform/descriptor.h"
#include "platform/printable.h"
#include "platform/version.h"
#include "preview/preview.h"

namespace {

// Handed to the CLI::App in main as the text of --help, so the exit statuses promised here have to
// match what main returns.
constexpr const char* description =
    "Reads what the program sent to the printer (FILE, or - for standard input) and writes a PDF\n"
    "showing each sheet as the printer puts it on paper: the regular printer's 14 7/8 inch\n"
    "fanfold at 10 characters and 6 lines per inch, or the PCL laser printer's US letter.\n"
    "The bytes up to the first ESC are read as regular output, from there as laser output;\n"
    "text with no ESC after a laser run's closing reset is regular output again.\n\n"
    "Exit status: 0 when every byte was understood; 1 when the PDF was written but some\n"
    "sequence or byte was not (each kind is named once on standard error with its first byte\n"
    "offset and its count); 2 when no PDF could be written (the file named by -o then stays\n"
    "as it was).";

constexpr int exit_unknown = 1;
// Also returned for a command line that does not parse, so a caller sees 2 whenever the run
// stopped before a PDF was written.
constexpr int exit_failure = 2;

namespace preview = renewals::preview;

/// Opens the input without waiting on it (a FIFO with no writer yet), takes only what can be
/// read as a stream, and copies it into `bytes` (a scratch file beside the PDF `output`) up to
/// the largest printer output. Throws PreviewError naming the input, or the PDF for a write
/// that failed on its disk.
void read_input(const std::string& name, const std::string& output, preview::PrintedBytes& bytes) {
  using preview::PreviewError;
  int fd = STDIN_FILENO;
  if (name != "-") {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // errno is copied before the message is built, because the string work in between may change
      // it; the same number then serves both the text and the exception.
      const int failed = errno;
      throw PreviewError("cannot read " + name + ": " + std::strerror(failed), failed);
    }
  }
  // For standard input the owner gets -1 and so holds nothing to close; a descriptor opened above
  // is released on every way out, the throws below included.
  const renewals::platform::Descriptor own(fd == STDIN_FILENO ? -1 : fd);
  // Zeroed so that the type tests below have a defined value when fstat fails: a mode of 0 is no
  // folder, and the message falls to "not a file, pipe or device".
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) {
    throw PreviewError("cannot read " + name + ": " +
                       (S_ISDIR(st.st_mode) ? "it is a folder" : "not a file, pipe or device"));
  }
  // Only a regular file has a size worth testing before reading, and one of exactly the limit
  // passes. Pipes and devices, or a file that grows meanwhile, are held to the same limit by
  // append_from below.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > preview::max_printer_output) {
    throw PreviewError("cannot read " + name + ": it holds " + std::to_string(st.st_size) + " bytes, more than the " +
                       std::to_string(preview::max_printer_output) + " of the largest printer output");
  }
  // Non-blocking mode was wanted for the open alone. Left on, a read from a pipe whose writer is
  // slow would fail with EAGAIN instead of waiting for the bytes.
  if (fd != STDIN_FILENO) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool whole = false;
  try {
    // A false result means that the input went past the limit, which is reported after the try so
    // that the handler does not wrap that message a second time.
    whole = bytes.append_from(fd, preview::max_printer_output);
  } catch (const PreviewError& failure) {
    // The scratch file is on the disk of the PDF: a write that failed there is the PDF's.
    throw PreviewError(bytes.write_failed()
                           ? "cannot write " + output + ": " + failure.what() + " (copying " + name + ")"
                           : "cannot read " + name + ": " + failure.what(),
                       failure.error_number());
  }
  if (!whole) {
    throw PreviewError("cannot read " + name + ": more than the " + std::to_string(preview::max_printer_output) +
                       " bytes of the largest printer output; not read further");
  }
}

// Gives "1 sheet", but "0 sheets" and "3 sheets".
std::string sheets_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " sheet" : " sheets"); }

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string printer;
  bool verbose = false;
  // Most options below write straight into this object, so its initial values are the defaults
  // that capture_default_str shows in the help.
  preview::PreviewOptions options;

  CLI::App cli(description, "renewals-preview");
  cli.add_option("FILE", input, "Printer output: the bytes the program sent to LPT1:")->required();
  cli.add_option("-o,--output", options.pdf_path, "PDF to write")->required();
  cli.add_option("--png", options.png_dir, "Also write one PNG per sheet into this folder (sheet-1.png ...)");
  cli.add_option("--dpi", options.dpi, "Resolution of the PNG pages")
      ->check(CLI::Range(preview::min_dpi, preview::max_dpi))
      ->capture_default_str();
  cli.add_option("--lines-per-page", options.lines_per_page,
                 "Regular printer: lines of one sheet (84: the New York form's 14 inch stationery, as the "
                 "program's --preview; 66 for 11 inch paper)")
      ->check(CLI::Range(1, preview::max_lines_per_page))
      ->capture_default_str();
  cli.add_option("--background", options.background_png, "Scanned blank form (PNG) stretched under each sheet");
  // Kept as a plain string because the form is loaded only after parsing, where a failure can be
  // reported as a PreviewError.
  std::string form;
  cli.add_option("--form", form,
                 "Blank form drawn beneath each sheet: a PNG or a form description (docs/stationery.md)");
  cli.add_option("--printer", printer, "Read the whole stream for this printer instead of telling them apart")
      ->check(CLI::IsMember({"regular", "laser"}));
  cli.add_option("--title", options.info.title, "Title of the PDF");
  cli.add_flag("-v,--verbose", verbose, "Also name what the printer does with the program's own set-ups");
  cli.set_version_flag("--version", std::string("renewals-preview ") + renewals::version,
                       "Shows the version and exits");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version by throwing too, with exit code 0; cli.exit prints their
    // text. Real mistakes skip it and return 2 in place of the library's own codes.
    if (e.get_exit_code() == 0) return cli.exit(e);
    std::cerr << "renewals-preview: " << renewals::platform::escape_controls(e.what())
              << " (renewals-preview --help lists the options)\n";
    return exit_failure;
  }
  using renewals::platform::escape_controls;
  // IsMember has already refused other words, so when neither line matches the option was not
  // given and options.printer keeps its initial value.
  if (printer == "regular") options.printer = preview::PrinterKind::regular;
  if (printer == "laser") options.printer = preview::PrinterKind::laser;

  const auto failed = [&](const renewals::OperationError& failure) {
    std::cerr << "renewals-preview: " << escape_controls(failure.what()) << "\n";
    return exit_failure;
  };
  preview::PrintedBytes bytes;
  // The PDF's folder, opened once: the scratch file, the PDF and the PDF read back for the PNG
  // sheets are all in the folder opened here.
  renewals::platform::OutputFolder folder(preview::folder_of(options.pdf_path));
  try {
    // Loaded before the input is copied, so an unusable form ends the run without reading the
    // printer output.
    if (!form.empty()) options.stationery.push_back(preview::load_stationery(form));
    options.folder = &folder;
    // Has to come before read_input, which appends to the scratch file made here.
    bytes.open(folder);
    read_input(input, options.pdf_path, bytes);
  } catch (const preview::PreviewError& failure) {
    return failed(failure);
  }

  preview::PreviewReport report;
  // Holds the failure until the diagnostics are printed: the report is filled by reference, so
  // whatever it gathered before the throw still reaches the user.
  std::optional<preview::PreviewError> not_written;
  try {
    bytes.write_preview({}, options, report);
  } catch (const preview::PreviewError& failure) {
    not_written = failure;
  }
  for (const preview::Diagnostic& d : report.diagnostics) {
    // Details are dropped unless -v was given; notes and problems are always shown.
    if (d.severity == preview::Severity::detail && !verbose) continue;
    std::cerr << "renewals-preview: " << escape_controls(input) << ": byte " << d.offset << ": "
              << (d.severity == preview::Severity::problem ? "" : "note: ") << escape_controls(d.message);
    // A repeated kind takes one line, with the offset printed above and, for a count of 3, " (3
    // times in all)" at its end.
    if (d.count > 1) std::cerr << " (" << d.count << " times in all)";
    std::cerr << "\n";
  }
  // Tested before the problem count, so a run that has both returns 2 and prints no summary on
  // standard output.
  if (not_written) return failed(*not_written);
  std::cout << escape_controls(options.pdf_path) << ": " << sheets_text(report.sheets);
  // With both printers present the line reads "out.pdf: 3 sheets: 2 from the regular printer, 1
  // from the laser printer". Otherwise one printer is named, and a report with no sheets from
  // either says regular.
  if (report.regular_sheets > 0 && report.laser_sheets > 0) {
    std::cout << ": " << report.regular_sheets << " from the regular printer, " << report.laser_sheets
              << " from the laser printer\n";
  } else {
    std::cout << " from the " << (report.laser_sheets > 0 ? "laser" : "regular") << " printer\n";
  }
  // The PDF exists by now, so this only adds a warning on standard error and turns the status into
  // 1.
  if (report.problems > 0) {
    std::cerr << "renewals-preview: " << report.problems
              << (report.problems == 1 ? " sequence or byte was" : " sequences or bytes were")
              << " not understood; the preview shows the rest\n";
    return exit_unknown;
  }
  return 0;
}
