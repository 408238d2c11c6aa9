/*
 * Runs an edit session on one stored letter text. The file is opened for reading and writing and
 * loaded into memory, and a command loop then works on that copy alone. Each answer turns the
 * page, leaves, saves or names a line to retype, and the page is redrawn from the copy after a
 * turn or a retyped line. The file is touched again only by the save, so until then leaving costs
 * nothing but the edits.
 */
#include "nonauto/editor.h"

#include <memory>
#include <string>

#include "ask/answers.h"
#include "ask/screen.h"
#include "data/file_names.h"
#include "format/picture.h"
#include "format/plain.h"
#include "format/text_number.h"
#include "nonauto/letter_text.h"

namespace renewals::nonauto {

namespace {

namespace layout = data::letter_text;

constexpr int prompt_row = platform::screen_rows;
constexpr int text_column = 5;

struct Page {
  int first;
  int last;
};
constexpr Page page_1{1, 24};
constexpr Page page_2{25, 46};

int row_of(const Page& page, int line) { return line - (page.first - 1); }

void show_page(ask::Screen& screen, const LetterText& text, const Page& page) {
  screen.colours(ask::prompt_colours);
  screen.clear();
  for (int line = page.first; line <= page.last; ++line) {
    screen.move_to({row_of(page, line), 1});
    screen.colours(ask::prompt_colours);
    screen.show(format::picture(line, format::pic_2) + ": ");
    screen.colours(ask::page_colours);
    screen.show(shown_line(text.line(line)));
  }
}

/// Shows the prompt on row 25 and reads the answer in place. What an earlier answer left on
/// the row after the prompt is blanked first.
std::string ask_command(ask::Screen& screen, const Page& page) {
  const std::string prompt = "LN# TO CHANGE (" + format::plain_int(page.first) + "-" + format::plain_int(page.last) +
                             "), (P)AGE CHANGE, (K)ILL, (E)ND: ";
  screen.colours(ask::prompt_colours);
  screen.move_to({prompt_row, text_column});
  screen.show(prompt);
  // The answer's column is taken from the cursor, as it follows from the length of the prompt just
  // shown. The blanking includes that column, hence the + 1: from column 70 of 80 it takes 11
  // blanks.
  const platform::Position answer_at = screen.cursor();
  screen.show(std::string(static_cast<std::size_t>(platform::screen_columns - answer_at.col + 1), ' '));
  screen.move_to(answer_at);
  auto answer = screen.read_line(true);
  if (!answer) throw ask::EndOfInput();
  return std::move(*answer);
}

/// Reads the line's new text over it. On a real screen the old text is blanked first, so that
/// the screen shows only what will be stored, and typing stops at the line's last column.
std::string read_new_text(ask::Screen& screen, const Page& page, int line) {
  screen.colours(ask::page_colours);
  screen.move_to({row_of(page, line), text_column});
  if (screen.terminal().interactive()) {
    screen.show(std::string(layout::line_width, ' '));
    screen.move_to({row_of(page, line), text_column});
  }
  // The last column typed into is 5 + 73 - 1 = 77.
  auto typed = screen.read_line(true, text_column + static_cast<int>(layout::line_width) - 1);
  if (!typed) throw ask::EndOfInput();
  return std::move(*typed);
}

}  // namespace

void letter_editor(ask::Screen& screen, ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                   int style) {
  const std::string name = data::letter_text_name(prefix, style);

  std::unique_ptr<platform::RecordFile> file = recovery.run(ask::Location::open_letter_editor, [&] {
    return files.open(name, layout::record_length, platform::OpenMode::read_write);
  });
  LetterText text = load_letter_text(*file, recovery, ask::Location::read_letter_editor);

  Page page = page_1;
  show_page(screen, text, page);
  for (;;) {
    const std::string answer = ask_command(screen, page);
    if (answer == "P") {
      // Only the page shown changes; lines retyped on the other page stay in the copy and are
      // saved with it.
      page = page.first == page_1.first ? page_2 : page_1;
      show_page(screen, text, page);
      continue;
    }
    if (answer == "K") return;  // nothing written; the file is closed unchanged
    if (answer == "E") {
      save_letter_text(text, *file, recovery, ask::Location::read_letter_editor, ask::Location::write_letter_editor);
      // The close goes through the recovery too, so that a failure in it is handled at its own
      // location instead of being left to the file's destructor.
      recovery.run(ask::Location::close_letter_editor, [&] { file->close(); });
      return;
    }
    const double line_value = format::round_to_integer(format::text_to_number(answer));
    // The range is tested on the double, before the cast, because converting a value that an int
    // cannot hold is undefined. On page 1 the answer "30" fails 30 <= 24 and the prompt is asked
    // again.
    if (!(line_value >= page.first && line_value <= page.last)) continue;
    const int line = static_cast<int>(line_value);
    const std::string typed = read_new_text(screen, page, line);
    // set_line would cut a longer text, so this test is what keeps the old line: 73 characters are
    // stored, 74 are dropped. The redraw is needed in both cases, since the typing has overwritten
    // the row.
    if (typed.size() <= layout::line_width) text.set_line(line, typed);
    show_page(screen, text, page);
  }
}

}  // namespace renewals::nonauto
