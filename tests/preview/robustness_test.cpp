// Any bytes at all: the interpreters never crash, never loop, and stay within the paper.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "preview/interpret.h"
#include "preview/pcl_interpreter.h"

namespace renewals::preview {
namespace {

// Bytes drawn mostly from the characters escape sequences are made of, so that many
// sequences are nearly right.
std::string random_stream(std::mt19937& random, std::size_t length) {
  constexpr std::string_view alphabet = "\x1b\x1b\x1b&(*)%lasdpEXYLMPFDU0123456789.+-@WTHVBSbvx\r\n\f\t A\x80\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> any(0, 255);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out += (i % 7 == 3) ? static_cast<char>(any(random)) : alphabet[pick(random)];
  }
  return out;
}

void expect_on_paper(const Interpretation& out) {
  EXPECT_LE(out.sheet_count(), max_sheets);
  for (const Page& page : out.pages) {
    EXPECT_GE(page.copies, 1);
    for (const TextRun& run : page.runs) {
      EXPECT_GE(run.x, 0);
      EXPECT_LE(run.x + static_cast<double>(run.text.size()) * run.advance, page.width + 1e-6);
      EXPECT_GE(run.baseline, 0);
      EXPECT_LE(run.baseline, page.height + 1e-6);
    }
    for (const Underline& u : page.underlines) {
      EXPECT_LT(u.x0, u.x1);
      EXPECT_LE(u.x1, page.width + 1e-6);
    }
  }
}

TEST(Robustness, RandomStreamsOnBothPrinters) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> length(0, 400);
  for (int i = 0; i < 3000; ++i) {
    const std::string stream = random_stream(random, length(random));
    expect_on_paper(interpret(stream, PrinterKind::laser));
    expect_on_paper(interpret(stream, PrinterKind::regular, 1 + i % 90));
  }
}

TEST(Robustness, HugeValuesAndCounts) {
  const std::string cases[] = {
      "\x1b&l99999999999999999999X\x1b*p-99999999999X\x1b*p99999999999YA",
      "\x1b&l0D\x1b&l66P\x1b&l66F\x1b&l5E\nA",  // no line spacing: commands ignored
      "\x1b(s0.0001H" + std::string(100, 'A'),  // a pitch of nearly nothing
      "\x1b(s576HA\x1b(s0.00h999999vA",
      "\x1b&a32767L\x1b&a32767MA\x1b&a-5L\x1b&a0M",
      "\x1b(s99999999W",                        // a font header longer than the data
      "\x1b&l999X" + std::string(20000, '\f'),  // past the sheet limit
      "\x1b&l66EA\x1b&l1D\x1b&l11EA\fB",        // a top margin at the page's bottom
  };
  for (const std::string& stream : cases) {
    expect_on_paper(interpret_pcl(stream));
  }
  expect_on_paper(interpret(std::string(30000, '\f'), PrinterKind::regular));
}

}  // namespace
}  // namespace renewals::preview
