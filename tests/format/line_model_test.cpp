#include "format/line_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace renewals::format {
namespace {

// Records everything: bytes as they are, "<CRLF>" for a line end, "<FF>" for a form feed.
class RecordingSink : public LineSink {
 public:
  void bytes(std::string_view text) override {
    log += text;
    ++byte_calls;
  }
  void line_end() override { log += "<CRLF>"; }
  void form_feed() override { log += "<FF>"; }

  std::string log;
  int byte_calls = 0;
};

class LineModelTest : public ::testing::Test {
 protected:
  RecordingSink sink;
  LineModel line{132, sink};
};

TEST_F(LineModelTest, StartsAtColumnOne) { EXPECT_EQ(line.column(), 1); }

TEST_F(LineModelTest, TextIsSentUnchangedInOneChunk) {
  line.text("HELLO, WORLD");
  EXPECT_EQ(sink.log, "HELLO, WORLD");
  EXPECT_EQ(sink.byte_calls, 1);
  EXPECT_EQ(line.column(), 13);
}

TEST_F(LineModelTest, ControlCodesAreNotCountedButTheirPrintablesAre) {
  line.text("\x1b*p0470Y");
  EXPECT_EQ(line.column(), 8);
  line.text(
      "\x1b"
      "E\r\n\t\x0c");
  EXPECT_EQ(line.column(), 9);
  line.text("\x80\xff\x7f");  // codes 32 and above count
  EXPECT_EQ(line.column(), 12);
}

TEST_F(LineModelTest, TabAfterPositionCommand) {
  // 60 printable characters and one position command: the next character goes to column 68.
  line.text(std::string(60, 'A'));
  line.text("\x1b*p0470Y");
  ASSERT_EQ(line.column(), 68);
  const std::string before = sink.log;

  RecordingSink s2;
  LineModel l2{132, s2};
  l2.text(std::string(60, 'A') + "\x1b*p0470Y");
  const std::string before2 = s2.log;
  l2.tab(61);
  EXPECT_EQ(s2.log, before2 + "<CRLF>" + std::string(60, ' '));
  EXPECT_EQ(l2.column(), 61);

  line.tab(68);
  EXPECT_EQ(sink.log, before);
  EXPECT_EQ(line.column(), 68);

  line.tab(70);
  EXPECT_EQ(sink.log, before + "  ");
  EXPECT_EQ(line.column(), 70);
}

TEST_F(LineModelTest, TabTable) {
  struct Case {
    int start_column, tab, blanks;
    bool line_ended;
    int column_after;
  };
  for (const Case& c :
       {Case{1, 1, 0, false, 1}, Case{1, 5, 4, false, 5}, Case{3, 5, 2, false, 5}, Case{5, 5, 0, false, 5},
        Case{6, 5, 4, true, 5}, Case{100, 2, 1, true, 2}, Case{100, 1, 0, true, 1}, Case{1, 132, 131, false, 132},
        Case{133, 132, 131, true, 132}, Case{1, 0, 0, false, 1}}) {
    RecordingSink s;
    LineModel l{132, s};
    l.set_column(c.start_column);
    l.tab(c.tab);
    const std::string expected = (c.line_ended ? std::string("<CRLF>") : std::string()) + std::string(c.blanks, ' ');
    EXPECT_EQ(s.log, expected) << c.start_column << " -> " << c.tab;
    EXPECT_EQ(l.column(), c.column_after) << c.start_column << " -> " << c.tab;
  }
}

TEST_F(LineModelTest, WrapsWhenTheCharacterWouldBeTheWidthPlusFirst) {
  line.text(std::string(132, 'X'));
  EXPECT_EQ(sink.log, std::string(132, 'X'));
  EXPECT_EQ(line.column(), 133);
  line.text("Y");
  EXPECT_EQ(sink.log, std::string(132, 'X') + "<CRLF>Y");
  EXPECT_EQ(line.column(), 2);
}

TEST(LineModel, WrapsLongTextInChunks) {
  RecordingSink sink;
  LineModel line{10, sink};
  line.text("0123456789ABCDEFGHIJklmno");
  EXPECT_EQ(sink.log, "0123456789<CRLF>ABCDEFGHIJ<CRLF>klmno");
  EXPECT_EQ(sink.byte_calls, 3);
  EXPECT_EQ(line.column(), 6);
}

TEST(LineModel, ControlCodesAtTheEdgeStayOnTheFullLine) {
  RecordingSink sink;
  LineModel line{5, sink};
  line.text(
      "abcde\x1b"
      "f");
  EXPECT_EQ(sink.log, "abcde\x1b<CRLF>f");
  EXPECT_EQ(line.column(), 2);
}

TEST(LineModel, ScreenWidthEighty) {
  RecordingSink sink;
  LineModel line{80, sink};
  line.text(std::string(80, '-'));
  line.tab(10);
  EXPECT_EQ(sink.log, std::string(80, '-') + "<CRLF>" + std::string(9, ' '));
}

// Random texts of every byte value and length, one after another, against the rule taken
// character by character: a printable character (32 and above) that would be the
// (width+1)-th of the line ends the line first; no other byte counts.
TEST(LineModel, CountsEveryByteAsTheRuleSays) {
  std::mt19937 random(132);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (const int width : {132, 80, 7, 0}) {
    SCOPED_TRACE("width " + std::to_string(width));
    RecordingSink sink;
    LineModel line{width, sink};
    std::string expected;
    int count = 0;
    for (int t = 0; t < 3000; ++t) {
      std::string text;
      // Now and then a text of thousands of bytes, as long as many lines.
      for (int n = t % 500 == 7 ? 5000 + t : length(random); n > 0; --n) text += static_cast<char>(byte(random));
      line.text(text);
      for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 32) {
          if (width > 0 && count >= width) {
            expected += "<CRLF>";
            count = 0;
          }
          ++count;
        }
        expected += c;
      }
      ASSERT_EQ(line.column(), count + 1) << "after text " << t;
    }
    EXPECT_EQ(sink.log, expected);
  }
}

// A text is free of controls when no byte is below 32 or 127, whatever its length and
// wherever the byte is: texts of every length to 40 with one byte changed at each place to
// every value.
TEST(LineModel, FreeOfControlsLooksAtEveryByte) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string text(n, 'a');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(32 + (i * 7) % 95 + (i % 5 == 0 ? 128 : 0));
    ASSERT_TRUE(free_of_controls(text)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string changed = text;
        changed[at] = static_cast<char>(b);
        const bool control = b < 32 || b == 127;
        ASSERT_EQ(free_of_controls(changed), !control) << "byte " << b << " at " << at << " of " << n;
      }
    }
  }
}

TEST_F(LineModelTest, EndLineSendsCrLf) {
  line.text("ABC");
  line.end_line();
  EXPECT_EQ(sink.log, "ABC<CRLF>");
  EXPECT_EQ(line.column(), 1);
  line.end_line();
  EXPECT_EQ(sink.log, "ABC<CRLF><CRLF>");
}

TEST_F(LineModelTest, FormFeedKeepsTheCounter) {
  line.text("ABC");
  line.form_feed();
  EXPECT_EQ(sink.log, "ABC<FF>");
  EXPECT_EQ(line.column(), 4);
}

TEST_F(LineModelTest, SetColumn) {
  line.set_column(40);
  EXPECT_EQ(line.column(), 40);
  line.tab(45);
  EXPECT_EQ(sink.log, "     ");
  EXPECT_EQ(line.column(), 45);
  line.set_column(1);
  line.tab(3);
  EXPECT_EQ(sink.log, "       ");
}

TEST_F(LineModelTest, EmptyTextSendsNothing) {
  line.text("");
  EXPECT_EQ(sink.byte_calls, 0);
  EXPECT_EQ(line.column(), 1);
}

}  // namespace
}  // namespace renewals::format
