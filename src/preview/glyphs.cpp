/*
 * Translates code page 437 text to WinAnsi byte by byte through a 256-entry table that is computed
 * on first use and shared from then on. Each byte goes first to its Unicode character and from
 * there to the WinAnsi byte, so a character without one comes out as the substitute and the text
 * keeps its length.
 */
#include "preview/glyphs.h"

#include <array>
#include <utility>

#include "platform/cp437.h"

namespace renewals::preview {

namespace {

// The characters that WinAnsi places at 128 to 159, where Latin-1 has control codes.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> winansi_extras = {{
    {U'\u20AC', 0x80}, {U'\u201A', 0x82}, {U'\u0192', 0x83}, {U'\u201E', 0x84}, {U'\u2026', 0x85}, {U'\u2020', 0x86},
    {U'\u2021', 0x87}, {U'\u02C6', 0x88}, {U'\u2030', 0x89}, {U'\u0160', 0x8A}, {U'\u2039', 0x8B}, {U'\u0152', 0x8C},
    {U'\u017D', 0x8E}, {U'\u2018', 0x91}, {U'\u2019', 0x92}, {U'\u201C', 0x93}, {U'\u201D', 0x94}, {U'\u2022', 0x95},
    {U'\u2013', 0x96}, {U'\u2014', 0x97}, {U'\u02DC', 0x98}, {U'\u2122', 0x99}, {U'\u0161', 0x9A}, {U'\u203A', 0x9B},
    {U'\u0153', 0x9C}, {U'\u017E', 0x9E}, {U'\u0178', 0x9F},
}};

// Code points 0x20 to 0x7E and 0xA0 to 0xFF have the same number in WinAnsi; others are searched
// for in the extras. For example, 0x9F is U+0192, found there as 0x83.
char winansi_of(unsigned char cp437) {
  const char32_t glyph = platform::cp437_glyph(cp437);
  if ((glyph >= 0x20 && glyph < 0x7F) || (glyph >= 0xA0 && glyph <= 0xFF)) return static_cast<char>(glyph);
  for (const auto& [character, byte] : winansi_extras) {
    if (character == glyph) return static_cast<char>(byte);
  }
  return missing_glyph;
}

}  // namespace

const std::array<char, 256>& winansi_table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (std::size_t b = 0; b < t.size(); ++b) t[b] = winansi_of(static_cast<unsigned char>(b));
    return t;
  }();
  return table;
}

std::string to_winansi(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) out += winansi_byte(static_cast<unsigned char>(c));
  return out;
}

}  // namespace renewals::preview
