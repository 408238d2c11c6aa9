// The program's session: every group of values, the mode table, and the mode menu loop.
#pragma once

#include <vector>

#include "app/settings.h"
#include "platform/printer_device.h"
#include "platform/record_file.h"
#include "platform/terminal.h"
#include "printer/printer.h"
#include "run/run_history.h"

namespace renewals::app {

enum class Outcome {
  exit_to_menu,          ///< "E" at the mode prompt
  end_of_input_at_menu,  ///< input ended at the mode prompt: status 0
  end_of_input_in_run,   ///< input ended anywhere else: status 1, every file closed
};

/// Start-up, the mode menu and every run, on the given terminal, printer and files. Owns the
/// session's state; files are closed on every way out.
Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files);
/// The same, keeping the runs' history in the one that open_history opens (at the first run
/// that reaches its scan; nothing is kept when it is empty).
Outcome run_session(const Settings& settings, platform::Terminal& terminal, platform::PrinterDevice& device,
                    platform::FileSystem& files, run::HistoryOpener open_history,
                    std::vector<printer::StationerySpan>* spans = nullptr);

}  // namespace renewals::app
