/*
 * Moves letter text between a file of fixed-length records and 49 numbered lines in memory.
 * Loading and saving use the same numbering and the same whole-record read, which refuses a short
 * record. A run opens its file first and loads from it later, while an editor can load and save
 * through a file it holds itself.
 */
#include "nonauto/letter_text.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data/field.h"
#include "data/file_names.h"
#include "platform/error.h"

namespace renewals::nonauto {

namespace layout = data::letter_text;

// Lines start as 73 blanks rather than empty, so the fixed length holds before anything is loaded.
LetterText::LetterText() { lines.fill(std::string(layout::line_width, ' ')); }

void LetterText::set_line(int n, std::string_view text) {
  std::string& target = line(n);
  target.assign(text.substr(0, std::min(text.size(), layout::line_width)));
  // Pads what the cut left short: "HELLO" gets 68 blanks, and an empty text becomes a blank line.
  target.resize(layout::line_width, ' ');
}

// Works on a copy, so the zero bytes remain in the stored line and a save writes them back
// unchanged.
std::string shown_line(const std::string& line) {
  std::string shown = line;
  std::replace(shown.begin(), shown.end(), '\0', ' ');
  return shown;
}

namespace {

// Reads record r whole: a record that the end of the file cuts, or that is not there, is a
// damaged letter text (another program may be writing it): error 57, and "R" reads it again.
void read_whole_record(platform::RecordFile& file, int r, layout::Record& record, ask::Recovery& recovery,
                       ask::Location location) {
  recovery.run(location, [&] {
    const std::size_t present = file.read(r, record);
    if (present < record.size()) {
      // Thrown inside the recovery's action, so that a short record is handled like a failed read
      // and can be tried again there.
      throw OperationError(ErrorCode::device_io, "letter text record " + std::to_string(r) + " is " +
                                                     (present == 0 ? "missing" : "cut by the end of the file"));
    }
  });
}

}  // namespace

LetterText load_letter_text(platform::RecordFile& file, ask::Recovery& recovery, ask::Location read_location) {
  LetterText text;
  layout::Record record{};
  for (int r = 1; r <= layout::record_count; ++r) {
    read_whole_record(file, r, record, recovery, read_location);
    for (int k = 1; k <= layout::lines_per_record; ++k) {
      text.line(layout::lines_per_record * (r - 1) + k) = data::get(record, layout::line(k));
    }
  }
  return text;
}

void save_letter_text(const LetterText& text, platform::RecordFile& file, ask::Recovery& recovery,
                      ask::Location read_location, ask::Location write_location) {
  layout::Record record{};
  for (int r = 1; r <= layout::record_count; ++r) {
    // The seven lines fill 7 * 73 = 511 of the 512 bytes, so the record is read first to keep the
    // last one.
    read_whole_record(file, r, record, recovery, read_location);
    for (int k = 1; k <= layout::lines_per_record; ++k) {
      data::set(record, layout::line(k), text.line(layout::lines_per_record * (r - 1) + k));
    }
    // Records are written one at a time: a save abandoned at record 4 leaves records 1 to 3 new
    // and the rest old.
    recovery.run(write_location, [&] { file.write(r, record); });
  }
}

void open_run_letter_text(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix, int style,
                          run::OpenFiles& open) {
  const std::string name = data::letter_text_name(prefix, style);
  recovery.run(ask::Location::open_letter_text,
               [&] { open.letter_text = files.open(name, layout::record_length, platform::OpenMode::shared_read); });
}

LetterText load_run_letter_text(ask::Recovery& recovery, const run::OpenFiles& open) {
  // Loading before opening is an error in the calling order, so it is thrown outside the recovery
  // and not offered for another try.
  if (!open.letter_text) throw std::logic_error("the run's letter text file is not open");
  return load_letter_text(*open.letter_text, recovery, ask::Location::read_letter_text);
}

}  // namespace renewals::nonauto
