// The printer's page: every byte as the line model of 132 columns makes it.
#include "printer/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ask/recovery.h"
#include "ask/screen.h"
#include "format/line_model.h"
#include "format/picture.h"
#include "printer/printer_rig.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::printer {
namespace {

struct PrinterTest : ::testing::Test, PrinterRig {};

// The line model's bytes as the printer sends them.
struct PageSink : format::LineSink {
  std::string page;  // every byte so far
  void bytes(std::string_view text) override { page += text; }
  void line_end() override { page += "\r\n"; }
  void form_feed() override { page += '\f'; }
};

// A text as the printer prints it: the bytes 1 to 31 and 127 as blanks.
std::string blanked(std::string text) {
  for (char& c : text) {
    if ((c >= 1 && c <= 31) || c == 127) c = ' ';
  }
  return text;
}

// Random texts (every byte value, short and long, some past the width), escapes, tabs, line
// ends (one or many at once) and form feeds, sent as pages of random length: what reaches the device, the column,
// the bytes printed and the form feeds counted are those of the line model itself, given the
// texts with their control bytes blanked.
TEST_F(PrinterTest, PrintsWhatTheLineModelMakes) {
  PageSink expected;
  format::LineModel line{line_width, expected};

  std::mt19937 random(84);
  std::uniform_int_distribution<int> step(0, 9);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<int> column(-2, 140);
  std::size_t form_feeds = 0;
  for (int i = 0; i < 20000; ++i) {
    const int kind = step(random);
    if (kind <= 4) {
      std::string text;
      for (int n = i % 1000 == 3 ? 400 : length(random); n > 0; --n) text += static_cast<char>(byte(random));
      out.text(text);
      line.text(blanked(text));
    } else if (kind == 5) {
      // A position command, known printable or looked at: the same bytes and columns.
      const std::string body = "*p" + std::to_string(i % 10000) + "Y";
      if (i % 2 == 0) {
        out.escape(body);
      } else {
        out.escape_printable(body);
      }
      line.text("\x1b" + body);
    } else if (kind == 6) {
      const int c = column(random);
      out.tab(c);
      line.tab(c);
    } else if (kind == 7 && i % 5 == 0) {
      // Several line ends at once: none, a few, more than one copy of them holds.
      const int count = i % 71;
      out.end_lines(count);
      for (int n = 0; n < count; ++n) line.end_line();
    } else if (kind == 7) {
      out.end_line();
      line.end_line();
    } else if (kind == 8 && i % 7 == 0) {
      out.form_feed();
      line.form_feed();
      ++form_feeds;
    } else if (kind == 9 && i % 3 == 0) {
      out.send(ask::Location::print_new_york);
    }
    ASSERT_EQ(out.column(), line.column()) << "after step " << i;
    ASSERT_EQ(out.bytes_printed(), expected.page.size()) << "after step " << i;
  }
  out.send(ask::Location::print_new_york);
  EXPECT_EQ(device.bytes(), expected.page);
  EXPECT_EQ(out.bytes_sent(), expected.page.size());
  EXPECT_EQ(out.form_feeds(), form_feeds);
}

// Data never drives the printer: in a text every byte that a printer takes as a control is a
// blank (and takes a column), every other byte is sent as it is; the program's own sequences
// (escapes, tabs, line ends, form feeds) are sent unchanged.
TEST_F(PrinterTest, ControlBytesOfATextPrintAsBlanks) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"a printer-language job switch and a reset",
       "SMITH\x1b%-12345X@PJL\x0c\x1b"
       "E",
       "SMITH %-12345X@PJL  E"},
      {"line and page ends", "A\r\nB\fC\x0b", "A  B C "},
      {"every control byte", std::string("\x01\x02\x1a\x1f\x7f", 5), "     "},
      {"no control byte", "ORDINARY TEXT 0-9 ~", "ORDINARY TEXT 0-9 ~"},
      {"code page 437 letters and the zero byte", std::string("\x00\x80\x81\xc9\xfe\xff", 6),
       std::string("\x00\x80\x81\xc9\xfe\xff", 6)},
      {"a long text past the line", std::string(40, 'x') + "\x1b" + std::string(100, 'y'),
       std::string(40, 'x') + " " + std::string(91, 'y') + "\r\n" + std::string(9, 'y')},
      {"a long text with a control byte every sixteen",
       [] {
         std::string t;
         for (int i = 0; i < 120; ++i) t += i % 16 == 15 ? '\x1b' : 'z';
         return t;
       }(),
       [] {
         std::string t;
         for (int i = 0; i < 120; ++i) t += i % 16 == 15 ? ' ' : 'z';
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CapturedPrinter device;
    Printer printer{device, recovery};
    printer.text(c.text);
    printer.send(ask::Location::print_regular_letter);
    EXPECT_EQ(device.bytes(), c.printed);
    EXPECT_EQ(printer.form_feeds(), 0u);
  }
  out.escape("E");
  out.text("X");
  out.tab(5);
  out.end_line();
  out.form_feed();
  out.escape("&l2X");
  out.send(ask::Location::print_regular_letter);
  EXPECT_EQ(device.bytes(),
            "\x1b"
            "EX  \r\n\f\x1b&l2X");
  EXPECT_EQ(out.form_feeds(), 1u);
}

// A page printed and thrown away leaves nothing; the next page starts from an empty buffer.
// A figure goes into the page as the same text would, its columns counted, wrapping past
// the width as any text does.
TEST_F(PrinterTest, AFigurePrintsAsItsText) {
  out.tab(125);
  out.text(format::figure_in_full(1234.5, format::pic_4_2c));  // columns 125 to 132
  EXPECT_EQ(out.column(), 133);
  out.text(format::figure_in_full(-7, format::pic_3_2));  // past the width: a new line first
  EXPECT_EQ(out.column(), 7);
  out.send(ask::Location::print_new_york);
  EXPECT_EQ(device.bytes(), std::string(124, ' ') + "1,234.50\r\n" + " -7.00");
}

TEST_F(PrinterTest, DiscardedPageIsNotSent) {
  out.text(std::string(100000, 'A'));  // a page larger than the first buffer
  out.end_line();
  out.discard();
  EXPECT_EQ(out.bytes_printed(), 0u);
  out.text("NEXT");
  out.form_feed();
  out.send(ask::Location::print_new_york);
  EXPECT_EQ(device.bytes(), "NEXT\f");
  EXPECT_EQ(out.form_feeds(), 1u);
}

// Laid-out output printed again gives the bytes and the column that the same calls give when
// they are made again from the same column: random runs of text (some past the width), tabs
// and line ends, starting mid-line, each printed three times.
TEST_F(PrinterTest, LaidOutOutputPrintedAgainIsWhatTheCallsPrint) {
  Printer& copied = out;
  testing::CapturedPrinter made_device;
  Printer made{made_device, recovery};

  std::mt19937 random(132);
  std::uniform_int_distribution<int> step(0, 3);
  std::uniform_int_distribution<int> length(0, 150);
  std::uniform_int_distribution<int> column(1, 140);
  for (int round = 0; round < 300; ++round) {
    const int start = column(random);
    copied.tab(start);
    made.tab(start);
    std::vector<std::function<void(Printer&)>> calls;
    for (int n = step(random) * 4; n > 0; --n) {
      switch (step(random)) {
        case 0:
          calls.push_back(
              [text = std::string(static_cast<std::size_t>(length(random)), 'x')](Printer& out) { out.text(text); });
          break;
        case 1: calls.push_back([c = column(random)](Printer& out) { out.tab(c); }); break;
        case 2: calls.push_back([](Printer& out) { out.end_line(); }); break;
        default: calls.push_back([](Printer& out) { out.escape("*p470Y"); }); break;
      }
    }
    const Printer::Mark mark = copied.mark();
    for (const auto& call : calls) call(copied);
    const Printer::LaidOut laid_out = copied.since(mark);
    for (const auto& call : calls) call(made);
    for (int again = 0; again < 2; ++again) {
      copied.tab(start);
      made.tab(start);
      copied.print(laid_out);
      for (const auto& call : calls) call(made);
      ASSERT_EQ(copied.column(), made.column()) << "round " << round;
    }
    if (round % 5 == 4) {
      copied.send(ask::Location::print_lease_form);
      made.send(ask::Location::print_lease_form);
    }
  }
  copied.send(ask::Location::print_lease_form);
  made.send(ask::Location::print_lease_form);
  EXPECT_EQ(device.bytes(), made_device.bytes());
}

// Laid-out output is printed only from the column it was laid out from, and is never taken
// across a send (the bytes before the send are gone from the page).
TEST_F(PrinterTest, LaidOutOutputRefusesAnotherColumnAndASend) {
  out.tab(5);
  const Printer::Mark mark = out.mark();
  out.text("ABC");
  const Printer::LaidOut laid_out = out.since(mark);
  EXPECT_EQ(laid_out.bytes, "ABC");
  EXPECT_EQ(laid_out.from_column, 5);
  EXPECT_EQ(laid_out.to_column, 8);
  EXPECT_THROW(out.print(laid_out), std::logic_error);  // the line is at column 8
  out.send(ask::Location::print_lease_form);
  EXPECT_THROW(static_cast<void>(out.since(mark)), std::logic_error);
  EXPECT_EQ(device.bytes(), "    ABC");
}

}  // namespace
}  // namespace renewals::printer
