/*
 * Turns code page 437 bytes into UTF-8 and back into the same bytes. Both directions rest on
 * cp437_char: encoding calls it for each byte, while decoding looks characters up in a table built
 * from it once, on first use.
 */
#include "cp437_bijective.h"

#include <cstdio>
#include <unordered_map>

#include "invalid_input.h"
#include "platform/cp437.h"

namespace renewals::datatool {

namespace {

const std::unordered_map<char32_t, unsigned char>& reverse_table() {
  static const auto table = [] {
    std::unordered_map<char32_t, unsigned char> t;
    for (int b = 0; b < 256; ++b) t.emplace(cp437_char(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
    // emplace leaves an existing key alone, so these extra keys cannot displace the character of a
    // byte: U+0001 and U+263A both give 0x01.
    for (char32_t c = 0; c < 0x20; ++c) t.emplace(c, static_cast<unsigned char>(c));  // aliases
    t.emplace(char32_t{0x7F}, static_cast<unsigned char>(0x7F));
    return t;
  }();
  return table;
}

std::string code_point(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

char32_t cp437_char(unsigned char byte) {
  // The screen shows both as blanks; here each needs a character of its own.
  if (byte == 0x00) return 0x2400;
  if (byte == 0xFF) return 0x00A0;
  return platform::cp437_glyph(byte);
}

std::string cp437_to_utf8_exact(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) platform::append_utf8(out, cp437_char(static_cast<unsigned char>(ch)));
  return out;
}

std::string utf8_to_cp437_exact(std::string_view utf8) {
  std::string out;
  const auto& table = reverse_table();
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = platform::decode_utf8(utf8, c);
    // A length of 0 has to leave the loop here, since remove_prefix(0) would never shorten the
    // input.
    if (length == 0) throw InvalidInput("invalid UTF-8 in text");
    const auto it = table.find(c);
    if (it == table.end()) throw InvalidInput("character U+" + code_point(c) + " is not in code page 437");
    out += static_cast<char>(it->second);
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace renewals::datatool
