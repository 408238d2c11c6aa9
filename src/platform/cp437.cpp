/*
 * Converts between code page 437 bytes and Unicode through one table indexed by byte. Going to
 * Unicode is a plain lookup; coming back is a search of the same table, so the two directions
 * cannot disagree. The UTF-8 encoder and decoder carry whole strings through these
 * single-character steps. Bytes 0 and 255 both show as a blank and so come back as 0x20, while the
 * other bytes survive the round trip.
 */
#include "platform/cp437.h"

#include <array>
#include <cstdint>
#include <optional>

namespace renewals::platform {

namespace {

// The glyphs of the PC screen font, byte by byte. Byte 0 and byte 255 are shown as blanks.
// clang-format off
constexpr std::array<char32_t, 256> glyphs = {
    // 0x00
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    // 0x10
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};
// clang-format on

// The byte whose glyph is c among the bytes above ASCII and the pictures of bytes 1 to 31
// and 127; none when the code page lacks it.
std::optional<unsigned char> byte_of_glyph(char32_t c) {
  for (int b = 1; b < 256; ++b) {
    // These bytes are their own characters, and cp437_byte answers characters below 0x80 before it
    // searches.
    if (b >= 0x20 && b < 0x7F) continue;
    if (glyphs[static_cast<std::size_t>(b)] == c) return static_cast<unsigned char>(b);
  }
  return std::nullopt;
}

}  // namespace

// The ranges choose one to four bytes: U+00E9 becomes C3 A9, and U+2588 becomes E2 96 88.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t decode_utf8(std::string_view text, char32_t& c) {
  // char may be signed, and a negative value would fail the range tests on the lead byte below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // The smallest character that needs this many bytes; a smaller result means an overlong form.
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // E0 80 AF gives 0x2F, below the minimum 0x800; ED A0 80 gives the surrogate D800; F4 90 80 80
  // gives 0x110000. All three return 0, with c already overwritten, so c counts only when the
  // length is not 0.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

char32_t cp437_glyph(unsigned char byte) { return glyphs[byte]; }

// Control codes pass unchanged, so U+0007 and the bullet U+2022 both give byte 7. The no-break
// space U+00A0 gives "?", since the table holds an ordinary blank for byte 255.
char cp437_byte(char32_t character) {
  if (character < 0x80) return static_cast<char>(character);
  const auto byte = byte_of_glyph(character);
  return byte ? static_cast<char>(*byte) : '?';
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  // A lower bound only: glyphs outside ASCII take two or three bytes, and the string grows as
  // needed.
  out.reserve(cp437.size());
  for (const char ch : cp437) append_utf8(out, cp437_glyph(static_cast<unsigned char>(ch)));
  return out;
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  // Enough for the whole result, since each turn of the loop takes at least one byte and adds
  // exactly one.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const auto lead = static_cast<unsigned char>(utf8.front());
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      utf8.remove_prefix(1);
      continue;
    }
    char32_t c = 0;
    const std::size_t length = decode_utf8(utf8, c);
    // Only one byte is dropped, so decoding resumes at the very next one: C3 41 yields C3 and then
    // "A". A lone 0x82, already the code page byte of é, also comes through as it is.
    if (length == 0) {
      out += static_cast<char>(lead);
      utf8.remove_prefix(1);
      continue;
    }
    out += cp437_byte(c);
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace renewals::platform
