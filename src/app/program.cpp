#include "app/program.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/session.h"
#include "app/settings.h"
#include "platform/curses_terminal.h"
#include "platform/handover.h"
#include "platform/scripted_terminal.h"
#include "preview/preview.h"

namespace renewals::app {

namespace {

constexpr const char* description =
    "Lease renewal letters and forms for the tenants whose leases expire in a month.\n\n"
    "Interactive on a terminal of 80x25 or more; with standard input not a terminal it runs\n"
    "scripted: one answer per input line, the screen's text on standard output.\n\n"
    "DATA-PREFIX is prepended unchanged to every data file name (A-APT.TAB, A-APT.n, B-APT.n,\n"
    "B-APT.LS2, B-APT.LSE); without it the files are read from the working directory.\n"
    "Settings file: --config FILE, else $RENEWALS_CONFIG, else $XDG_CONFIG_HOME/renewals/\n"
    "renewals.conf (~/.config/renewals/renewals.conf), with lines \"key = value\" for the keys\n"
    "printer, phone, menu-program and preview. Options on the command line win over it.";

/// Passes every byte to the printer and keeps a copy for the preview in a scratch file beside
/// the preview's PDF (the printer's bytes of a session can be hundreds of megabytes).
class PreviewCopy final : public platform::PrinterDevice {
 public:
  explicit PreviewCopy(platform::PrinterDevice& printer) : printer_(printer) {}
  void write(std::string_view bytes) override {
    printer_.write(bytes);
    bytes_.append(bytes);  // a failure to keep them fails the preview, not the printing
  }
  void end_job() override { printer_.end_job(); }
  preview::PrintedBytes& bytes() { return bytes_; }

 private:
  platform::PrinterDevice& printer_;
  preview::PrintedBytes bytes_;
};

/// Writes the preview of what the session printed on the program's stationery (its regular
/// forms are 84 lines long; its letters end in form feeds). False, with one line on
/// standard error, when it cannot be written: the file that was there is then left as it was.
bool write_session_preview(const std::string& path, const preview::PrintedBytes& printed) {
  if (path.empty() || printed.size() == 0) return true;
  preview::PreviewOptions options;
  options.pdf_path = path;
  options.lines_per_page = preview::default_lines_per_page;
  options.info.creator = "renewals";
  preview::PreviewReport report;
  std::string error;
  if (!printed.write_preview({}, options, report, error)) {
    std::cerr << "renewals: the preview " << path << " could not be written: " << error << "\n";
    return false;
  }
  return true;
}

/// The session ran, but its preview could not be written: the menu program is not started,
/// so that the line saying why stays on the screen.
constexpr int exit_preview_failed = 3;

}  // namespace

Platform system_platform() { return {platform::posix_file_system, platform::open_printer}; }

int run_program(int argc, char** argv, const Platform& platform) {
  Settings settings;
  std::string config;
  std::optional<std::string> printer, phone, menu_program, preview;

  CLI::App cli(description, "renewals");
  cli.add_option("--printer", printer,
                 "Printer LPT1: a file or device opened for appending, or '|COMMAND' piped to "
                 "/bin/sh -c COMMAND one job per run (default LPT1.PRN in the working directory)");
  cli.add_option("--phone", phone, "Office telephone number printed on the garage form, e.g. '(212) 555-0100'");
  cli.add_option("--menu-program", menu_program, "Program started at exit with DATA-PREFIX (default TOPMENU)");
  cli.add_option("--config", config, "Settings file");
  cli.add_option("--preview", preview, "Also write a preview PDF of everything printed");
  cli.add_option("DATA-PREFIX", settings.data_prefix, "Data path prefix of the data files");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help prints its text and ends with status 0; a bad command line with status 2, as a
    // bad settings file does.
    const int status = cli.exit(error);
    return status == 0 ? 0 : 2;
  }

  const bool config_given = !config.empty();
  if (!config_given) config = default_settings_path();
  if (const auto problem = read_settings_file(config, config_given, settings)) {
    std::cerr << "renewals: " << *problem << "\n";
    return 2;
  }
  if (printer) settings.printer = *printer;
  if (menu_program) settings.menu_program = *menu_program;
  if (preview) settings.preview = *preview;
  if (phone) {
    if (!valid_phone(*phone)) {
      std::cerr << "renewals: --phone must look like (212) 555-0100, found \"" << *phone << "\"\n";
      return 2;
    }
    settings.phone = *phone;
  }
  if (settings.printer.empty() || settings.printer == "|") {
    std::cerr << "renewals: --printer needs a path or |COMMAND\n";
    return 2;
  }

  Outcome outcome{};
  bool preview_written = true;
  {
    std::unique_ptr<platform::Terminal> terminal;
    if (isatty(STDIN_FILENO)) {
      terminal = std::make_unique<platform::CursesTerminal>();
      platform::install_terminal_restore_on_signals();
    } else {
      terminal = std::make_unique<platform::ScriptedTerminal>(std::cin, std::cout);
    }
    auto device = platform.printer(settings.printer);
    PreviewCopy printed(*device);
    if (!settings.preview.empty()) {
      std::string error;
      if (!preview::replaceable(settings.preview, error) ||
          !printed.bytes().open(preview::folder_of(settings.preview), error)) {
        std::cerr << "renewals: the preview " << settings.preview << " cannot be written: " << error << "\n";
        return 2;
      }
    }
    auto files = platform.files();
    platform::PrinterDevice& out = settings.preview.empty() ? *device : printed;
    outcome = run_session(settings, *terminal, out, *files);
    terminal.reset();  // the terminal is restored here, before anything else is written
    preview_written = write_session_preview(settings.preview, printed.bytes());
  }
  if (!preview_written) return exit_preview_failed;

  switch (outcome) {
    case Outcome::exit_to_menu: {
      std::fflush(stdout);
      const std::string reason = platform::exec_menu_program(settings.menu_program, settings.data_prefix);
      std::cout << "renewals: cannot start the menu program " << settings.menu_program << ": " << reason << "\n";
      return 0;
    }
    case Outcome::end_of_input_at_menu: return 0;
    case Outcome::end_of_input_in_run:
      std::cerr << "renewals: input ended in the middle of a run; all files closed\n";
      return 1;
  }
  return 0;
}

}  // namespace renewals::app
