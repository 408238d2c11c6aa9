// The program's settings: the command line over the settings file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace renewals::app {

struct Settings {
  std::string printer = "LPT1.PRN";      // printer: a path, or "|COMMAND"
  std::string phone;                     // phone: the office telephone number, "(212) 555-0100"
  std::string menu_program = "TOPMENU";  // menu-program: started at exit with the data prefix
  std::string preview;                   // preview: a PDF written next to the printer output
  std::string data_prefix;               // the data path prefix handed over by the menu program
  bool keep_history = true;              // history = off: no renewal history is kept
  std::string history;                   // history: its file; empty: DATA-PREFIX + RENEWALS.DB
};

/// The file of the session's renewal history: the history setting, else DATA-PREFIX +
/// "RENEWALS.DB".
std::string history_path(const Settings& settings);

/// The settings file used when --config is not given: $RENEWALS_CONFIG, else
/// $XDG_CONFIG_HOME/renewals/renewals.conf, else ~/.config/renewals/renewals.conf.
std::string default_settings_path();

/// Reads "key = value" lines (blank lines and lines starting with "#" are skipped) into
/// settings. Keys: printer, phone, menu-program, preview, history (a file, or "off"). Returns a one-line message for an
/// unknown key, a line without "=", or a bad value; nothing when all is well. A missing file
/// is not an error when required is false (the default place).
std::optional<std::string> read_settings_file(const std::string& path, bool required, Settings& settings);

/// Checks a telephone number: an area code in parentheses, a blank, three digits, a hyphen
/// and four digits, 14 characters: "(212) 555-0100".
bool valid_phone(const std::string& phone);

}  // namespace renewals::app
