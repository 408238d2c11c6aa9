/*
 * Walks the text one UTF-8 character at a time, copying the harmless ones and spelling out the
 * bytes of the rest in hex.
 */
#include "platform/printable.h"

#include "platform/cp437.h"

namespace renewals::platform {

namespace {

void append_escaped(std::string& out, std::string_view bytes) {
  constexpr char digits[] = "0123456789abcdef";
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    out += "\\x";
    // The high half comes first: 0x1b gives "1", then "b".
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
}

}  // namespace

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = decode_utf8(text, c);
    const bool control = length == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Stepping over one undecodable byte keeps the loop advancing.
    if (length == 0) length = 1;
    if (control) {
      append_escaped(out, text.substr(0, length));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace renewals::platform
