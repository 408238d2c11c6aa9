// The whole program, from its command line to its exit status, over the platform it is given:
// the product's main hands it the operating system's files and printer; a test build wraps them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "history/history.h"
#include "platform/printer_device.h"
#include "platform/record_file.h"

namespace renewals::app {

/// The pieces of the platform that the program makes once its settings are known. The
/// terminal is always the real one: the curses screen on a terminal, else the scripted one.
struct Platform {
  /// The data files of the office.
  std::function<std::unique_ptr<platform::FileSystem>()> files;
  /// The printer LPT1 for the printer setting: a path, or "|COMMAND".
  std::function<std::unique_ptr<platform::PrinterDevice>(const std::string& destination)> printer;
  /// The renewal history kept in the file at path for the office behind the data prefix
  /// office (whose A-APT.TAB says who may have written the history's files), opened when the
  /// first run reaches its scan and created there when missing. Throws OperationError
  /// (history::NotWritable, history::Untrusted, history::Refused).
  std::function<std::unique_ptr<history::History>(const std::string& path, const std::string& office)> history;
};

/// The operating system's files and printer devices, and the history in an SQLite database.
Platform system_platform();

/// The program: reads the command line and the settings file, runs the session on the
/// terminal (interactive when standard input is one, else scripted), writes the preview, and
/// starts the menu program after "E". Returns the exit status: 0, 1 when the input ended in
/// the middle of a run, 2 for a bad command line or settings file (or a preview that cannot
/// be written in its folder, or a history file that is no history of this program), 3 when
/// the preview could not be written at the end (the menu program is then not started). Does
/// not return when the menu program starts.
int run_program(int argc, char** argv, const Platform& platform);

}  // namespace renewals::app
