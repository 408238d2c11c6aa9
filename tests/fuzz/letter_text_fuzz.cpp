// The letter text file over any bytes (any length, a short last record included): loaded as a
// run loads it (a file shorter than its seven records goes to the error line instead), shown
// as the editor shows it, saved as the editor saves it and loaded again.
#include <string>
#include <vector>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "data/layouts.h"
#include "fuzz_input.h"
#include "nonauto/letter_text.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace layout = data::letter_text;
  testing::MemoryTerminal terminal;  // no answers: a failure would end the input at once
  ask::Screen screen(terminal);
  ask::Waits waits;
  ask::Recovery recovery(screen, waits);
  testing::MemoryFileSystem files;
  const std::vector<std::uint8_t> original(data, data + size);
  files.put_file("B-APT.LS2", original);

  const auto reader = files.open("B-APT.LS2", layout::record_length, platform::OpenMode::shared_read);
  const bool whole = size >= layout::record_count * layout::record_length;
  nonauto::LetterText text;
  try {
    text = nonauto::load_letter_text(*reader, recovery, ask::Location::read_letter_text);
  } catch (const ask::EndOfInput&) {
    // The error line was shown and nobody answered it: only a file shorter than its records.
    if (whole) fuzz::violated("a whole letter text loads");
    if (recovery.reports() != 1) fuzz::violated("a short letter text shows the error line once");
    return 0;
  }
  if (!whole) fuzz::violated("a short letter text is never loaded");
  reader->close();
  for (int n = 1; n <= layout::line_count; ++n) {
    if (text.line(n).size() != layout::line_width) fuzz::violated("a letter text line has 73 bytes");
    if (nonauto::shown_line(text.line(n)).find('\0') != std::string::npos) fuzz::violated("no zero byte is shown");
  }

  const auto writer = files.open("B-APT.LS2", layout::record_length, platform::OpenMode::read_write);
  nonauto::save_letter_text(text, *writer, recovery, ask::Location::read_letter_editor,
                            ask::Location::write_letter_editor);
  writer->close();
  const auto& saved = files.contents("B-APT.LS2");
  // Saving what was loaded changes no byte of the file.
  if (saved != original) fuzz::violated("saving the loaded text changes a byte");
  const auto again = files.open("B-APT.LS2", layout::record_length, platform::OpenMode::shared_read);
  if (nonauto::load_letter_text(*again, recovery, ask::Location::read_letter_text).lines != text.lines) {
    fuzz::violated("the saved text loads as it was");
  }
  return 0;
}
