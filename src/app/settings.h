// The program's settings: the command line over the settings file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/windows.h"
#include "preview/stationery.h"
#include "printer/tenant_pages.h"
#include "run/only.h"

namespace renewals::app {

/// The modes whose notice windows the settings set (offer-window-N and the others, N 1 to 6).
inline constexpr int window_modes = 6;

/// The windows of each mode before the settings file sets them: New York's for modes 1 and 6
/// (the New York renewal form and the New York State form), none for modes 2 to 5.
inline std::array<history::NoticeWindows, window_modes> default_windows() {
  std::array<history::NoticeWindows, window_modes> windows{};
  windows[0] = history::new_york_windows();
  windows[5] = history::new_york_windows();
  return windows;
}

struct Settings {
  std::string printer = "LPT1.PRN";      // printer: a path, or "|COMMAND"
  std::string phone;                     // phone: the office telephone number, "(212) 555-0100"
  std::string menu_program = "TOPMENU";  // menu-program: started at exit with the data prefix; empty: none
  std::string preview;                   // preview: a PDF written next to the printer output
  std::string pdf_dir;                   // pdf-dir: one PDF per tenant printed into this folder
  std::string data_prefix;               // the data path prefix handed over by the menu program
  bool keep_history = true;              // history = off: no renewal history is kept
  std::string history;                   // history: its file; empty: DATA-PREFIX + RENEWALS.DB
  /// The blank stationery drawn beneath the sheets in the PDFs (--preview, --pdf-dir): a PNG
  /// or a form description, by printer::Stationery's value (plain paper first, always empty).
  /// stationery-new-york, stationery-new-york-laser, stationery-new-york-state: their files.
  std::array<std::string, printer::stationery_kinds> stationery_files;
  /// The same, read at start-up (load_stationery).
  std::vector<preview::Stationery> stationery;
  // offer-window-N, answer-days-N, signed-back-days-N: mode N's notice windows.
  std::array<history::NoticeWindows, window_modes> windows = default_windows();
  // Only on the command line, chosen for each session:
  bool check = false;    // --check: check runs, nothing printed, no record written, no letter text saved
  run::TenantList only;  // --only: the tenants the scan takes; empty: all
};

/// The file of the session's renewal history: the history setting, else DATA-PREFIX +
/// "RENEWALS.DB".
std::string history_path(const Settings& settings);

/// The settings file used when --config is not given: $RENEWALS_CONFIG, else
/// $XDG_CONFIG_HOME/renewals/renewals.conf, else ~/.config/renewals/renewals.conf.
std::string default_settings_path();

/// The largest settings file read.
inline constexpr std::size_t most_settings_bytes = 64 * 1024;

/// Reads the settings file at path into settings (see parse_settings for its lines). The
/// file names commands that the program runs as the operator, so it is refused when another
/// user could have written it: when it belongs to someone other than the operator (the
/// effective user) or root, or its group or others may write it (the message names the fix,
/// "chmod go-w FILE"). It is opened without waiting (a FIFO never holds the program up); a
/// folder, a FIFO or a device, a file larger than most_settings_bytes and a read that fails
/// are refused too. "/dev/null" reads as an empty file. A missing file is not an error when
/// required is false (the default place). Returns a one-line message, its quoted values with
/// their control characters escaped; nothing when all is well.
std::optional<std::string> read_settings_file(const std::string& path, bool required, Settings& settings);

/// Parses the text of a settings file named name (for the messages): "key = value" lines;
/// blank lines and lines whose first character (after blanks) is "#" are skipped. A "#"
/// after the value starts a comment ("printer = out/x.prn  # office printer" is out/x.prn).
/// A value that needs a "#", or blanks at its ends, is written in double quotes, in which
/// \" is a quote and \\ a backslash ("printer = \"|lp -d office#2\""). Keys: printer, phone,
/// menu-program, preview, pdf-dir (a folder), history (a file, or "off"),
/// stationery-new-york, stationery-new-york-laser, stationery-new-york-state (a file: read by
/// load_stationery), and for each mode N from 1 to 6 offer-window-N ("MIN-MAX" days before the
/// lease ends, or "none"), answer-days-N and signed-back-days-N (1 to 999 days, or "none").
/// Returns a one-line message "NAME:LINE: ..."
/// for an unknown key, a line without "=", a quote not closed or followed by more than a comment, a NUL byte, or a bad
/// value; nothing when all is well (settings then holds the values read).
std::optional<std::string> parse_settings(std::string_view text, const std::string& name, Settings& settings);

/// The office telephone number in the form the garage form prints, "(212) 555-0100", from
/// the forms people write: "(212) 555-0100", "212-555-0100", "212.555.0100", "212 555 0100",
/// each also after "+1" or "1" and a blank ("+1 212 555 0100"). Nothing for anything else.
std::optional<std::string> office_phone(std::string_view typed);

/// The settings keys of the stationery (and the options of the same names), by
/// printer::Stationery's value; plain paper has none.
inline constexpr std::array<const char*, printer::stationery_kinds> stationery_keys = {
    "", "stationery-new-york", "stationery-new-york-laser", "stationery-new-york-state"};

/// Reads every stationery file named into settings.stationery. A one-line message naming the
/// file (and the line of a form description) when one cannot be used.
std::optional<std::string> load_stationery(Settings& settings);

/// What office_phone takes, for the messages that refuse a number.
inline constexpr const char* phone_forms =
    "a 10-digit number written (212) 555-0100, 212-555-0100, 212.555.0100 or +1 212 555 0100";

}  // namespace renewals::app
