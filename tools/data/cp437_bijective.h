// Code page 437 <-> UTF-8 for the data tool: a bijection of the 256 bytes onto 256 distinct
// characters, so that any text field survives dump and load byte for byte.
//
// Bytes 0x20-0x7E are ASCII; 0x01-0x1F and 0x7F the glyphs of the PC screen (☺ ☻ ♥ ... ⌂);
// 0x80-0xFF the standard code page 437 characters (Ç ü é ... ■), 0xFF the no-break space
// U+00A0; and 0x00 the symbol U+2400 "␀". (The screen's platform/cp437 shows 0x00 and
// 0xFF both as blanks, which is right for the screen but not reversible.)
#pragma once

#include <string>
#include <string_view>

namespace renewals::datatool {

char32_t cp437_char(unsigned char byte);

/// The bytes as UTF-8 text, one character per byte.
std::string cp437_to_utf8_exact(std::string_view bytes);

/// The reverse of cp437_to_utf8_exact. Also accepts the C0 control characters U+0000 to
/// U+001F and U+007F for the bytes of the same value. Throws InvalidInput for
/// invalid UTF-8 or a character that code page 437 does not have.
std::string utf8_to_cp437_exact(std::string_view utf8);

}  // namespace renewals::datatool
