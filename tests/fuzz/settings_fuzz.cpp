// The settings file's lines, over any bytes: a file is either refused with one line whose
// quoted values have their control characters escaped, or read into settings that hold no
// NUL, a printer, and a telephone number in the one form the garage form prints; and settings
// read come back the same when written out quoted and read again.
#include <string>

#include "app/settings.h"
#include "fuzz_input.h"

using namespace renewals;

namespace {

bool is_phone(const std::string& phone) {
  const std::string shape = "(999) 999-9999";
  if (phone.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = phone[i] >= '0' && phone[i] <= '9';
    if (shape[i] == '9' ? !digit : phone[i] != shape[i]) return false;
  }
  return true;
}

/// A value written in double quotes, as the settings file reads it back.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  app::Settings settings;
  if (const auto problem = app::parse_settings(text, "fuzz.conf", settings)) {
    if (problem->rfind("fuzz.conf:", 0) != 0) fuzz::violated("a refusal names the file and the line");
    for (const char c : *problem) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) fuzz::violated("a refusal holds a raw control character");
    }
    return 0;
  }
  for (const std::string* value : {&settings.printer, &settings.phone, &settings.menu_program, &settings.preview}) {
    if (value->find('\0') != std::string::npos) fuzz::violated("a value holds a NUL");
    if (value->find('\n') != std::string::npos) fuzz::violated("a value holds a line end");
  }
  if (settings.printer.empty() || settings.printer == "|") fuzz::violated("a printer is a path or a command");
  if (!settings.phone.empty() && !is_phone(settings.phone)) fuzz::violated("the phone is in the printed form");

  const std::string again = "printer = " + quoted(settings.printer) + "\nphone = " + quoted(settings.phone) +
                            "\nmenu-program = " + quoted(settings.menu_program) +
                            "\npreview = " + quoted(settings.preview) + "\n";
  app::Settings read_again;
  read_again.phone = "(000) 000-0000";
  if (settings.phone.empty()) {
    // An empty phone is no setting: it is left out.
    const std::string without = again.substr(0, again.find("\nphone")) + again.substr(again.find("\nmenu-program"));
    if (app::parse_settings(without, "again.conf", read_again)) fuzz::violated("settings written out are read back");
    read_again.phone.clear();
  } else if (app::parse_settings(again, "again.conf", read_again)) {
    fuzz::violated("settings written out are read back");
  }
  if (read_again.printer != settings.printer || read_again.phone != settings.phone ||
      read_again.menu_program != settings.menu_program || read_again.preview != settings.preview) {
    fuzz::violated("settings written out come back the same");
  }
  return 0;
}
