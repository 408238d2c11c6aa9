// The letter text store: seven records of seven 73-character lines, byte 511 kept.
#include "nonauto/letter_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file_names.h"
#include "nonauto/office.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"

namespace renewals::nonauto {
namespace {

using testing::FaultFileSystem;
using testing::FileOperation;
using testing::MemoryFileSystem;

struct StoreFixture : ::testing::Test {
  MemoryFileSystem files;
  testing::MemoryTerminal terminal;
  ask::Screen screen{terminal};
  ask::Waits waits;
  ask::Recovery recovery{screen, waits};
  const std::string path = "office/B-APT.LSE";

  void SetUp() override { files.put_file(path, test::letter_text_file("LSE")); }

  std::unique_ptr<platform::RecordFile> open(platform::FileSystem& fs, platform::OpenMode mode) {
    return fs.open(path, data::letter_text::record_length, mode);
  }
};

TEST_F(StoreFixture, LoadPlacesSevenLinesPerRecordInOrder) {
  auto file = open(files, platform::OpenMode::shared_read);
  const LetterText text = load_letter_text(*file, recovery, ask::Location::read_letter_text);
  for (int n = 1; n <= 49; ++n) EXPECT_EQ(text.line(n), test::letter_line("LSE", n)) << "line " << n;
  // Record 1 starts with line 1 and holds line 7 at offset 438; record 7 holds lines 43 to 49.
  const auto& bytes = files.contents(path);
  EXPECT_EQ(std::string(bytes.begin() + 438, bytes.begin() + 438 + 73), text.line(7));
  EXPECT_EQ(std::string(bytes.begin() + 6 * 512, bytes.begin() + 6 * 512 + 73), text.line(43));
  EXPECT_EQ(std::string(bytes.begin() + 6 * 512 + 438, bytes.begin() + 6 * 512 + 511), text.line(49));
}

TEST_F(StoreFixture, SetLinePadsOrCutsToSeventyThree) {
  LetterText text;
  EXPECT_EQ(text.line(1), std::string(73, ' '));
  text.set_line(2, "DEAR TENANT");
  EXPECT_EQ(text.line(2), "DEAR TENANT" + std::string(62, ' '));
  text.set_line(3, std::string(80, 'X'));
  EXPECT_EQ(text.line(3), std::string(73, 'X'));
  text.set_line(4, "");
  EXPECT_EQ(text.line(4), std::string(73, ' '));
}

TEST_F(StoreFixture, SaveRewritesEveryLineAndKeepsByte511) {
  auto file = open(files, platform::OpenMode::read_write);
  LetterText text = load_letter_text(*file, recovery, ask::Location::read_letter_editor);
  text.set_line(1, "FIRST");
  text.set_line(8, "EIGHTH");
  text.set_line(49, "LAST");
  save_letter_text(text, *file, recovery, ask::Location::read_letter_editor, ask::Location::write_letter_editor);
  file.reset();

  test::Bytes expected = test::letter_text_file("LSE");
  auto put_line = [&](int n, const std::string& line) {
    const std::size_t at = static_cast<std::size_t>((n - 1) / 7) * 512 + static_cast<std::size_t>((n - 1) % 7) * 73;
    std::copy(line.begin(), line.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put_line(1, "FIRST" + std::string(68, ' '));
  put_line(8, "EIGHTH" + std::string(67, ' '));
  put_line(49, "LAST" + std::string(69, ' '));
  EXPECT_EQ(files.contents(path), expected);
}

// A letter text shorter than its seven records (empty, missing records, a record cut by the
// end of the file, as while another program writes it) is never loaded with blank lines: the
// error line shows 57 at the read, "R" reads again once the file is whole, and the text is the
// whole file's; "E" abandons. The save reads each record likewise before it writes it.
TEST_F(StoreFixture, ShortFileIsDamagedUntilItIsWhole) {
  const test::Bytes whole = test::letter_text_file("LS2");
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{2 * 512}, std::size_t{2 * 512 + 300}, std::size_t{7 * 512 - 1}}) {
    SCOPED_TRACE("a file of " + std::to_string(size) + " bytes");
    for (const char* answer : {"R", "E"}) {
      MemoryFileSystem store;
      store.put_file(path, test::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
      testing::MemoryTerminal screen_terminal;
      ask::Screen shown{screen_terminal};
      ask::Waits waits_shown;
      ask::Recovery retry{shown, waits_shown};
      screen_terminal.answer_error_line([&](const std::string&) {
        if (std::string(answer) == "R") store.put_file(path, whole);  // the other program is done
        return std::string(answer);
      });
      auto file = open(store, platform::OpenMode::read_write);
      if (std::string(answer) == "E") {
        EXPECT_THROW(load_letter_text(*file, retry, ask::Location::read_letter_editor), ask::RunAbandoned);
      } else {
        const LetterText text = load_letter_text(*file, retry, ask::Location::read_letter_editor);
        for (int n = 1; n <= 49; ++n) ASSERT_EQ(text.line(n), test::letter_line("LS2", n)) << "line " << n;
      }
      EXPECT_EQ(screen_terminal.error_lines(),
                std::vector<std::string>{"FILE IN USE ( 57  23 ) TYPE (R)ETRY OR (E)ND"});
    }
  }
  // Cut between the load and the save: the save stops at the cut record, writing nothing of it.
  auto file = open(files, platform::OpenMode::read_write);
  LetterText text = load_letter_text(*file, recovery, ask::Location::read_letter_editor);
  test::Bytes cut = test::letter_text_file("LSE");
  cut.resize(3 * 512 + 10);
  files.put_file(path, cut);
  terminal.answer_error_line([](const std::string&) { return std::string("E"); });
  EXPECT_THROW(
      save_letter_text(text, *file, recovery, ask::Location::read_letter_editor, ask::Location::write_letter_editor),
      ask::RunAbandoned);
  EXPECT_EQ(files.contents(path), cut);
}

TEST_F(StoreFixture, FailedReadAndWriteAreRetriedByTheOperator) {
  FaultFileSystem faults(files);
  faults.fail(FileOperation::read, "B-APT.LSE", ErrorCode::device_io, 3);
  faults.fail(FileOperation::write, "B-APT.LSE", ErrorCode::disk_full, 5);
  terminal.push_answers({"R", "R"});
  auto file = open(faults, platform::OpenMode::read_write);
  const LetterText text = load_letter_text(*file, recovery, ask::Location::read_letter_editor);
  EXPECT_EQ(text.line(15), test::letter_line("LSE", 15));
  EXPECT_NE(terminal.transcript().find("FILE IN USE ( 57  23 ) TYPE (R)ETRY OR (E)ND"), std::string::npos);
  save_letter_text(text, *file, recovery, ask::Location::read_letter_editor, ask::Location::write_letter_editor);
  EXPECT_NE(terminal.transcript().find("FILE IN USE ( 61  24 )"), std::string::npos);
  EXPECT_TRUE(faults.all_fired());
  EXPECT_EQ(faults.count(FileOperation::write), 8);  // seven records, the failed one twice
  EXPECT_EQ(files.contents(path), test::letter_text_file("LSE"));
}

}  // namespace
}  // namespace renewals::nonauto
