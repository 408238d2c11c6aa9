#include "app/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/session.h"
#include "app/settings.h"
#include "history/database.h"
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
    "printer, phone, menu-program, preview and history. Options on the command line win over it.\n"
    "The renewal history (every run, every tenant handled, the records a mode-3 update rewrote)\n"
    "is kept in DATA-PREFIX + RENEWALS.DB; renewals-data runs, history, due and undo read it.";

/// Passes every byte to the printer and keeps a copy for the preview.
class PreviewCopy final : public platform::PrinterDevice {
 public:
  explicit PreviewCopy(platform::PrinterDevice& printer) : printer_(printer) {}
  void write(std::string_view bytes) override {
    printer_.write(bytes);
    copy_ += bytes;
  }
  void end_job() override { printer_.end_job(); }
  const std::string& bytes() const { return copy_; }

 private:
  platform::PrinterDevice& printer_;
  std::string copy_;
};

/// Writes the preview of what the session printed; one line on standard error when it
/// cannot be written. The program's regular forms are 84 lines long; its letters end in form
/// feeds.
void write_session_preview(const std::string& path, const std::string& printed) {
  if (path.empty() || printed.empty()) return;
  preview::PreviewOptions options;
  options.pdf_path = path;
  options.lines_per_page = 84;
  std::string error;
  if (!preview::write_preview(printed, options, error)) {
    std::cerr << "renewals: the preview " << path << " could not be written: " << error << "\n";
  }
}

}  // namespace

Platform system_platform() {
  return {platform::posix_file_system, platform::open_printer, [](const std::string& path) {
            return std::unique_ptr<history::History>(history::Database::open(path, history::Access::read_write));
          }};
}

int run_program(int argc, char** argv, const Platform& platform) {
  Settings settings;
  std::string config;
  std::optional<std::string> printer, phone, menu_program, preview, history;
  bool no_history = false;

  CLI::App cli(description, "renewals");
  cli.add_option("--printer", printer,
                 "Printer LPT1: a file or device opened for appending, or '|COMMAND' piped to "
                 "/bin/sh -c COMMAND one job per run (default LPT1.PRN in the working directory)");
  cli.add_option("--phone", phone, "Office telephone number printed on the garage form, e.g. '(212) 555-0100'");
  cli.add_option("--menu-program", menu_program, "Program started at exit with DATA-PREFIX (default TOPMENU)");
  cli.add_option("--config", config, "Settings file");
  cli.add_option("--preview", preview, "Also write a preview PDF of everything printed");
  auto* history_option = cli.add_option(
      "--history", history, "The renewal history's file (default DATA-PREFIX + RENEWALS.DB, created at the first run)");
  cli.add_flag("--no-history", no_history, "Keep no renewal history")->excludes(history_option);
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
  if (history) {
    if (history->empty()) {
      std::cerr << "renewals: --history needs a file\n";
      return 2;
    }
    settings.history = *history;
    settings.keep_history = true;
  }
  if (no_history) settings.keep_history = false;
  run::HistoryOpener open_history;
  if (settings.keep_history) {
    // A history that exists is opened now, so that a file that is no history of this program
    // is refused before anything is shown, and never written. One that cannot be opened now
    // (another program holds it, or it may not be written) is the first run's to report; a
    // missing one is created by the first run that reaches its scan.
    const std::string path = history_path(settings);
    auto opened = std::make_shared<std::unique_ptr<history::History>>();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      try {
        *opened = platform.history(path);
      } catch (const history::Refused& refused) {
        std::cerr << "renewals: the history " << refused.what() << "; use --history PATH or --no-history\n";
        return 2;
      } catch (const OperationError&) {
      }
    }
    open_history = [&platform, path, opened] {
      if (*opened) return std::move(*opened);
      return platform.history(path);
    };
  }

  Outcome outcome{};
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
    auto files = platform.files();
    platform::PrinterDevice& out = settings.preview.empty() ? *device : printed;
    outcome = run_session(settings, *terminal, out, *files, std::move(open_history));
    terminal.reset();  // the terminal is restored here, before anything else is written
    write_session_preview(settings.preview, printed.bytes());
  }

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
