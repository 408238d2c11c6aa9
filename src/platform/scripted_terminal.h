// The terminal of a run whose standard input is not a terminal: the answers come line by
// line from an input stream, and what the screen would show goes to an output stream.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/screen_buffer.h"
#include "platform/terminal.h"

namespace renewals::platform {

/// Output: the text that put shows, as UTF-8 of its glyphs, in the order it is shown; "\n"
/// for each new_line; each answer read, followed by "\n". Clearing, cursor moves, colours
/// and the beep write nothing. The screen model is kept as well, so that cursor() and
/// colours() answer as on the real screen.
///
/// Input: read_line takes one line (without "\n" or "\r\n"; blanks kept) as UTF-8 and gives
/// it in code page 437, whatever its length (the limits are for typing). A last line without
/// a line end still counts; end of input is when no byte at all is left. A read begun after an
/// ending signal, or that one interrupted (descriptor_input.h), throws platform::EndingSignal.
///
/// Diagnostics: each line goes to the diagnostics stream, when there is one, after the
/// prefix, its control characters escaped.
class ScriptedTerminal final : public Terminal {
 public:
  /// The streams must outlive the terminal (the program passes std::cin and std::cout).
  ScriptedTerminal(std::istream& in, std::ostream& out, std::ostream* diagnostics = nullptr,
                   std::string diagnostic_prefix = {})
      : in_(in), out_(out), diagnostics_(diagnostics), diagnostic_prefix_(std::move(diagnostic_prefix)) {}

  void clear() override { screen_.clear(); }
  void set_colours(Colours colours) override { screen_.set_colours(colours); }
  Colours colours() const override { return screen_.colours(); }
  void move_to(Position position) override { screen_.move_to(position); }
  Position cursor() const override { return screen_.cursor(); }
  void put(std::string_view cp437) override;
  void new_line() override;
  void beep() override {}
  using Terminal::read_line;
  std::optional<std::string> read_line(bool in_place, const LineLimits& limits) override;
  RowCells save_row(int row) const override { return screen_.row(row); }
  void restore_row(int row, const RowCells& cells) override { screen_.set_row(row, cells); }
  void diagnostic(std::string_view line) override;
  void flush() override;

  const ScreenBuffer& screen() const { return screen_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream* diagnostics_;
  std::string diagnostic_prefix_;
  ScreenBuffer screen_;
};

}  // namespace renewals::platform
