/*
 * Pins down the parser alone, on short byte strings: how a sequence with several parameters splits
 * into single commands, how many bytes a whole or a broken sequence takes, and how binary data
 * counts towards its length. read_escape is given the stream and the offset of an ESC, here 0, and
 * returns the commands, the length, a readable copy and, on failure, a problem text. Commands are
 * compared as text, so that a failed check prints something readable.
 */
#include "preview/pcl_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace renewals::preview {
namespace {

std::string commands_of(const EscapeSequence& seq) {
  std::string out;
  for (const PclCommand& c : seq.commands) out += (out.empty() ? "" : " | ") + c.text();
  return out;
}

TEST(PclParser, SplitsEverySequenceTheProgramSendsIntoItsCommands) {
  struct Case {
    std::string bytes;  // after the ESC
    std::string commands;
  };
  // A lower-case letter ends one parameter and lets the next follow, an upper-case one ends the
  // sequence. Each command repeats the shared prefix with its letter in upper case, while the
  // value stays as sent: 03b becomes ESC (s03B.
  const Case cases[] = {
      {"E", "ESC E"},
      {"&l1X", "ESC &l1X"},
      {"&l66P", "ESC &l66P"},
      {"&a10L", "ESC &a10L"},
      {"(10U", "ESC (10U"},
      {"(11U", "ESC (11U"},
      {"(s0p10h12v0s3b3T", "ESC (s0P | ESC (s10H | ESC (s12V | ESC (s0S | ESC (s3B | ESC (s3T"},
      {"(s0p10.00h9.00v03b3T", "ESC (s0P | ESC (s10.00H | ESC (s9.00V | ESC (s03B | ESC (s3T"},
      {"(s0p13.50h10.5v0s3b3T", "ESC (s0P | ESC (s13.50H | ESC (s10.5V | ESC (s0S | ESC (s3B | ESC (s3T"},
      {"(s0p9.00h12.00v0s3b4T", "ESC (s0P | ESC (s9.00H | ESC (s12.00V | ESC (s0S | ESC (s3B | ESC (s4T"},
      {"&d0D", "ESC &d0D"},
      {"&d@", "ESC &d@"},
      {"*p0470Y", "ESC *p0470Y"},
      {"*p+30x-5Y", "ESC *p+30X | ESC *p-5Y"},
  };
  for (const Case& c : cases) {
    // The text after the sequence must stay untouched: for &l1X the length is 5, four bytes and
    // the ESC.
    const std::string stream = "\x1b" + c.bytes + "rest";
    const EscapeSequence seq = read_escape(stream, 0);
    EXPECT_TRUE(seq.complete) << c.bytes << ": " << seq.problem;
    EXPECT_EQ(seq.length, c.bytes.size() + 1) << c.bytes;
    EXPECT_EQ(commands_of(seq), c.commands);
  }
}

TEST(PclParser, ValueFieldAsNumber) {
  struct Case {
    std::string value;
    double number;
    bool relative;
  };
  // A sign makes the value relative, an empty field counts as 0, and a value too large is held at
  // 32767.
  const Case cases[] = {
      {"", 0, false},    {"0470", 470, false}, {"10.00", 10, false}, {"13.50", 13.5, false},
      {"+30", 30, true}, {"-5", -5, true},     {".5", 0.5, false},   {"99999999", 32767, false},
  };
  for (const Case& c : cases) {
    const PclCommand command{'*', 'p', 'X', c.value};
    EXPECT_DOUBLE_EQ(command.number(), c.number) << c.value;
    EXPECT_EQ(command.relative(), c.relative) << c.value;
  }
}

TEST(PclParser, MalformedSequencesTakeOnlyTheBytesBeforeTheBreak) {
  struct Case {
    std::string stream;
    std::size_t length;  // bytes taken, the ESC included
  };
  // In the last row the second ESC breaks the first sequence after ESC ( s 0 p 1 0 h, 8 bytes, and
  // stays to start its own. Its finished parameters 0p and 10h are dropped too: a broken sequence
  // yields no commands at all.
  const Case cases[] = {
      {"\x1b", 1},           // ESC at the end
      {"\x1b\r\n", 1},       // ESC followed by a control byte: CR and LF stay data
      {"\x1b&l66", 5},       // cut short by the end of the data
      {"\x1b*p04\r70Y", 5},  // broken by CR, which stays data
      {"\x1b(s0p10h\x1b(10U", 8},
  };
  for (const Case& c : cases) {
    const EscapeSequence seq = read_escape(c.stream, 0);
    EXPECT_FALSE(seq.complete) << seq.sent;
    EXPECT_TRUE(seq.commands.empty()) << seq.sent;
    EXPECT_FALSE(seq.problem.empty());
    EXPECT_EQ(seq.length, c.length) << seq.sent;
  }
}

TEST(PclParser, CommandsThatCarryDataTakeTheirDataBytes) {
  // A raster row of 3 bytes, one of which is an ESC, and transparent print data of 2 bytes.
  const std::string raster = std::string("\x1b*b3W") +
                             "\x1b"
                             "AB" +
                             "X";
  // Five bytes up to the W and three of data; the ESC among the data starts no sequence, and X is
  // left over.
  EXPECT_EQ(read_escape(raster, 0).length, 8u);
  const std::string transparent = "\x1b&p2X\x0c\x0cZ";
  EXPECT_EQ(read_escape(transparent, 0).length, 7u);
  // A count past the end takes what there is.
  const std::string short_font = "\x1b(s500W\x01\x02";
  EXPECT_EQ(read_escape(short_font, 0).length, short_font.size());
}

TEST(PclParser, SentShowsTheSequenceReadably) {
  const std::string stream = "\x1b(s0p10h12v0s3b3T";
  EXPECT_EQ(read_escape(stream, 0).sent, "ESC (s0p10h12v0s3b3T");
  EXPECT_EQ(read_escape("\x1b*p04\r", 0).sent, "ESC *p04");
  EXPECT_EQ(read_escape("\x1b", 0).sent, "ESC");
}

}  // namespace
}  // namespace renewals::preview
