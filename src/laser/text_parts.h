// Pieces of the date texts that the laser pages print in separate places.
#pragma once

#include <string>
#include <string_view>

namespace renewals::laser {

/// Characters first to first + count - 1 of text (counted from 1); what lies beyond the end
/// of a short text is left out.
inline std::string characters(std::string_view text, std::size_t first, std::size_t count) {
  if (first == 0 || first > text.size()) return {};
  return std::string(text.substr(first - 1, count));
}

/// The last two characters of text (the whole text when it is shorter).
inline std::string last_two(std::string_view text) {
  return std::string(text.size() <= 2 ? text : text.substr(text.size() - 2));
}

}  // namespace renewals::laser
