// Pieces of texts: the parts of a date that a form prints in separate places, and texts
// without their surrounding blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace renewals::format {

/// Characters first to first + count - 1 of text (counted from 1); what lies beyond the end
/// of a short text is left out, so characters("12/31/2", 7, 2) gives "2".
std::string characters(std::string_view text, std::size_t first, std::size_t count);

/// The last two characters of text (the whole text when it is shorter): "12/31/27" gives "27".
std::string last_two(std::string_view text);

/// text without its leading and trailing characters that are among blanks.
std::string_view trim(std::string_view text, std::string_view blanks = " ");

/// text without its trailing characters that are among blanks ("01/31/27  " gives "01/31/27").
std::string_view trim_end(std::string_view text, std::string_view blanks = " ");

}  // namespace renewals::format
