/*
 * Cuts pieces out of texts; the trims return views into the caller's characters, the others own
 * copies.
 */
#include "format/text.h"

namespace renewals::format {

std::string characters(std::string_view text, std::size_t first, std::size_t count) {
  // With first 0, first - 1 would wrap round and substr would throw.
  if (first == 0 || first > text.size()) return {};
  return std::string(text.substr(first - 1, count));
}

std::string last_two(std::string_view text) {
  return std::string(text.size() <= 2 ? text : text.substr(text.size() - 2));
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  // Empty text or nothing but blanks: substr from npos would throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string_view trim_end(std::string_view text, std::string_view blanks) {
  const auto last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace renewals::format
