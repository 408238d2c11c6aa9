// The stored wording of the regular-printer letters: 49 lines of 73 characters per letter
// style, kept in a letter text file of seven 512-byte records.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "ask/locations.h"
#include "ask/recovery.h"
#include "data/layouts.h"
#include "platform/record_file.h"
#include "run/building.h"
#include "run/open_files.h"

namespace renewals::nonauto {

/// Lines 1 to 49, each exactly 73 bytes as stored in the file. Lines 1 to 46 are printed and
/// shown by the editor; lines 47 to 49 are only carried through a save.
struct LetterText {
  std::array<std::string, data::letter_text::line_count> lines;

  LetterText();

  /// Line n, 1 to 49.
  const std::string& line(int n) const {
    assert(n >= 1 && n <= data::letter_text::line_count && "letter text line out of range");
    return lines[static_cast<std::size_t>(n - 1)];
  }
  std::string& line(int n) {
    assert(n >= 1 && n <= data::letter_text::line_count && "letter text line out of range");
    return lines[static_cast<std::size_t>(n - 1)];
  }

  /// Line n becomes text left-justified and padded with blanks to 73 characters (a longer
  /// text is cut to 73).
  void set_line(int n, std::string_view text);
};

/// A line as it is printed or shown: the stored bytes, with a zero byte shown as a blank.
std::string shown_line(const std::string& line);

/// Load letter text: records 1 to 7 of the open file, each read through the recovery at
/// read_location, give lines 7(r-1)+1 to 7r. A file shorter than its seven records is
/// damaged: the record that the end of the file cuts, or that is missing, is a failure with
/// code 57 at read_location ("R" reads it again), never lines of zero bytes.
LetterText load_letter_text(platform::RecordFile& file, ask::Recovery& recovery, ask::Location read_location);

/// Save letter text: for records 1 to 7, reads the record (at read_location; a record cut or
/// missing fails as in load_letter_text), sets its seven lines and writes it back (at
/// write_location), so that byte 511 of each record keeps its value. A failure repeated by "R"
/// repeats only the failed read or write.
void save_letter_text(const LetterText& text, platform::RecordFile& file, ask::Recovery& recovery,
                      ask::Location read_location, ask::Location write_location);

/// The run's letter text file: opens "B-APT.LS2" (style 2) or "B-APT.LSE" (style 3) behind
/// prefix for shared reading as the run's letter text file, through the recovery at
/// open_letter_text (a missing file shows code 53; "E" ends the run).
void open_run_letter_text(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix, int style,
                          run::OpenFiles& open);

/// At the start of the scan: loads the letter text from the run's open letter text file
/// (reads at read_letter_text). The file stays open until the scan's first change of building.
LetterText load_run_letter_text(ask::Recovery& recovery, const run::OpenFiles& open);

}  // namespace renewals::nonauto
