// The screen model: every character shown passes through the 80-column line model.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "format/line_model.h"
#include "platform/terminal.h"

namespace renewals::ask {

/// Colours of the screens.
inline constexpr platform::Colours heading_colours{15, 1};  // mode menu heading and prompt
inline constexpr platform::Colours prompt_colours{14, 1};   // mode list and run dialogue
inline constexpr platform::Colours tenant_colours{12, 1};   // tenant lines shown during entry
inline constexpr platform::Colours entry_colours{15, 1};    // answers typed per tenant
inline constexpr platform::Colours error_colours{0, 7};     // the error line
inline constexpr platform::Colours page_colours{0, 7};      // letter text in the editor

class Screen : private format::LineSink {
 public:
  explicit Screen(platform::Terminal& terminal);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  /// Shows text (code page 437) at the cursor; a line is continued on the next row after 80
  /// characters.
  void show(std::string_view text);
  /// Ends the line: the cursor goes to column 1 of the next row.
  void end_line();
  /// Tab to column n of the screen line (the rule of the printer line model).
  void tab(int column);
  void colours(platform::Colours colours);
  platform::Colours colours() const;
  void clear();
  void move_to(platform::Position position);
  platform::Position cursor() const;
  void beep();

  /// Reads a typed line at the cursor. After it the cursor is at column 1 of the next row,
  /// or with in_place just after the typed text on the same row. Returns nothing at end of
  /// input. While the condition of escape_leaves_while holds, a lone Esc typed on a real
  /// screen throws platform::EscapeTyped.
  std::optional<std::string> read_line(bool in_place);
  /// The same with the typing stopped at last_column; Esc as above where escape is true,
  /// ignored otherwise.
  std::optional<std::string> read_line(bool in_place, int last_column, bool escape = true);

  /// Sets the condition under which Esc leaves an answer (empty: never). The run dialogue
  /// sets it while its questions are asked and nothing has been printed yet.
  void escape_leaves_while(std::function<bool()> condition) { escape_condition_ = std::move(condition); }

  platform::Terminal& terminal() { return terminal_; }

  /// Shows text on a line of its own and keeps it as a notice for the operator: the mode
  /// menu, which clears the screen, shows the notice again on row 25 of an interactive screen
  /// until the next answer.
  void notice(std::string_view text);
  /// The notice kept since the last call, emptied.
  std::string take_notice();

 private:
  void bytes(std::string_view text) override;
  void line_end() override;
  void form_feed() override;

  platform::Terminal& terminal_;
  format::LineModel line_;
  std::string notice_;
  std::function<bool()> escape_condition_;
};

}  // namespace renewals::ask
