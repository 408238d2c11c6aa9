// Values quoted in messages to the operator's terminal, made harmless.
#pragma once

#include <string>
#include <string_view>

namespace renewals::platform {

/// The text with every character that a terminal takes as a control written out instead:
/// C0 controls, DEL and the C1 controls (U+0080 to U+009F) as \xHH of their bytes, a byte
/// that is not part of valid UTF-8 likewise; everything else (printable ASCII, valid UTF-8
/// text, backslashes) unchanged. "a\x1b]0;t\x07" comes out as "a\\x1b]0;t\\x07".
std::string escape_controls(std::string_view text);

}  // namespace renewals::platform
