// The program's session: every group of values, the mode table, and the mode menu loop.
#pragma once

#include <optional>
#include <string_view>

#include "app/settings.h"
#include "ask/recovery.h"
#include "platform/printer_device.h"
#include "platform/record_file.h"
#include "platform/terminal.h"
#include "run/run_history.h"

namespace renewals::app {

enum class Outcome {
  exit_to_menu,          ///< "E" at the mode prompt
  end_of_input_at_menu,  ///< input ended at the mode prompt: status 0
  end_of_input_in_run,   ///< input ended anywhere else: status 1, every file closed
};

/// Start-up, the mode menu and every run, on the given terminal, printer and files. Owns the
/// session's state; files are closed on every way out.
///
/// Two environment variables are for the tests of the whole program only; the office never
/// sets them:
///  - RENEWALS_TEST_FAULT="LOCATION:OCCURRENCE:CODE": the OCCURRENCE-th operation (from 1) at
///    location number LOCATION fails once with error code CODE, as if the file or printer had
///    failed; a value not of that form is ignored.
///  - RENEWALS_TEST_TRACE=FILE: the location number of every operation that the recovery
///    runs is appended to FILE, one a line, as it runs.
Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files);
/// The same, keeping the runs' history in the one that open_history opens (at the first run
/// that reaches its scan; nothing is kept when it is empty).
Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files, run::HistoryOpener open_history);

/// The fault of a RENEWALS_TEST_FAULT value, or nothing when the text is not three decimal
/// numbers separated by ":" naming a location that exists, an occurrence of 1 or more and a
/// code from 1 to 32767.
std::optional<ask::InjectedFault> parse_test_fault(std::string_view text);

}  // namespace renewals::app
