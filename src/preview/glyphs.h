// The printed bytes (code page 437) in the encoding of the PDF base-14 fonts (WinAnsi).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace renewals::preview {

/// The substitute drawn for a character that WinAnsi lacks (box drawing, Greek, symbols).
inline constexpr char missing_glyph = '?';

/// The WinAnsi byte of the glyph of each code page 437 byte, or missing_glyph.
const std::array<char, 256>& winansi_table();

/// The WinAnsi byte of the glyph of a code page 437 byte, or missing_glyph.
inline char winansi_byte(unsigned char cp437) { return winansi_table()[cp437]; }

std::string to_winansi(std::string_view cp437);

}  // namespace renewals::preview
