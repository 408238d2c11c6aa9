/*
 * Checks the conversions between code page 437 bytes and UTF-8 in both directions. A table of
 * sample bytes pins exact glyphs, while loops over the byte range check what samples cannot: no
 * control characters, a lossless round trip and no shared glyphs. The last two loops leave out
 * 0x00 and 0xFF, because both show as a plain space and cannot be told from 0x20 once converted.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace renewals::platform {
namespace {

struct GlyphCase {
  unsigned char byte;
  const char* utf8;
};

// One row per region of the code page.
constexpr GlyphCase glyph_cases[] = {
    {0x00, " "},                                                   // blank, never NUL on a terminal
    {0x01, "\u263A"},                                              // ☺
    {0x02, "\u263B"},                                              // ☻
    {0x07, "\u2022"},                                              // •
    {0x0A, "\u25D9"},                                              // ◙, not a line feed
    {0x0C, "\u2640"},                                              // ♀, not a form feed
    {0x0D, "\u266A"},                                              // ♪, not a carriage return
    {0x1B, "\u2190"},                                              // ←, not ESC
    {0x1F, "\u25BC"},                                              // ▼
    {0x20, " "},      {0x41, "A"}, {0x7E, "~"}, {0x7F, "\u2302"},  // ⌂
    {0x80, "\u00C7"},                                              // Ç
    {0x82, "\u00E9"},                                              // é
    {0x9E, "\u20A7"},                                              // ₧
    {0xA9, "\u2310"},                                              // ⌐
    {0xB0, "\u2591"},                                              // ░
    {0xC4, "\u2500"},                                              // ─
    {0xC9, "\u2554"},                                              // ╔
    {0xDB, "\u2588"},                                              // █
    {0xE1, "\u00DF"},                                              // ß
    {0xE6, "\u00B5"},                                              // µ
    {0xF9, "\u2219"},                                              // ∙
    {0xFA, "\u00B7"},                                              // ·
    {0xFE, "\u25A0"},                                              // ■
    {0xFF, " "},                                                   // blank
};

TEST(Cp437, GlyphsOfEachRegion) {
  for (const auto& c : glyph_cases) {
    // int{} prints the byte as a number, not as a raw character.
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << "byte " << int{c.byte};
  }
}

TEST(Cp437, NoByteBecomesAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    const char32_t g = cp437_glyph(static_cast<unsigned char>(b));
    // The values refused are C0 (below 0x20), DEL and C1 (0x80 to 0x9F): byte 0x9B, say, must not
    // come out as U+009B, which can start a terminal control sequence.
    EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437, EveryByteButTheBlanksRoundTrips) {
  for (int b = 1; b < 255; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(byte)), byte) << "byte " << b;
  }
  // The length 2 is needed, since a literal that starts with NUL would otherwise give an empty
  // string. Each blank becomes U+0020 and comes back as 0x20, not as the byte it started from.
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(std::string("\0\xFF", 2))), "  ");
}

TEST(Cp437, GlyphsAreDistinct) {
  for (int a = 1; a < 255; ++a) {
    // Bytes 0 and 255 would fail here against 0x20, which lies inside the loop.
    for (int b = a + 1; b < 255; ++b) {
      EXPECT_NE(cp437_glyph(static_cast<unsigned char>(a)), cp437_glyph(static_cast<unsigned char>(b)))
          << a << " and " << b;
    }
  }
}

struct ToCp437Case {
  const char* name;
  std::string utf8;
  std::string cp437;
};

// Two inputs can give one byte: U+001B passes through as 0x1B, and U+2190 maps there too. A valid
// character without a byte becomes one "?" however long its encoding, so the four bytes of U+1F600
// give a single "?", while malformed bytes pass through unchanged.
TEST(Cp437, Utf8ToCp437) {
  const ToCp437Case cases[] = {
      {"ascii stays", "RENT 1,234.50", "RENT 1,234.50"},
      {"ascii controls stay", "a\tb\x1b\x7f", "a\tb\x1b\x7f"},
      {"accented letters", "caf\u00E9 \u00C7", "caf\x82 \x80"},
      {"pictures", "\u263A\u266A\u2302", "\x01\x0D\x7F"},
      {"box drawing", "\u2554\u2550\u2557", "\xC9\xCD\xBB"},
      {"missing from the code page", "\u20AC5 \U0001F600", "?5 ?"},
      {"lone continuation byte kept", "a\x80z", "a\x80z"},
      {"truncated sequence kept", "x\xC3", "x\xC3"},
      {"overlong form kept", "\xC0\xAF", "\xC0\xAF"},
      {"surrogate kept", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"byte FF kept", "\xFF", "\xFF"},
      {"no-break space lacks a glyph", "\u00A0", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.name;
}

}  // namespace
}  // namespace renewals::platform
