// renewals-preview: what the program sent to the printer, as a PDF of the sheets.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/printable.h"
#include "platform/version.h"
#include "preview/preview.h"

namespace {

constexpr const char* description =
    "Reads what the program sent to the printer (FILE, or - for standard input) and writes a PDF\n"
    "showing each sheet as the printer puts it on paper: the regular printer's 14 7/8 inch\n"
    "fanfold at 10 characters and 6 lines per inch, or the PCL laser printer's US letter.\n"
    "A stream holding an ESC is read as laser output, any other as regular output.\n\n"
    "Exit status: 0 when every byte was understood; 1 when the PDF was written but some\n"
    "sequence or byte was not (each is named on standard error with its byte offset);\n"
    "2 when no PDF could be written.";

constexpr int exit_unknown = 1;
constexpr int exit_failure = 2;

bool read_input(const std::string& name, std::string& bytes) {
  if (name == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    bytes = all.str();
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  namespace preview = renewals::preview;
  std::string input;
  std::string printer;
  preview::PreviewOptions options;

  CLI::App cli(description, "renewals-preview");
  cli.add_option("FILE", input, "Printer output: the bytes the program sent to LPT1:")->required();
  cli.add_option("-o,--output", options.pdf_path, "PDF to write")->required();
  cli.add_option("--png", options.png_dir, "Also write one PNG per sheet into this folder (sheet-1.png ...)");
  cli.add_option("--dpi", options.dpi, "Resolution of the PNG pages")
      ->check(CLI::Range(preview::min_dpi, preview::max_dpi))
      ->capture_default_str();
  cli.add_option("--lines-per-page", options.lines_per_page,
                 "Regular printer: lines of one sheet (84 for the New York form on 14 inch stationery)")
      ->check(CLI::Range(1, preview::max_lines_per_page))
      ->capture_default_str();
  cli.add_option("--background", options.background_png, "Scanned blank form (PNG) stretched under each sheet");
  cli.add_option("--printer", printer, "Read the stream for this printer instead of detecting it")
      ->check(CLI::IsMember({"regular", "laser"}));
  cli.set_version_flag("--version", std::string("renewals-preview ") + renewals::version,
                       "Shows the version and exits");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return cli.exit(e);
    std::cerr << "renewals-preview: " << renewals::platform::escape_controls(e.what())
              << " (renewals-preview --help lists the options)\n";
    return exit_failure;
  }
  using renewals::platform::escape_controls;
  if (printer == "regular") options.printer = preview::PrinterKind::regular;
  if (printer == "laser") options.printer = preview::PrinterKind::laser;

  std::string bytes;
  if (!read_input(input, bytes)) {
    std::cerr << "renewals-preview: cannot read " << escape_controls(input) << "\n";
    return exit_failure;
  }

  preview::PreviewReport report;
  std::string error;
  const bool written = preview::write_preview(bytes, options, report, error);
  std::size_t problems = 0;
  for (const preview::Diagnostic& d : report.diagnostics) {
    const bool problem = d.severity == preview::Severity::problem;
    problems += problem ? 1 : 0;
    std::cerr << "renewals-preview: " << escape_controls(input) << ": byte " << d.offset << ": "
              << (problem ? "" : "note: ") << escape_controls(d.message) << "\n";
  }
  if (!written) {
    std::cerr << "renewals-preview: " << escape_controls(error) << "\n";
    return exit_failure;
  }
  const char* kind = report.printer == preview::PrinterKind::laser ? "laser" : "regular";
  std::cout << escape_controls(options.pdf_path) << ": " << report.sheets << (report.sheets == 1 ? " sheet" : " sheets")
            << " from the " << kind << " printer\n";
  if (problems > 0) {
    std::cerr << "renewals-preview: " << problems
              << (problems == 1 ? " sequence or byte was" : " sequences or bytes were")
              << " not understood; the preview shows the rest\n";
    return exit_unknown;
  }
  return 0;
}
