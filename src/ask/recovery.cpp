#include "ask/recovery.h"

#include <string>

#include "ask/answers.h"
#include "format/plain.h"
#include "platform/cp437.h"

namespace renewals::ask {

namespace {

constexpr int words_row = platform::screen_rows - 1;
constexpr int message_column = 15;
// The columns a line may take without reaching column 80, where the screen would go on to
// the next row.
constexpr std::size_t usable_columns = platform::screen_columns - 1;

}  // namespace

void Recovery::show_words(const std::string& words) {
  std::string shown = platform::utf8_to_cp437(words);
  if (shown.size() > usable_columns) shown = "..." + shown.substr(shown.size() - (usable_columns - 3));
  const auto room_from_message = usable_columns - (message_column - 1);
  const int column =
      shown.size() <= room_from_message ? message_column : static_cast<int>(usable_columns - shown.size()) + 1;
  screen_.move_to({words_row, 1});
  screen_.colours(entry_colours);
  screen_.show(std::string(usable_columns, ' '));
  if (shown.empty()) return;
  screen_.move_to({words_row, column});
  screen_.colours(error_colours);
  screen_.show(shown);
}

void Recovery::report(Location location, const OperationError& error) {
  waits_.before_waiting();
  const ErrorCode code = error.code();
  const std::string words = error.what();
  const platform::Position saved = screen_.cursor();
  platform::Terminal& terminal = screen_.terminal();
  const bool interactive = terminal.interactive();
  // What rows 24 and 25 showed (a question, the progress of the scan), shown again when the
  // error line goes.
  const platform::RowCells row_24 = terminal.save_row(words_row);
  const platform::RowCells row_25 = terminal.save_row(platform::screen_rows);
  const auto put_back = [&] {
    if (!interactive) return;
    terminal.restore_row(words_row, row_24);
    terminal.restore_row(platform::screen_rows, row_25);
  };
  if (!interactive && !words.empty()) terminal.diagnostic(words);
  for (;;) {
    ++reports_;
    if (interactive) {
      show_words(words);
      // The rest of row 25 is blank while the line is up: neither the progress line before
      // the message nor an earlier answer after it (where the answer is typed) is left.
      screen_.move_to({platform::screen_rows, 1});
      screen_.colours(entry_colours);
      screen_.show(std::string(message_column - 1, ' '));
      screen_.colours(error_colours);
      screen_.show(std::string(usable_columns - (message_column - 1), ' '));
    }
    screen_.move_to({platform::screen_rows, message_column});
    screen_.colours(error_colours);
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
    const auto answer = screen_.read_line(true, platform::screen_columns, false);
    if (!answer) throw EndOfInput();
    if (*answer == "E") {
      put_back();
      abandoned_ = Failure{location, code, words};
      throw RunAbandoned();
    }
    if (*answer == "R") {
      screen_.move_to({platform::screen_rows, 10});
      screen_.show(std::string(60, ' '));
      put_back();
      screen_.move_to(saved);
      return;
    }
  }
}

}  // namespace renewals::ask
