#include "app/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "format/text.h"
#include "history/database.h"

namespace renewals::app {

namespace {

/// A settings line or part of one without its surrounding blanks, tabs and carriage return.
std::string trim(std::string_view text) { return std::string(format::trim(text, " \t\r")); }

}  // namespace

std::string history_path(const Settings& settings) {
  return settings.history.empty() ? history::default_path(settings.data_prefix) : settings.history;
}

std::string default_settings_path() {
  if (const char* path = std::getenv("RENEWALS_CONFIG"); path && *path) return path;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/renewals/renewals.conf";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.config/renewals/renewals.conf";
  }
  return "renewals.conf";
}

bool valid_phone(const std::string& phone) {
  const std::string shape = "(999) 999-9999";
  if (phone.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(phone[i])) != 0;
    if (shape[i] == '9' ? !digit : phone[i] != shape[i]) return false;
  }
  return true;
}

std::optional<std::string> read_settings_file(const std::string& path, bool required, Settings& settings) {
  std::ifstream in(path);
  if (!in) {
    if (!required) return std::nullopt;
    return "cannot read the settings file " + path;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    const auto equals = text.find('=');
    if (equals == std::string::npos) return where + "expected \"key = value\", found \"" + text + "\"";
    const std::string key = trim(text.substr(0, equals));
    const std::string value = trim(text.substr(equals + 1));
    if (key == "printer") {
      if (value.empty() || value == "|") return where + "printer needs a path or |COMMAND";
      settings.printer = value;
    } else if (key == "phone") {
      if (!valid_phone(value)) return where + "phone must look like (212) 555-0100, found \"" + value + "\"";
      settings.phone = value;
    } else if (key == "menu-program") {
      if (value.empty()) return where + "menu-program needs a program name";
      settings.menu_program = value;
    } else if (key == "preview") {
      settings.preview = value;
    } else if (key == "history") {
      if (value.empty()) return where + "history needs a file, or off";
      settings.keep_history = value != "off";
      settings.history = value == "off" ? std::string() : value;
    } else {
      return where + "unknown key \"" + key + "\" (known: printer, phone, menu-program, preview, history)";
    }
  }
  return std::nullopt;
}

}  // namespace renewals::app
