#include "platform/scripted_terminal.h"

#include <gtest/gtest.h>

#include <sstream>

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
  EXPECT_EQ(out.str(), "LEASE RENEWAL LETTER MODES ARE:\nMODE #:3\nOK \u263A\u00E9Y\n");
}

TEST(ScriptedTerminal, KeepsTheCursorOfTheScreen) {
  std::istringstream in("AB\nCD\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  terminal.move_to({25, 15});
  terminal.put("R?");
  ASSERT_TRUE(terminal.read_line(true));
  EXPECT_EQ(terminal.cursor(), (Position{25, 19}));
  EXPECT_EQ(terminal.screen().row_text(25).substr(14, 4), "R?AB");
  ASSERT_TRUE(terminal.read_line(false));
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
    EXPECT_EQ(terminal.read_line(false), std::nullopt) << c.name;
    EXPECT_EQ(terminal.read_line(true), std::nullopt) << c.name;
  }
}

TEST(ScriptedTerminal, EchoesTheAnswerAsConverted) {
  std::istringstream in("\u20AC\xFF\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  EXPECT_EQ(terminal.read_line(false), "?\xFF");
  EXPECT_EQ(out.str(), "? \n");
}

TEST(ScriptedTerminal, ReadsAVeryLongLineWhole) {
  const std::string long_line(200000, 'X');
  std::istringstream in(long_line + "\nNEXT\n");
  std::ostringstream out;
  ScriptedTerminal terminal(in, out);
  EXPECT_EQ(terminal.read_line(false), long_line);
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

}  // namespace
}  // namespace renewals::platform
