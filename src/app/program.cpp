#include "app/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "app/session.h"
#include "app/settings.h"
#include "data/file_names.h"
#include "history/database.h"
#include "platform/curses_terminal.h"
#include "platform/descriptor_input.h"
#include "platform/file_open.h"
#include "platform/handover.h"
#include "platform/printable.h"
#include "platform/scripted_terminal.h"
#include "platform/signals.h"
#include "platform/version.h"
#include "preview/preview.h"

namespace renewals::app {

namespace {

constexpr const char* description =
    "Lease renewal letters and forms for the tenants whose leases expire in a month.\n\n"
    "Interactive on a terminal of 80x25 or more; with standard input not a terminal it runs\n"
    "scripted: one answer per input line, the screen's text on standard output.\n\n"
    "DATA-PREFIX is prepended unchanged to every data file name (A-APT.TAB, A-APT.n, B-APT.n,\n"
    "B-APT.LS2, B-APT.LSE); a folder named without its trailing slash is taken as that folder\n"
    "when it holds A-APT.TAB. Without it the files are read from the working directory.\n"
    "Settings file: --config FILE, else $RENEWALS_CONFIG, else $XDG_CONFIG_HOME/renewals/\n"
    "renewals.conf (~/.config/renewals/renewals.conf), with lines \"key = value\" for the keys\n"
    "printer, phone, menu-program, preview, pdf-dir, history, stationery-new-york,\n"
    "stationery-new-york-laser and stationery-new-york-state, and mode N's notice windows\n"
    "offer-window-N, answer-days-N and signed-back-days-N (\"#\" starts a comment). Options on\n"
    "the command line win over it.\n"
    "The renewal history (every run, every tenant handled, the records a mode-3 update rewrote)\n"
    "is kept in DATA-PREFIX + RENEWALS.DB; renewals-data runs, history, due and undo read it.";

/// One line on standard error, its control characters escaped.
void say(const std::string& message) {
  std::cout.flush();
  std::cerr << "renewals: " << platform::escape_controls(message) << '\n';
}

/// The printer of a check session: takes every byte and keeps none. The printer destination
/// is never opened.
class DiscardingPrinter final : public platform::PrinterDevice {
 public:
  void write(std::string_view) override {}
  void end_job() override {}
};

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
/// forms are 84 lines long; its letters end in form feeds) into its folder, open since the
/// session began. False, with one line on standard error, when it cannot be written: the file
/// that was there is then left as it was. A session that printed nothing writes no preview,
/// and so does one whose output holds no sheet (set-ups only), which says so in one line: it
/// ends as it would without the preview.
bool write_session_preview(const std::string& path, platform::OutputFolder& folder,
                           const preview::PrintedBytes& printed, const Settings& settings,
                           const std::vector<printer::StationerySpan>& spans) {
  if (path.empty()) return true;
  if (const auto& kept = printed.failure()) {
    // The scratch file could not keep the bytes (its first write may have failed: nothing kept).
    say("the preview " + path + " could not be written: " + kept->what());
    return false;
  }
  if (printed.size() == 0) return true;
  preview::PreviewOptions options;
  options.pdf_path = path;
  options.folder = &folder;
  options.lines_per_page = preview::default_lines_per_page;
  options.info.creator = "renewals";
  // Each stretch of the bytes with the stationery it was printed on (plain paper first).
  options.stationery = settings.stationery;
  std::vector<preview::Part> parts;
  std::size_t from = 0;
  std::size_t kind = 0;
  for (const printer::StationerySpan& span : spans) {
    const std::size_t to = std::min<std::size_t>(span.from, printed.size());
    if (to > from) parts.push_back({from, to, true, kind});
    from = std::max(from, to);
    kind = static_cast<std::size_t>(span.stationery);
  }
  if (printed.size() > from) parts.push_back({from, static_cast<std::size_t>(printed.size()), true, kind});
  preview::PreviewReport report;
  try {
    printed.write_preview(parts, options, report);
  } catch (const preview::PreviewError& failure) {
    if (report.no_sheet) {
      say("the printer output holds no sheet: no preview written (" + path + " is left as it was)");
      return true;
    }
    say("the preview " + path + " could not be written: " + failure.what());
    return false;
  }
  return true;
}

/// The session ran, but its preview could not be written: the menu program is not started,
/// so that the line saying why stays on the screen.
constexpr int exit_preview_failed = 3;
/// A failure that no part of the program handles ended it.
constexpr int exit_unrecoverable = 4;

/// The terminal of the session: the curses screen on a terminal, else the scripted one,
/// reading its answers from input (standard input). Throws std::runtime_error (saying what to
/// do) when the terminal cannot be used.
std::unique_ptr<platform::Terminal> session_terminal(std::istream& input) {
  if (!isatty(STDIN_FILENO)) {
    return std::make_unique<platform::ScriptedTerminal>(input, std::cout, &std::cerr, "renewals: ");
  }
  return std::make_unique<platform::CursesTerminal>();
}

/// Starts the menu program in the program's place; returns only when it cannot be started,
/// with the exit status: 127 when it is not found, 126 when it cannot be run.
int hand_over(const Settings& settings, const std::string& prefix) {
  std::fflush(stdout);
  const int error = platform::exec_menu_program(settings.menu_program, prefix);
  say("cannot start the menu program " + settings.menu_program + ": " + std::strerror(error) +
      " (--menu-program '' ends the program without one)");
  return error == ENOENT ? 127 : 126;
}

int program(int argc, char** argv, const Platform& platform) {
  Settings settings;
  std::string config;
  std::optional<std::string> printer, phone, menu_program, preview, pdf_dir, history;
  std::array<std::optional<std::string>, printer::stationery_kinds> stationery;
  bool no_history = false;
  bool check = false;
  std::optional<std::string> only;

  CLI::App cli(description, "renewals");
  cli.add_option("--printer", printer,
                 "Printer LPT1: a file or device opened for appending, or '|COMMAND' piped to "
                 "/bin/sh -c COMMAND one job per run (default LPT1.PRN in the working directory)");
  cli.add_option("--phone", phone,
                 "Office telephone number printed on the garage form: (212) 555-0100, 212-555-0100, "
                 "212.555.0100 or +1 212 555 0100");
  cli.add_option("--menu-program", menu_program,
                 "Program started at exit with DATA-PREFIX (default TOPMENU; '' ends without one)");
  cli.add_option("--config", config, "Settings file");
  cli.add_option("--preview", preview, "Also write a preview PDF of everything printed");
  cli.add_option("--pdf-dir", pdf_dir,
                 "Also write one PDF per tenant printed into the folder DIR, named BBB-AAA-NAME.pdf")
      ->type_name("DIR");
  cli.add_option("--stationery-new-york", stationery[1],
                 "Blank form drawn beneath mode 1's regular-printer sheets in the PDFs: a PNG or a form "
                 "description (docs/stationery.md)")
      ->type_name("FILE");
  cli.add_option("--stationery-new-york-laser", stationery[2],
                 "Blank form drawn beneath mode 1's laser pages in the PDFs: a PNG or a form description")
      ->type_name("FILE");
  cli.add_option("--stationery-new-york-state", stationery[3],
                 "Blank form drawn beneath mode 6's state forms in the PDFs: a PNG or a form description")
      ->type_name("FILE");
  auto* history_option = cli.add_option(
      "--history", history, "The renewal history's file (default DATA-PREFIX + RENEWALS.DB, created at the first run)");
  cli.add_flag("--no-history", no_history, "Keep no renewal history")->excludes(history_option);
  cli.add_flag("--check", check,
               "Check runs: every question as usual, then a review of the tenants and amounts; nothing is "
               "printed, no tenant record and no letter text is written (the history records the runs as checks)");
  cli.add_option("--only", only,
                 "Only these tenants: BLDG-ACCT pairs and BLDG-ACCT..ACCT ranges separated by commas "
                 "(12-105,12-230..240); the run's questions and selection stay");
  std::string given_prefix;
  cli.add_option("DATA-PREFIX", given_prefix, "Data path prefix of the data files");
  cli.set_version_flag("--version", std::string("renewals ") + version, "Shows the version and exits");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version print their text and end with status 0; a bad command line ends
    // with status 2, as a bad settings file does.
    if (error.get_exit_code() == 0) return cli.exit(error);
    say(std::string(error.what()) + " (renewals --help lists the options)");
    return 2;
  }

  const bool config_given = !config.empty();
  if (!config_given) config = default_settings_path();
  if (const auto problem = read_settings_file(config, config_given, settings)) {
    say(*problem);
    return 2;
  }
  if (printer) settings.printer = *printer;
  if (menu_program) settings.menu_program = *menu_program;
  if (preview) settings.preview = *preview;
  if (pdf_dir) {
    if (pdf_dir->empty()) {
      say("--pdf-dir needs a folder");
      return 2;
    }
    settings.pdf_dir = *pdf_dir;
  }
  if (!settings.pdf_dir.empty()) {
    // The folder is not made: a name typed wrong would leave the files where nobody looks.
    // It is tried as the run will open it (another user's link at its name is refused), and
    // opened again when the first tenant's file is written.
    const platform::Opened opened = platform::open_folder(settings.pdf_dir);
    if (opened.fd < 0) {
      say("the PDF folder " + settings.pdf_dir + " cannot be used: " +
          (opened.error == platform::not_a_folder ? std::string("it is not a folder")
                                                  : platform::reason_in_words(opened.error)));
      return 2;
    }
    ::close(opened.fd);
  }
  for (std::size_t i = 1; i < stationery.size(); ++i) {
    if (!stationery[i]) continue;
    if (stationery[i]->empty()) {
      say(std::string("--") + stationery_keys[i] + " needs a file");
      return 2;
    }
    settings.stationery_files[i] = *stationery[i];
  }
  if (const auto problem = load_stationery(settings)) {
    say(*problem);
    return 2;
  }
  if (phone) {
    const auto office = office_phone(*phone);
    if (!office) {
      say(std::string("--phone takes ") + phone_forms + ", found \"" + *phone + "\"");
      return 2;
    }
    settings.phone = *office;
  }
  settings.check = check;
  if (only) {
    std::string error;
    const auto list = run::parse_tenant_list(*only, error);
    if (!list) {
      say(error);
      return 2;
    }
    settings.only = *list;
  }
  if (settings.printer.empty() || settings.printer == "|") {
    say("--printer needs a path or |COMMAND");
    return 2;
  }
  // The files are found with the prefix; the menu program gets it back as it was given.
  settings.data_prefix = data::office_prefix(given_prefix);
  if (history) {
    if (history->empty()) {
      say("--history needs a file");
      return 2;
    }
    settings.history = *history;
    settings.keep_history = true;
  }
  if (no_history) settings.keep_history = false;
  run::HistoryOpener open_history;
  if (settings.keep_history) {
    // A history that exists is opened now, so that a file that is no history of this program
    // is refused before the terminal is taken, and never written. One that cannot be opened
    // now (another program holds it, or it may not be written) is the first run's to report;
    // a missing one is created by the first run that reaches its scan.
    const std::string path = history_path(settings);
    auto opened = std::make_shared<std::unique_ptr<history::History>>();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      try {
        *opened = platform.history(path, settings.data_prefix);
      } catch (const history::Refused& refused) {
        say(std::string("the history ") + refused.what() + "; use --history FILE or --no-history");
        return 2;
      } catch (const OperationError&) {
      }
    }
    open_history = [&platform, path, office = settings.data_prefix, opened] {
      if (*opened) return std::move(*opened);
      return platform.history(path, office);
    };
  }

  Outcome outcome{};
  bool preview_written = true;
  {
    std::unique_ptr<platform::PrinterDevice> device;
    if (settings.check) {
      device = std::make_unique<DiscardingPrinter>();
    } else {
      device = platform.printer(settings.printer);
    }
    PreviewCopy printed(*device);
    // The preview's folder is opened with its scratch file, and the PDF written into it at the
    // end: a folder swapped meanwhile redirects nothing.
    platform::OutputFolder preview_folder(preview::folder_of(settings.preview));
    if (!settings.preview.empty()) {
      try {
        preview::check_replaceable(settings.preview);
        printed.bytes().open(preview_folder);
      } catch (const preview::PreviewError& failure) {
        say("the preview " + settings.preview + " cannot be written: " + failure.what());
        return 2;
      }
    }
    // Every refusal above comes before the terminal is taken, so that its line is not lost
    // on the program's screen. From here on SIGINT, SIGTERM and SIGHUP end the session on
    // its main path: the waiting read returns, the program unwinds to run_program (the
    // terminal given back and the history's rows committed on the way), which ends it by the
    // signal.
    platform::handle_ending_signals();
    platform::DescriptorInput standard_input(STDIN_FILENO);
    std::istream input(&standard_input);
    std::unique_ptr<platform::Terminal> terminal;
    try {
      terminal = session_terminal(input);
    } catch (const std::exception& error) {
      say(error.what());
      return 2;
    }
    auto files = platform.files();
    platform::PrinterDevice& out = settings.preview.empty() ? *device : printed;
    std::vector<printer::StationerySpan> spans;
    outcome = run_session(settings, *terminal, out, *files, std::move(open_history), &spans);
    terminal.reset();  // the terminal is restored here, before anything else is written
    preview_written = write_session_preview(settings.preview, preview_folder, printed.bytes(), settings, spans);
  }
  if (!preview_written) return exit_preview_failed;

  platform::throw_if_ending_signal();  // one that came at the end: no menu program
  switch (outcome) {
    case Outcome::exit_to_menu:
      if (settings.menu_program.empty()) return 0;
      return hand_over(settings, given_prefix);
    case Outcome::end_of_input_at_menu: return 0;
    case Outcome::end_of_input_in_run: say("input ended in the middle of a run; all files closed"); return 1;
  }
  return 0;
}

}  // namespace

Platform system_platform() {
  return {
      platform::posix_file_system, platform::open_printer, [](const std::string& path, const std::string& office) {
        return std::unique_ptr<history::History>(history::Database::open(path, history::Access::read_write, office));
      }};
}

int run_program(int argc, char** argv, const Platform& platform) {
  // Nothing escapes: the terminal is given back on the way out, then one line says what
  // stopped the program.
  try {
    const int status = program(argc, argv, platform);
    platform::throw_if_ending_signal();
    return status;
  } catch (const platform::EndingSignal& signal) {
    // Everything was given back on the way here: the program ends as the signal ends it.
    platform::end_by_signal(signal.number());
  } catch (const std::exception& error) {
    say(std::string("stopped by a failure it cannot recover from: ") + error.what() + "; every file is closed");
  } catch (...) {
    say("stopped by a failure it cannot recover from; every file is closed");
  }
  return exit_unrecoverable;
}

}  // namespace renewals::app
