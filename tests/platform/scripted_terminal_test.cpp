/*
 * Runs ScriptedTerminal on string streams: answers come from the input, while shown text and
 * echoed answers go to the output as a transcript, and a screen with a cursor is kept alongside.
 * The reading tests cover line endings, conversion between UTF-8 and code page 437, and the end of
 * input, which read_line reports as nullopt. The last test replaces both stream buffers so that it
 * can tell how often the output was flushed before each read.
 */
#include "platform/scripted_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace renewals::platform {
namespace {

TEST(ScriptedTerminal, WritesTheShownTextAndTheAnswers) {
  std::istringstream in("3\nY\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  terminal.set_colours({15, 1});
  terminal.clear();
  terminal.put("LEASE RENEWAL LETTER MODES ARE:");
  terminal.new_line();
  terminal.move_to({10, 40});
  terminal.beep();
  terminal.put("MODE #:");
  EXPECT_EQ(terminal.read_line(false), "3");
  terminal.put("OK \x01\x82");
  EXPECT_EQ(terminal.read_line(true), "Y");
  // Colours, clear, move_to and beep leave no trace in the transcript. Each answer is echoed and
  // ends its line, whichever argument read_line was given, and bytes 01 and 82 come out as UTF-8.
  EXPECT_EQ(out.str(), "LEASE RENEWAL LETTER MODES ARE:\nMODE #:3\nOK \u263A\u00E9Y\n");
}

TEST(ScriptedTerminal, KeepsTheCursorOfTheScreen) {
  std::istringstream in("AB\nCD\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  terminal.move_to({25, 15});
  terminal.put("R?");
  ASSERT_TRUE(terminal.read_line(true));
  // The prompt fills columns 15 and 16 and the answer 17 and 18. With true the cursor stays right
  // behind the answer, at column 19.
  EXPECT_EQ(terminal.cursor(), (Position{25, 19}));
  EXPECT_EQ(terminal.screen().row_text(25).substr(14, 4), "R?AB");
  ASSERT_TRUE(terminal.read_line(false));
  // With false a new line follows the answer. From row 25 that scrolls and leaves the cursor at
  // row 24.
  EXPECT_EQ(terminal.cursor(), (Position{24, 1}));
}

struct LineCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // then end of input
};

TEST(ScriptedTerminal, ReadsLines) {
  const LineCase cases[] = {
      {"no input at all", "", {}},
      {"one empty line", "\n", {""}},
      {"blanks kept", "  A B  \n", {"  A B  "}},
      {"carriage return dropped", "Y\r\nN\r\n", {"Y", "N"}},
      {"lone carriage return inside kept", "a\rb\n", {"a\rb"}},
      {"unterminated last line", "12\n/88", {"12", "/88"}},
      {"utf-8 to code page 437", "caf\u00E9 \u20AC\n", {"caf\x82 ?"}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    ScriptedTerminal terminal(in, out);
    for (const auto& line : c.lines) EXPECT_EQ(terminal.read_line(false), line) << c.name;
    // The end of input is lasting: a second read, with the other argument, also gets nullopt.
    EXPECT_EQ(terminal.read_line(false), std::nullopt) << c.name;
    EXPECT_EQ(terminal.read_line(true), std::nullopt) << c.name;
  }
}

TEST(ScriptedTerminal, EchoesTheAnswerAsConverted) {
  std::istringstream in("\u20AC\xFF\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  // The euro sign has no place in code page 437 and becomes a question mark. The stray byte FF is
  // not valid UTF-8 and is kept as it is, then shown as a blank in the transcript.
  EXPECT_EQ(terminal.read_line(false), "?\xFF");
  EXPECT_EQ(out.str(), "? \n");
}

TEST(ScriptedTerminal, ReadsAVeryLongLineWhole) {
  const std::string long_line(200000, 'X');
  std::istringstream in(long_line + "\nNEXT\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  EXPECT_EQ(terminal.read_line(false), long_line);
  // The answer is returned whole, but its echo stops at column 80 instead of wrapping, so the new
  // line leads to row 2.
  EXPECT_EQ(terminal.cursor(), (Position{2, 1}));
  EXPECT_EQ(terminal.screen().row_text(1), std::string(80, 'X'));
  EXPECT_EQ(terminal.read_line(false), "NEXT");
}

// The output reaches the stream before the program waits for the answer.
TEST(ScriptedTerminal, FlushesBeforeReading) {
  std::istringstream in("x\n");
  std::stringbuf sink;
  std::ostream out(&sink);
  ScriptedTerminal terminal(in, out);
  terminal.put("PROMPT:");
  EXPECT_TRUE(terminal.read_line(false));
  EXPECT_EQ(sink.str(), "PROMPT:x\n");
}

// The text shown goes out in one piece before each answer is read, never a character at a
// time: the output's flushes are counted, and the input notes how many there were when it
// is first read from.
class CountingOutput : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  // The stream's flush arrives here, while plain output does not. Returning 0 reports success, so
  // the stream stays usable.
  int sync() override {
    ++flushes;
    return 0;
  }
};

class WatchingInput : public std::streambuf {
 public:
  WatchingInput(std::string text, const CountingOutput& out) : text_(std::move(text)), out_(out) {}
  std::vector<int> flushes_at_read;  // the output's flushes at each read of the input

 protected:
  int_type underflow() override {
    // Characters still waiting in the buffer are handed out without counting as another read.
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ >= text_.size()) return traits_type::eof();
    flushes_at_read.push_back(out_.flushes);
    // One line at a time, as a terminal or a pipe delivers typed answers.
    const std::size_t end = std::min(text_.find('\n', next_) + 1, text_.size());
    // The buffer points into text_ itself, so text_ must not change while it is being read. For
    // "1\nA\n" the first call offers bytes 0 and 1, the second bytes 2 and 3.
    setg(text_.data() + next_, text_.data() + next_, text_.data() + end);
    next_ = end;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  // Held by reference, so the output must outlive this input.
  const CountingOutput& out_;
};

TEST(ScriptedTerminal, FlushesOnceBeforeEachReadAndNeverPerCharacter) {
  CountingOutput sink;
  WatchingInput source("1\nA\n", sink);
  std::ostream out(&sink);
  std::istream in(&source);
  ScriptedTerminal terminal(in, out);
  for (int row = 0; row < 20; ++row) {
    for (const char c : std::string("MODE #(1-6):")) terminal.put(std::string(1, c));
    terminal.new_line();
  }
  EXPECT_EQ(sink.flushes, 0) << "flushed while showing text";
  EXPECT_EQ(terminal.read_line(false), "1");
  terminal.put("FROM BUILDING:");
  EXPECT_EQ(terminal.read_line(false), "A");
  // The first read sees one flush and the second sees two. The total stays at 2 because the echo
  // of the last answer has not been flushed yet, though the string buffer already holds it.
  EXPECT_EQ(source.flushes_at_read, (std::vector<int>{1, 2}));
  EXPECT_EQ(sink.flushes, 2);
  EXPECT_TRUE(sink.str().ends_with("FROM BUILDING:A\n"));
}

}  // namespace
}  // namespace renewals::platform
