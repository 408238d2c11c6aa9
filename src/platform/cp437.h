// Code page 437, the character set of the data files, to and from Unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace renewals::platform {

/// The glyph of a code page 437 byte. Bytes 1 to 31 and 127 are the pictures of the PC
/// screen (☺, ♪, ⌂ ...), byte 0 and 255 a blank, so no byte of the data reaches a terminal
/// as a control character.
char32_t cp437_glyph(unsigned char byte);

/// The code page 437 byte of one character: ASCII as it is, otherwise the byte whose glyph
/// it is (the first such byte), or "?" when the code page lacks it.
char cp437_byte(char32_t character);

/// Code page 437 bytes as UTF-8 text of their glyphs.
std::string cp437_to_utf8(std::string_view cp437);

/// UTF-8 text as code page 437 bytes: each character that has a glyph in the code page
/// becomes its byte (the first such byte, where two share a glyph); ASCII stays as it is.
/// A character that the code page lacks becomes "?", and a byte that is not part of valid
/// UTF-8 is kept unchanged.
std::string utf8_to_cp437(std::string_view utf8);

/// Appends the UTF-8 form of the character c.
void append_utf8(std::string& out, char32_t c);

/// Decodes one well-formed UTF-8 character at the start of text into c (ASCII included; no
/// overlong forms, no surrogates, nothing above U+10FFFF). Returns its length, or 0 when the
/// bytes are not one or text is empty.
std::size_t decode_utf8(std::string_view text, char32_t& c);

}  // namespace renewals::platform
