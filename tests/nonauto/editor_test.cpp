// The letter text editor through the in-memory screen, over letter text files in memory.
#include "nonauto/editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nonauto/nonauto_modes.h"
#include "nonauto/office.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::nonauto {
namespace {

using platform::Colours;
using testing::MemoryFileSystem;
using testing::RunHarness;

constexpr Colours yellow_on_blue{14, 1};
constexpr Colours black_on_white{0, 7};

// The blank at the end belongs to the prompt, because the cursor is expected right after it. This
// text has 56 characters from column 5, which puts the cursor at column 61; the page 2 prompt is
// one longer and ends at 62.
const std::string page1_prompt = "LN# TO CHANGE ( 1 - 24 ), (P)AGE CHANGE, (K)ILL, (E)ND: ";
const std::string page2_prompt = "LN# TO CHANGE ( 25 - 46 ), (P)AGE CHANGE, (K)ILL, (E)ND: ";

struct EditorFixture : ::testing::Test {
  MemoryFileSystem files;
  // Held by pointer so that SetUp can build it once the files are there, and build it again when a
  // test calls SetUp a second time.
  std::unique_ptr<RunHarness> harness;
  // Style 3 edits this file and style 2 the one below.
  const std::string lse = "office/B-APT.LSE";
  const std::string ls2 = "office/B-APT.LS2";

  void SetUp() override {
    files.put_file(lse, test::letter_text_file("LSE"));
    files.put_file(ls2, test::letter_text_file("LS2"));
    harness = std::make_unique<RunHarness>("office/", files);
  }

  /// Runs the editor of style over the answers; the answers must all be taken.
  void edit(int style, std::initializer_list<std::string_view> answers) {
    // The editor returns only after a command that ends it, so the answers are queued first and
    // the last one has to be such a command.
    harness->terminal.push_answers(answers);
    letter_editor(harness->screen, harness->recovery, harness->files, harness->context.prefix, style);
    EXPECT_EQ(harness->terminal.answers_left(), 0);
  }

  testing::MemoryTerminal& terminal() { return harness->terminal; }

  /// The 73 characters shown from column 5 of a row.
  std::string shown_text(int row) const { return harness->terminal.row_text(row).substr(4, 73); }

  /// The stored line n of the file at path.
  std::string stored_line(const std::string& path, int n) const {
    const auto& bytes = files.contents(path);
    const std::size_t at = static_cast<std::size_t>((n - 1) / 7) * 512 + static_cast<std::size_t>((n - 1) % 7) * 73;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 73));
  }
};

TEST_F(EditorFixture, FirstPageShowsLinesOneToTwentyFourAndThePromptOnRowTwentyFive) {
  // "K" ends the editor without another drawing, so the first page is still on the screen to be
  // examined.
  edit(3, {"K"});
  for (int row = 1; row <= 24; ++row) {
    const std::string number = (row < 10 ? " " : "") + std::to_string(row) + ": ";
    EXPECT_EQ(terminal().row_text(row).substr(0, 4), number) << "row " << row;
    EXPECT_EQ(shown_text(row), test::letter_line("LSE", row)) << "row " << row;
    // Columns 1 to 4 hold the line number and columns 5 to 77 the 73 characters of text; the
    // checks take both ends of each stretch.
    EXPECT_EQ(terminal().colours_at(row, 1), yellow_on_blue);
    EXPECT_EQ(terminal().colours_at(row, 4), yellow_on_blue);
    EXPECT_EQ(terminal().colours_at(row, 5), black_on_white);
    EXPECT_EQ(terminal().colours_at(row, 77), black_on_white);
  }
  EXPECT_EQ(terminal().row_text(25).substr(4, page1_prompt.size()), page1_prompt);
  EXPECT_EQ(terminal().row_text(25).substr(0, 4), "    ");
  EXPECT_EQ(terminal().colours_at(25, 5), yellow_on_blue);
  ASSERT_EQ(terminal().reads().size(), 1u);
  const auto& read = terminal().reads()[0];
  EXPECT_TRUE(read.in_place);
  EXPECT_EQ(read.cursor, (platform::Position{25, 5 + static_cast<int>(page1_prompt.size())}));
}

TEST_F(EditorFixture, PageChangeShowsLinesTwentyFiveToFortySix) {
  edit(2, {"P", "K"});
  // Page 2 has 22 lines, from 1 + 24 = 25 to 22 + 24 = 46, so its numbers need no leading blank.
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(terminal().row_text(row).substr(0, 4), std::to_string(row + 24) + ": ") << "row " << row;
    EXPECT_EQ(shown_text(row), test::letter_line("LS2", row + 24)) << "row " << row;
  }
  // Rows 23 and 24 held lines of page 1 and must be emptied, since page 2 has nothing to write
  // over them.
  EXPECT_EQ(terminal().row_trimmed(23), "");
  EXPECT_EQ(terminal().row_trimmed(24), "");
  EXPECT_EQ(terminal().row_text(25).substr(4, page2_prompt.size()), page2_prompt);
  EXPECT_EQ(terminal().reads().back().cursor, (platform::Position{25, 5 + static_cast<int>(page2_prompt.size())}));
}

TEST_F(EditorFixture, PageChangeTwiceReturnsToTheFirstPage) {
  edit(2, {"P", "P", "K"});
  EXPECT_EQ(shown_text(1), test::letter_line("LS2", 1));
  EXPECT_EQ(shown_text(24), test::letter_line("LS2", 24));
  EXPECT_EQ(terminal().row_text(25).substr(4, page1_prompt.size()), page1_prompt);
}

TEST_F(EditorFixture, LineEditedAtItsRowInPlaceAndThePageRedrawn) {
  // Three reads: the line number at the prompt, the new text on row 5, and the command at the
  // prompt again.
  edit(3, {"5", "NEW FIFTH LINE", "K"});
  const auto& reads = terminal().reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[1].cursor, (platform::Position{5, 5}));
  EXPECT_TRUE(reads[1].in_place);
  EXPECT_EQ(terminal().colours_at(5, 5), black_on_white);
  // The 14 characters typed are filled up with 59 blanks to the 73 of a line, so no rest of the
  // old text stays behind them.
  EXPECT_EQ(shown_text(5), "NEW FIFTH LINE" + std::string(59, ' '));
  EXPECT_EQ(shown_text(4), test::letter_line("LSE", 4));
  // The screen never scrolled: line 1 is still on row 1, the prompt still on row 25.
  EXPECT_EQ(shown_text(1), test::letter_line("LSE", 1));
  EXPECT_EQ(reads[2].cursor.row, 25);
}

// On a real screen the line being retyped is blanked before the typing starts, so that the
// screen shows only what will be stored, and the typing stops at the line's 73rd character
// (column 77). Without a real screen (scripted), what is shown is as before.
TEST_F(EditorFixture, OnARealScreenTheRetypedLineShowsOnlyWhatIsStored) {
  for (const bool real : {true, false}) {
    // A new harness for each round, because the reads and limits are looked up by their index and
    // those of the first round would come before those of the second.
    SetUp();
    terminal().set_interactive(real);
    std::string row_when_typed;
    // Set before the editor runs, to catch row 5 as it stands at the moment of reading. The
    // position picks out the read of the text from the two at the prompt on row 25.
    terminal().before_read([&](const testing::LineRead& read) {
      if (read.cursor == platform::Position{5, 5}) row_when_typed = read.row_text;
    });
    edit(3, {"5", "AB", "K"});
    // 4 characters of number, 73 of text and 3 blanks make a row of 80. On a real screen the 76
    // columns after the number are blank instead.
    const std::string old_line = " 5: " + test::letter_line("LSE", 5) + "   ";
    EXPECT_EQ(row_when_typed, real ? " 5: " + std::string(76, ' ') : old_line) << real;
    EXPECT_EQ(terminal().colours_at(5, 77), black_on_white);
    ASSERT_EQ(terminal().limits().size(), 3u);
    // The second read is the text, which ends at column 5 + 73 - 1 = 77. The prompt read before it
    // may run to column 80. Both limits hold with and without a real screen.
    EXPECT_EQ(terminal().limits()[1].last_column, 77);
    EXPECT_EQ(terminal().limits()[0].last_column, 80);
  }
}

/// Changes, then "E": what each line of the file holds afterwards.
struct EditCase {
  const char* what;
  std::vector<std::string> answers;  // before the final "E"
  int line;
  std::string stored;  // 73 characters
};

class EditTable : public EditorFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTable, SavedByEnd) {
  const EditCase& c = GetParam();
  for (const auto& a : c.answers) terminal().push_answer(a);
  terminal().push_answer("E");
  // Called directly because edit() takes an initializer list, and the answers here come from a
  // vector.
  letter_editor(harness->screen, harness->recovery, harness->files, harness->context.prefix, 3);
  EXPECT_EQ(terminal().answers_left(), 0) << c.what;
  EXPECT_EQ(stored_line(lse, c.line), c.stored) << c.what;
  // Every other line, lines 47 to 49 and byte 511 of each record come back as they were.
  test::Bytes expected = test::letter_text_file("LSE");
  // The same place as in stored_line, used here to lay the one changed line over a new copy of the
  // original file.
  const std::size_t at =
      static_cast<std::size_t>((c.line - 1) / 7) * 512 + static_cast<std::size_t>((c.line - 1) % 7) * 73;
  std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
  EXPECT_EQ(files.contents(lse), expected) << c.what;
  EXPECT_EQ(files.open_count(lse), 0) << c.what;
}

// Exactly one stored line. With one letter more the entry is dropped whole and not cut to 73, so
// the old line stays.
const std::string seventy_three(73, 'M');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Editor, EditTable,
    ::testing::Values(
        EditCase{"73 characters are taken", {"3", seventy_three}, 3, seventy_three},
        EditCase{"74 characters are dropped", {"3", seventy_three + "N"}, 3, test::letter_line("LSE", 3)},
        EditCase{"Enter blanks the line", {"12", ""}, 12, std::string(73, ' ')},
        EditCase{"a line of page 2", {"P", "46", "LAST SHOWN LINE"}, 46, "LAST SHOWN LINE" + std::string(58, ' ')},
        EditCase{"the number is rounded from its leading part", {"7.6 X", "EIGHT"}, 8, "EIGHT" + std::string(68, ' ')},
        EditCase{"a line of the other page only asks again", {"30", "X"}, 1, test::letter_line("LSE", 1)},
        EditCase{"lower-case commands are line number 0", {"p", "k", "e", "0", "25"}, 25, test::letter_line("LSE", 25)},
        EditCase{"the last change of a line wins", {"2", "ONE", "2", "TWO"}, 2, "TWO" + std::string(70, ' ')}));
// clang-format on

TEST_F(EditorFixture, OutsideThePageOnlyShowsThePromptAgain) {
  // None of 30, 0 and 25 is on page 1, so each brings the prompt back, and "K" is the fourth read.
  edit(3, {"30", "0", "25", "K"});
  // The page is drawn once; the prompt is shown four times, each read on row 25.
  const std::string transcript = terminal().transcript();
  int drawn = 0;
  for (auto at = transcript.find(" 1: "); at != std::string::npos; at = transcript.find(" 1: ", at + 1)) ++drawn;
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(terminal().reads().size(), 4u);
  for (const auto& read : terminal().reads()) EXPECT_EQ(read.cursor.row, 25);
}

TEST_F(EditorFixture, KillLeavesTheFileByteForByte) {
  // Changes on both pages with a page change between them, so neither the page change nor "K" may
  // write to the file.
  edit(3, {"1", "CHANGED", "P", "30", "ALSO CHANGED", "K"});
  EXPECT_EQ(files.contents(lse), test::letter_text_file("LSE"));
  EXPECT_EQ(files.open_count(lse), 0);
}

TEST_F(EditorFixture, EachStyleEditsItsOwnFile) {
  edit(2, {"1", "STYLE TWO", "E"});
  EXPECT_EQ(stored_line(ls2, 1), "STYLE TWO" + std::string(64, ' '));
  EXPECT_EQ(files.contents(lse), test::letter_text_file("LSE"));
}

TEST_F(EditorFixture, MissingFileShowsCode53AndEndReturnsWithoutCreatingIt) {
  files.remove_file(lse);
  terminal().push_answers({"E"});
  // edit() is not used here because the exception would skip its check of the answers.
  EXPECT_THROW(letter_editor(harness->screen, harness->recovery, harness->files, harness->context.prefix, 3),
               ask::RunAbandoned);
  EXPECT_NE(terminal().transcript().find("FILE IN USE ( 53  22 ) TYPE (R)ETRY OR (E)ND"), std::string::npos);
  // The failed opening must not leave a new, empty file behind.
  EXPECT_FALSE(files.exists(lse));
}

TEST_F(EditorFixture, MissingFileThroughTheModeMenu) {
  files.remove_file(ls2);
  files.put_file("office/A-APT.TAB", test::building_table(3, "11/15/26", {}));
  harness->start();
  // The program's six rows, of which modes 2 and 3 have their letter texts.
  Mode2State mode2;
  Mode3State mode3;
  newyork::RenewalOptions options;
  // The modes stand in the order of their numbers, so mode 2 is the second entry and mode 3 the
  // third. The others are empty because no answer here selects them.
  const run::ModeTable table{
      run::Mode{}, automatic_mode(mode2, options), non_automatic_mode(mode3, options), run::Mode{}, run::Mode{},
      run::Mode{}};
  // "C2" opens the letter of mode 2, the first "E" answers the error line, and the second leaves
  // the mode menu.
  harness->terminal.push_answers({"C2", "E", "E"});
  EXPECT_EQ(harness->menu(table), run::MenuExit::exit);
  EXPECT_EQ(terminal().answers_left(), 0);
  EXPECT_FALSE(files.exists(ls2));
  const std::string transcript = terminal().transcript();
  const std::string mode_prompt = "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):";
  // The search for the prompt starts at the error text, so the prompt shown before it does not
  // count: the menu has to come back after the abandoned editor. If the error text is absent, the
  // search starts past the end and the check fails as well.
  EXPECT_NE(transcript.find(mode_prompt, transcript.find("FILE IN USE ( 53  22 )")), std::string::npos);
}

TEST(EditorAbandoned, EndAtAFailedWriteClosesTheFile) {
  MemoryFileSystem memory;
  memory.put_file("office/B-APT.LSE", test::letter_text_file("LSE"));
  testing::FaultFileSystem faults(memory);
  // The third write fails, so the save has already changed part of the file when the error line
  // comes up.
  faults.fail(testing::FileOperation::write, "B-APT.LSE", ErrorCode::disk_full, 3);
  RunHarness harness("office/", faults);
  // The first "E" starts the save and the second answers the error line, which abandons the run.
  harness.terminal.push_answers({"1", "CHANGED", "E", "E"});
  EXPECT_THROW(letter_editor(harness.screen, harness.recovery, harness.files, harness.context.prefix, 3),
               ask::RunAbandoned);
  EXPECT_NE(harness.terminal.transcript().find("FILE IN USE ( 61  24 )"), std::string::npos);
  // The exception leaves the editor in the middle of the save, and the file must be closed on that
  // way out too.
  EXPECT_EQ(memory.open_count("office/B-APT.LSE"), 0);
  // Records 1 and 2 were written before the failure; record 3 on is as it was.
  const auto& bytes = memory.contents("office/B-APT.LSE");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "CHANGED");
  const test::Bytes before = test::letter_text_file("LSE");
  EXPECT_TRUE(std::equal(bytes.begin() + 2 * 512, bytes.end(), before.begin() + 2 * 512));
}

TEST(EditorInUse, RetriedAfterTheOtherProgramReleasesTheFile) {
  MemoryFileSystem files;
  files.put_file("office/B-APT.LSE", test::letter_text_file("LSE"));
  RunHarness harness("office/", files);
  // While this handle is open the editor cannot open the file and reports code 70.
  auto other = files.open("office/B-APT.LSE", 512, platform::OpenMode::shared_read);
  // The handle is released when the operator is asked, so the file is free by the time "R" tries
  // again. Released earlier, it would cause no error; released later, the retry would fail too.
  harness.terminal.at_error_line([&] { other.reset(); });
  harness.terminal.push_answers({"R", "1", "HELD", "E"});
  letter_editor(harness.screen, harness.recovery, harness.files, harness.context.prefix, 3);
  EXPECT_NE(harness.terminal.transcript().find("FILE IN USE ( 70  22 )"), std::string::npos);
  EXPECT_EQ(harness.recovery.reports(), 1);
  EXPECT_EQ(harness.terminal.answers_left(), 0);
  const auto& bytes = files.contents("office/B-APT.LSE");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 73), "HELD" + std::string(69, ' '));
}

}  // namespace
}  // namespace renewals::nonauto
