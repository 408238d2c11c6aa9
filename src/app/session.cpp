#include "app/session.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/modes.h"
#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "history/session.h"
#include "printer/printer.h"
#include "run/context.h"
#include "run/dialogue.h"

namespace renewals::app {

namespace {

/// Sends what is left at the end of the session; a printer that fails here may be retried or
/// given up.
void finish_printing(printer::Printer& out) {
  try {
    out.end_job();
  } catch (const ask::RunAbandoned&) {
    out.discard();
  } catch (const ask::EndOfInput&) {
    out.discard();
  }
}

/// One decimal number of 1 to max, the whole of text.
std::optional<int> whole_number(std::string_view text, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return std::nullopt;
  return value;
}

/// The test-only settings of the environment (see session.h); the office never sets them.
void install_test_settings(ask::Recovery& recovery, std::unique_ptr<std::ofstream>& trace) {
  if (const char* fault = std::getenv("RENEWALS_TEST_FAULT")) {
    if (const auto parsed = parse_test_fault(fault)) recovery.inject(*parsed);
  }
  if (const char* path = std::getenv("RENEWALS_TEST_TRACE"); path != nullptr && *path != '\0') {
    trace = std::make_unique<std::ofstream>(path, std::ios::app);
    recovery.observe([out = trace.get()](ask::Location location) {
      *out << ask::number(location) << '\n' << std::flush;
    });
  }
}

}  // namespace

std::optional<ask::InjectedFault> parse_test_fault(std::string_view text) {
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto location = whole_number(text.substr(0, first), 1000);
  const auto occurrence = whole_number(text.substr(first + 1, second - first - 1), 1 << 30);
  const auto code = whole_number(text.substr(second + 1), 32767);
  if (!location || !occurrence || !code) return std::nullopt;
  const auto where = static_cast<ask::Location>(*location);
  if (ask::describe(where) == "unknown operation") return std::nullopt;
  return ask::InjectedFault{where, *occurrence, static_cast<ErrorCode>(*code)};
}

Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files) {
  return run_session(settings, terminal, device, files, nullptr);
}

Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files, run::HistoryOpener open_history) {
  ask::Screen screen(terminal);
  ask::Answers answers(screen);
  ask::Recovery recovery(screen);
  printer::Printer out(device, recovery);
  run::RunParameters run;
  run::BuildingValues building;
  run::SelectedTenant tenant;
  run::OpenFiles no_files;
  run::SessionHistory kept;
  kept.open = std::move(open_history);
  kept.where = history_path(settings);
  kept.session = history::this_session(settings.data_prefix, settings.printer);
  run::RunHistory no_run(kept);
  run::Offer no_offer;
  run::RunContext context{screen, answers,  recovery, out,      files,  settings.data_prefix,
                          run,    building, tenant,   no_files, no_run, no_offer};
  ModeStates states;
  const run::ModeTable table = build_mode_table(states, settings);
  std::unique_ptr<std::ofstream> trace;
  install_test_settings(recovery, trace);

  try {
    try {
      run::read_building_table(recovery, files, settings.data_prefix, run);
    } catch (const ask::RunAbandoned&) {
      // "E" at a failure of the building table: the mode menu, with no building to choose.
    }
    const run::MenuExit exit = run::mode_menu(context, table);
    finish_printing(out);
    screen.colours({7, 0});
    screen.clear();
    terminal.flush();
    return exit == run::MenuExit::exit ? Outcome::exit_to_menu : Outcome::end_of_input_at_menu;
  } catch (const ask::EndOfInput&) {
    out.discard();
    try {
      out.end_job();
    } catch (...) {
    }
    terminal.flush();
    return Outcome::end_of_input_in_run;
  }
}

}  // namespace renewals::app
