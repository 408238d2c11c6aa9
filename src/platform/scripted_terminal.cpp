/*
 * Plays the screen from streams: each text shown or answer read goes both to the screen model, as
 * code page 437 bytes, and to the output stream, as UTF-8.
 */
#include "platform/scripted_terminal.h"

#include <istream>
#include <ostream>

#include "platform/cp437.h"
#include "platform/printable.h"
#include "platform/signals.h"

namespace renewals::platform {

void ScriptedTerminal::put(std::string_view cp437) {
  screen_.put(cp437);
  out_ << cp437_to_utf8(cp437);
}

void ScriptedTerminal::new_line() {
  screen_.new_line();
  out_ << '\n';
}

std::optional<std::string> ScriptedTerminal::read_line(bool in_place, const LineLimits&) {
  out_.flush();
  throw_if_ending_signal();
  std::string line;
  const bool read = static_cast<bool>(std::getline(in_, line));
  throw_if_ending_signal();  // one that interrupted the read: no end of input, no answer cut short
  if (!read) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string answer = utf8_to_cp437(line);
  screen_.put(answer);
  if (!in_place) screen_.new_line();
  // The line end is written even with in_place, which changes only where the model's cursor
  // stands.
  out_ << cp437_to_utf8(answer) << '\n';
  return answer;
}

void ScriptedTerminal::diagnostic(std::string_view line) {
  if (diagnostics_ == nullptr) return;
  // Pushes out the text shown so far first, so that the diagnostic comes after it where both
  // streams share a device.
  out_.flush();
  *diagnostics_ << diagnostic_prefix_ << escape_controls(line) << '\n' << std::flush;
}

void ScriptedTerminal::flush() { out_.flush(); }

}  // namespace renewals::platform
