// The test doubles behave as the real devices that they stand for.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/scripted_terminal.h"
#include "support/captured_printer.h"
#include "support/fault_files.h"
#include "support/fault_plan.h"
#include "support/fault_printer.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"

namespace renewals::testing {
namespace {

using platform::Colours;
using platform::OpenMode;
using platform::Position;

// Drives a terminal through a little dialogue; the memory terminal and the scripted one must
// write the same transcript.
void dialogue(platform::Terminal& terminal) {
  // Setting colours, clearing, moving the cursor and beeping leave no mark in the transcript that
  // the tests below expect: it holds the text put, the answers and the line ends.
  terminal.set_colours({15, 1});
  terminal.clear();
  terminal.put("MODE #:");
  terminal.read_line(false);
  terminal.move_to({25, 15});
  terminal.set_colours({0, 7});
  terminal.put("CHECK PRINTER.");
  terminal.beep();
  // The read in place ends its answer with a line feed in the transcript too, although the cursor
  // stays on the row. With the new_line after it, the expected text has "R" followed by two line
  // feeds.
  terminal.read_line(true);
  terminal.new_line();
  // Byte 1 is a control code, but the transcript shows it as the character U+263A, so the expected
  // text differs from the bytes put here.
  terminal.put("\x01 END");
}

TEST(MemoryTerminal, WritesTheTranscriptOfTheScriptedTerminal) {
  MemoryTerminal memory;
  memory.push_answers({"3", "R"});
  dialogue(memory);

  // The same two answers that were queued above, here as lines of an input stream.
  std::istringstream in("3\nR\n");
  std::ostringstream out;
  platform::ScriptedTerminal scripted(in, out);
  dialogue(scripted);

  EXPECT_EQ(memory.transcript(), out.str());
  // Comparing the two transcripts alone would pass if both terminals were wrong in the same way,
  // so the text is also checked against a literal.
  EXPECT_EQ(memory.transcript(), "MODE #:3\nCHECK PRINTER.R\n\n\u263A END");
}

TEST(MemoryTerminal, RecordsTheReadsAndTheBeeps) {
  MemoryTerminal terminal;
  // One answer for a dialogue that reads twice: the second read finds the queue empty and is
  // recorded all the same.
  terminal.push_answers({"R"});
  dialogue(terminal);
  EXPECT_EQ(terminal.beeps(), 1);
  ASSERT_EQ(terminal.reads().size(), 2u);
  // Rows and columns count from 1. The seven characters of "MODE #:" fill columns 1 to 7, which
  // leaves the cursor on 8.
  EXPECT_EQ(terminal.reads()[0].cursor, (Position{1, 8}));
  // The eighth character is still a blank, not the "R" of the answer: the row is recorded as it
  // stood before the answer was typed.
  EXPECT_EQ(terminal.reads()[0].row_text.substr(0, 8), "MODE #: ");
  EXPECT_FALSE(terminal.reads()[0].in_place);
  // The text starts at column 15 and is 14 characters long, so the read begins at column 29.
  EXPECT_EQ(terminal.reads()[1].cursor, (Position{25, 29}));
  EXPECT_TRUE(terminal.reads()[1].in_place);
  EXPECT_EQ(terminal.answers_left(), 0);
}

TEST(MemoryTerminal, EndsInputWhenNoAnswerIsQueued) {
  MemoryTerminal terminal;
  EXPECT_EQ(terminal.read_line(false), std::nullopt);
  // An empty answer is a real one, distinct from the end of input (nullopt), and the blanks around
  // an answer are kept.
  terminal.push_answers({"", "  A  "});
  EXPECT_EQ(terminal.answers_left(), 2);
  EXPECT_EQ(terminal.read_line(false), "");
  EXPECT_EQ(terminal.read_line(false), "  A  ");
  EXPECT_EQ(terminal.read_line(false), std::nullopt);
  // Running out of answers is not final: one pushed later is read as usual. A byte above 0x7F
  // comes back unchanged.
  terminal.push_answer("\x82");
  EXPECT_EQ(terminal.read_line(false), "\x82");
}

TEST(MemoryTerminal, ShowsTheScreen) {
  MemoryTerminal terminal;
  terminal.set_colours({12, 1});
  terminal.move_to({4, 3});
  terminal.put("TENANT");
  terminal.push_answer("Y");
  terminal.read_line(true);
  // Trimming keeps the blanks on the left: columns 1 and 2 are empty, "TENANT" fills 3 to 8 and
  // the answer is echoed in 9.
  EXPECT_EQ(terminal.row_trimmed(4), "  TENANTY");
  EXPECT_EQ(terminal.colours_at(4, 3), (Colours{12, 1}));
  // After a read in place the cursor stands just behind the answer, column 10 of the same row, and
  // does not go to the next one.
  EXPECT_EQ(terminal.cursor(), (Position{4, 10}));
  EXPECT_EQ(terminal.row_trimmed(5), "");
}

// Shows the error line on a cleared row 25 and reads its answer in place, as the recovery does.
std::optional<std::string> ask_at_error_line(MemoryTerminal& terminal, std::string_view line) {
  // Clearing first leaves no rest of an earlier, longer line on the row, as error_lines() is later
  // compared with the exact text.
  terminal.clear();
  terminal.move_to({25, 15});
  terminal.put(line);
  return terminal.read_line(true);
}

TEST(MemoryTerminal, TheErrorLineIsAnsweredByTheTestOrFromTheQueue) {
  MemoryTerminal terminal;
  terminal.push_answers({"1", "2"});
  int actions = 0;
  terminal.at_error_line([&] { ++actions; });
  // Not the error line: a read not in place, or one in place elsewhere.
  terminal.put(" TYPE (R)ETRY OR (E)ND");
  EXPECT_EQ(terminal.read_line(false), "1");
  EXPECT_EQ(actions, 0);
  // The action runs, then the next queued answer is taken.
  EXPECT_EQ(ask_at_error_line(terminal, "FILE IN USE ( 53  22 ) TYPE (R)ETRY OR (E)ND"), "2");
  EXPECT_EQ(actions, 1);

  // An answer of the test is typed there before the queued ones, as if queued first.
  terminal.push_answer("3");
  // The function gets the line without the 14 blanks to its left, or starts_with("CHECK") would be
  // false and the answer "R".
  terminal.answer_error_line([](const std::string& shown) { return shown.starts_with("CHECK") ? "E" : "R"; });
  EXPECT_EQ(ask_at_error_line(terminal, "CHECK PRINTER. TYPE (R)ETRY OR (E)ND"), "E");
  // "E" came from the function, so the queued "3" was not used up and is left for the next
  // ordinary read.
  EXPECT_EQ(terminal.answers_left(), 1);
  EXPECT_EQ(terminal.read_line(false), "3");
  EXPECT_EQ(terminal.error_lines(), (std::vector<std::string>{"FILE IN USE ( 53  22 ) TYPE (R)ETRY OR (E)ND",
                                                              "CHECK PRINTER. TYPE (R)ETRY OR (E)ND"}));
  EXPECT_NE(terminal.transcript().find("CHECK PRINTER. TYPE (R)ETRY OR (E)NDE\n"), std::string::npos);
}

TEST(MemoryTerminal, AHookBeforeEveryReadMayDropTheQueuedAnswers) {
  MemoryTerminal terminal;
  terminal.push_answers({"A", "B", "C"});
  std::vector<std::string> rows;
  terminal.before_read([&](const LineRead& read) {
    rows.push_back(read.row_text.substr(0, 3));
    // The hook runs before the read takes its answer, so dropping the queue at the second read
    // affects that same read: it gets the end of input although "B" and "C" were waiting.
    if (rows.size() == 2) terminal.drop_answers();
  });
  terminal.put("ONE");
  EXPECT_EQ(terminal.read_line(false), "A");
  terminal.put("TWO");
  EXPECT_EQ(terminal.read_line(false), std::nullopt);
  EXPECT_EQ(terminal.answers_left(), 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"ONE", "TWO"}));
}

TEST(CapturedPrinter, CollectsBytesAndFailsOnRequest) {
  CapturedPrinter printer;
  printer.write("A");
  // The next two writes fail, and the one after them succeeds without any reset.
  printer.fail_next(2, ErrorCode::printer_timeout);
  for (int i = 0; i < 2; ++i) {
    try {
      printer.write("B");
      // FAIL() leaves the test function at once, so a write that wrongly succeeds is reported here
      // and the counts below are not reached.
      FAIL() << "no failure";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.code(), ErrorCode::printer_timeout);
    }
  }
  // The length is given because a string built from the literal alone would stop at the zero byte.
  printer.write(std::string("B\0", 2));
  printer.end_job();
  EXPECT_EQ(printer.bytes(), std::string("AB\0", 3));
  // One good write, two failed and one good: writes() counts the failed ones too. end_jobs()
  // differs, as it stays at 1 below when the call fails.
  EXPECT_EQ(printer.writes(), 4);
  EXPECT_EQ(printer.failed_writes(), 2);
  EXPECT_EQ(printer.end_jobs(), 1);
  printer.fail_next_end_job(ErrorCode::printer_fault);
  EXPECT_THROW(printer.end_job(), OperationError);
  EXPECT_EQ(printer.end_jobs(), 1);
  printer.end_job();
  EXPECT_EQ(printer.end_jobs(), 2);
}

// A literal passed here ends at its first zero byte; for contents with zeros inside, pass a
// std::string with its length.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Runs the operation and returns the code of the OperationError it throws. Other exceptions pass
// through to the test.
ErrorCode code_of(auto&& operation) {
  try {
    operation();
  } catch (const OperationError& e) {
    return e.code();
  }
  // ADD_FAILURE rather than FAIL, which cannot be used in a function that returns a value. The
  // test has failed by now, so the code returned next has no meaning, even if the caller happens
  // to expect it.
  ADD_FAILURE() << "the operation did not fail";
  return ErrorCode::overflow;
}

TEST(MemoryFileSystem, ReadsZerosBeyondTheEndAndGrowsOnWrite) {
  MemoryFileSystem files;
  files.put_file("A-APT.1", bytes("abcdef"));
  auto file = files.open("A-APT.1", 4, OpenMode::read_write);
  std::array<std::uint8_t, 4> record{};
  // Records count from 1: record 2 of length 4 starts at byte 4, where the file has just "ef", and
  // the rest is filled with zeros.
  file->read(2, record);
  EXPECT_EQ(record, (std::array<std::uint8_t, 4>{'e', 'f', 0, 0}));
  file->read(9, record);
  EXPECT_EQ(record, (std::array<std::uint8_t, 4>{}));
  const std::array<std::uint8_t, 4> written{'W', 'X', 'Y', 'Z'};
  // Record 4 starts at byte 12. The six bytes between the old end and it become zeros, and the
  // file ends at 16: the read of record 9 did not lengthen it.
  file->write(4, written);
  file->close();
  EXPECT_EQ(files.contents("A-APT.1"), bytes(std::string("abcdef\0\0\0\0\0\0WXYZ", 16)));
}

TEST(MemoryFileSystem, FailsAsTheOperatingSystemsFilesDo) {
  MemoryFileSystem files;
  files.put_file("A-APT.1", {});
  EXPECT_EQ(code_of([&] { files.open("A-APT.2", 4, OpenMode::shared_read); }), ErrorCode::file_not_found);
  // Where open throws file_not_found, open_if_present returns a null file and the errno that tells
  // why.
  const platform::Found missing = files.open_if_present("A-APT.2", 4, OpenMode::shared_read);
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_EQ(missing.missing, ENOENT);

  // Readers may share a file, but an open for writing is refused while they have it. A writer,
  // further down, shuts out readers and other writers alike.
  auto reader1 = files.open("A-APT.1", 4, OpenMode::shared_read);
  auto reader2 = files.open("A-APT.1", 4, OpenMode::shared_read);
  EXPECT_EQ(code_of([&] { files.open("A-APT.1", 4, OpenMode::read_write); }), ErrorCode::permission_denied);
  const std::array<std::uint8_t, 4> record{};
  EXPECT_EQ(code_of([&] { reader1->write(1, record); }), ErrorCode::permission_denied);
  reader1->close();
  reader2.reset();  // the destructor closes
  EXPECT_EQ(files.open_count("A-APT.1"), 0);

  auto writer = files.open("A-APT.1", 4, OpenMode::read_write);
  EXPECT_EQ(code_of([&] { files.open("A-APT.1", 4, OpenMode::shared_read); }), ErrorCode::permission_denied);
  EXPECT_EQ(code_of([&] { files.open("A-APT.1", 4, OpenMode::read_write); }), ErrorCode::permission_denied);
  writer->close();
  // The file returned is a temporary, closed by its destructor at the end of the statement.
  EXPECT_NO_THROW(files.open("A-APT.1", 4, OpenMode::shared_read));
}

TEST(FaultFileSystem, FailsTheNthOperationOnceAndPassesTheRest) {
  MemoryFileSystem memory;
  memory.put_file("/data/A-APT.7", bytes("12345678"));
  memory.put_file("/data/B-APT.7", bytes("abcd"));
  FaultFileSystem files(memory);
  // The name is matched as a part of the path, and the 2 picks the second matching read. Without a
  // number, as in the next line, the first matching operation fails.
  files.fail(FileOperation::read, "A-APT", ErrorCode::device_io, 2);
  files.fail(FileOperation::open, "B-APT", ErrorCode::permission_denied);

  auto a = files.open("/data/A-APT.7", 4, OpenMode::shared_read);
  std::array<std::uint8_t, 4> record{};
  a->read(1, record);
  EXPECT_EQ(code_of([&] { a->read(2, record); }), ErrorCode::device_io);
  a->read(2, record);  // once only
  EXPECT_EQ(record, (std::array<std::uint8_t, 4>{'5', '6', '7', '8'}));

  EXPECT_EQ(code_of([&] { files.open("/data/B-APT.7", 4, OpenMode::shared_read); }), ErrorCode::permission_denied);
  EXPECT_EQ(memory.open_count("/data/B-APT.7"), 0);  // the failed open did not reach it
  auto b = files.open("/data/B-APT.7", 4, OpenMode::shared_read);
  EXPECT_TRUE(files.all_fired());
  // The failed read is counted with the two that passed.
  EXPECT_EQ(files.count(FileOperation::read), 3);
  EXPECT_EQ(files.count(FileOperation::open, "B-APT"), 2);
  // A file looked for where it may be missing is counted and failed as any open.
  files.fail(FileOperation::open, "C-APT", ErrorCode::device_io);
  EXPECT_EQ(code_of([&] { files.open_if_present("/data/C-APT.7", 4, OpenMode::shared_read); }), ErrorCode::device_io);
  // The fault is spent, so the call reaches the memory files, which do not have this one: a null
  // file instead of an error.
  EXPECT_EQ(files.open_if_present("/data/C-APT.7", 4, OpenMode::shared_read).file, nullptr);
  EXPECT_EQ(files.count(FileOperation::open, "C-APT"), 2);
}

TEST(FaultFileSystem, AFailedWriteWritesNothingAndAFailedCloseKeepsTheFileOpen) {
  MemoryFileSystem memory;
  memory.put_file("A-APT.3", bytes("....."));
  FaultFileSystem files(memory);
  files.fail(FileOperation::write, "A-APT.3", ErrorCode::disk_full);
  files.fail(FileOperation::close, "A-APT.3", ErrorCode::device_io);
  files.fail(FileOperation::sync, "A-APT.3", ErrorCode::device_io);

  auto file = files.open("A-APT.3", 1, OpenMode::read_write);
  const std::array<std::uint8_t, 1> x{'x'};
  EXPECT_EQ(code_of([&] { file->write(2, x); }), ErrorCode::disk_full);
  EXPECT_EQ(memory.contents("A-APT.3"), bytes("....."));
  file->write(2, x);
  EXPECT_EQ(memory.contents("A-APT.3"), bytes(".x..."));
  EXPECT_EQ(code_of([&] { file->sync(); }), ErrorCode::device_io);
  file->sync();
  EXPECT_EQ(code_of([&] { file->close(); }), ErrorCode::device_io);
  // After a failed close the file is still open below, and the caller has to close it again.
  EXPECT_EQ(memory.open_count("A-APT.3"), 1);
  file->close();
  EXPECT_EQ(memory.open_count("A-APT.3"), 0);
  EXPECT_EQ(files.events().back().operation, FileOperation::close);
  EXPECT_FALSE(files.events().back().failed);
}

TEST(FaultFileSystem, NamesTheRecordOfEachReadAndWriteAndFlushesAsTheFilesBehindIt) {
  MemoryFileSystem memory;
  memory.put_file("A-APT.4", bytes("........"));
  FaultFileSystem files(memory);
  auto file = files.open("A-APT.4", 2, OpenMode::read_write);
  std::array<std::uint8_t, 2> record{};
  file->read(3, record);
  file->write(4, record);
  file->close();
  // The open, the read, the write and the close, in that order. Open and close carry record 0,
  // which no real record has, since records start at 1.
  ASSERT_EQ(files.events().size(), 4u);
  EXPECT_EQ(files.events()[0].record, 0);
  EXPECT_EQ(files.events()[1].record, 3);
  EXPECT_EQ(files.events()[2].record, 4);
  EXPECT_EQ(files.events()[3].record, 0);

  // The wrapper passes on the answer of the files behind it: no for memory, yes for the disk.
  EXPECT_FALSE(files.flushes_to_disk());
  const auto disk = platform::posix_file_system();
  EXPECT_TRUE(FaultFileSystem(*disk).flushes_to_disk()) << "the program flushes the disk's files on a second thread";
}

TEST(FaultPrinter, FailsTheNthOperationOnceAndPassesTheRest) {
  CapturedPrinter captured;
  FaultPrinter printer(captured);
  printer.fail(PrinterOperation::write, ErrorCode::printer_timeout, 2);
  printer.fail(PrinterOperation::end_job, ErrorCode::printer_fault);
  printer.write("A");
  EXPECT_EQ(code_of([&] { printer.write("B"); }), ErrorCode::printer_timeout);
  EXPECT_EQ(captured.bytes(), "A");  // the failed write sent nothing
  printer.write("B");
  EXPECT_EQ(code_of([&] { printer.end_job(); }), ErrorCode::printer_fault);
  EXPECT_EQ(captured.end_jobs(), 0);
  printer.end_job();
  EXPECT_EQ(captured.bytes(), "AB");
  EXPECT_EQ(captured.end_jobs(), 1);
  // Failed operations are in the list as well, in the order of the calls.
  const std::vector<std::pair<PrinterOperation, bool>> expected = {{PrinterOperation::write, false},
                                                                   {PrinterOperation::write, true},
                                                                   {PrinterOperation::write, false},
                                                                   {PrinterOperation::end_job, true},
                                                                   {PrinterOperation::end_job, false}};
  // ASSERT, not EXPECT: with fewer events the loop would index past the end.
  ASSERT_EQ(printer.events().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(printer.events()[i].operation, expected[i].first) << i;
    EXPECT_EQ(printer.events()[i].failed, expected[i].second) << i;
  }
}

TEST(FaultPlan, ReadsOperationWhereNthAndCode) {
  // Faults are separated by commas, each as operation:where:nth:code. The place decides the kind:
  // "write" at LPT1 is a printer operation, and at a file name a file operation.
  const auto faults = parse_faults("read:A-APT.1:3:57,write:LPT1:2:25,end-job:LPT1:1:27,close:B-APT.LS2:1:61");
  ASSERT_TRUE(faults);
  ASSERT_EQ(faults->size(), 4u);
  const PlannedFault& read = (*faults)[0];
  EXPECT_EQ(read.operation, (FaultOperation(FileOperation::read)));
  EXPECT_EQ(read.path_part, "A-APT.1");
  EXPECT_EQ(read.nth, 3);
  EXPECT_EQ(read.code, ErrorCode::device_io);
  const PlannedFault& write = (*faults)[1];
  EXPECT_EQ(write.operation, (FaultOperation(PrinterOperation::write)));
  // LPT1 and HISTORY only choose the kind of operation, so path_part stays empty for them.
  EXPECT_EQ(write.path_part, "");
  EXPECT_EQ(write.nth, 2);
  EXPECT_EQ(write.code, ErrorCode::printer_fault);
  EXPECT_EQ((*faults)[2].operation, (FaultOperation(PrinterOperation::end_job)));
  const auto history = parse_faults("open:HISTORY:1:70,commit:HISTORY:3:61");
  ASSERT_TRUE(history);
  EXPECT_EQ((*history)[0].operation, FaultOperation(HistoryOperation::open));
  EXPECT_EQ((*history)[0].path_part, "");
  EXPECT_EQ((*history)[1].operation, FaultOperation(HistoryOperation::commit));
  EXPECT_EQ((*history)[1].nth, 3);
  for (const char* text : {"read:A-APT.1:3:57", "write:LPT1:2:25", "end-job:LPT1:1:27", "close:B-APT.LS2:1:61",
                           "open:A-APT.TAB:1:70", "sync:A-APT.2:4:61", "write:A-APT.3:1:57", "open:HISTORY:2:70",
                           "begin-run:HISTORY:1:57", "commit:HISTORY:4:61", "end-run:HISTORY:1:70"}) {
    const auto one = parse_faults(text);
    ASSERT_TRUE(one) << text;
    // fault_text is the inverse of parse_faults, and restores the LPT1 or HISTORY that path_part
    // does not hold.
    EXPECT_EQ(fault_text(one->front()), text);
  }
  // One bad entry refuses the whole list, as the stray commas show. So do a count or code of 0, a
  // blank before a number, and an operation that its place does not have, such as end-job on a
  // file.
  for (const char* bad : {"",
                          "read",
                          "read:A-APT.1",
                          "read:A-APT.1:3",
                          "read:A-APT.1:3:",
                          "move:A-APT.1:1:57",
                          "read:A-APT.1:0:57",
                          "read:A-APT.1:1:0",
                          "read:A-APT.1:1:57:1",
                          "read::1:57",
                          "read:A-APT.1: 1:57",
                          "read:A-APT.1:1:99999",
                          "read:A-APT.1:-1:57",
                          "end-job:A-APT.1:1:25",
                          "sync:LPT1:1:61",
                          "read:A-APT.1:1:57,",
                          ",read:A-APT.1:1:57",
                          "commit:A-APT.1:1:57",
                          "read:HISTORY:1:57",
                          "begin-run:LPT1:1:57",
                          "write:HISTORY:1:61"}) {
    EXPECT_FALSE(parse_faults(bad)) << '"' << bad << '"';
  }
}

TEST(FaultPlan, ArmsTheFilesWithTheFileFaultsAndThePrinterWithThePrinterFaults) {
  const auto faults = parse_faults("read:A-APT.1:2:57,write:LPT1:1:25");
  ASSERT_TRUE(faults);
  MemoryFileSystem memory;
  memory.put_file("A-APT.1", bytes("abcd"));
  FaultFileSystem files(memory);
  // The whole list goes to both doubles, and each takes the faults of its own kind.
  arm(*faults, files);
  CapturedPrinter captured;
  FaultPrinter printer(captured);
  arm(*faults, printer);

  auto file = files.open("A-APT.1", 2, OpenMode::shared_read);
  std::array<std::uint8_t, 2> record{};
  file->read(1, record);
  EXPECT_EQ(code_of([&] { file->read(2, record); }), ErrorCode::device_io);
  file->read(2, record);
  // True although the printer fault has not fired yet: it was never armed in the files.
  EXPECT_TRUE(files.all_fired());
  EXPECT_EQ(code_of([&] { printer.write("A"); }), ErrorCode::printer_fault);
  printer.write("A");
  printer.end_job();
  EXPECT_EQ(captured.bytes(), "A");
}

}  // namespace
}  // namespace renewals::testing
