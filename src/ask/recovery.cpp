#include "ask/recovery.h"

#include <string>

#include "ask/answers.h"
#include "format/plain.h"

namespace renewals::ask {

void Recovery::report(Location location, ErrorCode code) {
  const platform::Position saved = screen_.cursor();
  for (;;) {
    ++reports_;
    screen_.move_to({platform::screen_rows, 15});
    screen_.colours(error_colours);
    if (screen_.terminal().interactive()) {
      // What the row showed before (an editor prompt, an earlier wrong answer) must not run
      // on after the message, where the answer is typed.
      screen_.show(std::string(platform::screen_columns - 15, ' '));
      screen_.move_to({platform::screen_rows, 15});
    }
    screen_.beep();
    if (is_printer_error(code)) {
      screen_.show("CHECK PRINTER.");
    } else {
      screen_.show("FILE IN USE (");
      screen_.show(format::plain_int(static_cast<int>(code)));
      screen_.show(format::plain_int(number(location)));
      screen_.show(")");
    }
    screen_.show(" TYPE (R)ETRY");
    screen_.show(" OR (E)ND");
    screen_.colours(entry_colours);
    const auto answer = screen_.read_line(true);
    if (!answer) throw EndOfInput();
    if (*answer == "E") throw RunAbandoned();
    if (*answer == "R") {
      screen_.move_to({platform::screen_rows, 10});
      screen_.show(std::string(60, ' '));
      screen_.move_to(saved);
      return;
    }
  }
}

}  // namespace renewals::ask
