/*
 * Checks the mapping of code page 437 bytes to WinAnsi, byte by byte and for a whole string, with
 * a question mark for characters that WinAnsi does not have.
 */
#include "preview/glyphs.h"

#include <gtest/gtest.h>

namespace renewals::preview {
namespace {

TEST(Glyphs, CodePage437InWinAnsi) {
  struct Case {
    unsigned char cp437;
    char winansi;
  };
  const Case cases[] = {
      {'A', 'A'},     {' ', ' '}, {'~', '~'}, {0x82, '\xE9'},  // é
      {0x9A, '\xDC'},                                          // Ü
      {0xA4, '\xF1'},                                          // ñ
      {0xE1, '\xDF'},                                          // ß
      {0x9C, '\xA3'},                                          // £
      {0xF8, '\xB0'},                                          // °
      {0x9F, '\x83'},                                          // ƒ, at 131 in WinAnsi
      {0xFF, ' '},                                             // the code page's blank
      {0xC4, '?'},                                             // ─ box drawing
      {0xE3, '?'},                                             // π
      {0x7F, '?'},                                             // ⌂
  };
  for (const Case& c : cases) {
    // The cast makes a failure message show the byte as a number instead of a character that may
    // be unprintable.
    EXPECT_EQ(winansi_byte(c.cp437), c.winansi) << "byte " << int{c.cp437};
  }
  // Plain letters stay as they are, while É moves from 0x90 to 0xC9.
  EXPECT_EQ(to_winansi("CAF\x90"), "CAF\xC9");
}

}  // namespace
}  // namespace renewals::preview
