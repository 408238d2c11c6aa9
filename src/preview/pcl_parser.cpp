/*
 * Turns the bytes after an ESC into commands and works out how many bytes the sequence occupies.
 * read_escape classifies each byte by the ranges below, builds a PclCommand for each parameter,
 * and asks carries_data whether the command's number counts binary bytes to be skipped. Malformed
 * input is reported in the result, with no commands, rather than thrown.
 */
#include "preview/pcl_parser.h"

#include <algorithm>

namespace renewals::preview {

namespace {

constexpr double max_value = 32767.0;

bool is_parameterized(unsigned char c) { return c >= 33 && c <= 47; }
bool is_group_or_parameter(unsigned char c) { return c >= 96 && c <= 126; }
bool is_termination(unsigned char c) { return c >= 64 && c <= 94; }
bool is_two_character(unsigned char c) { return c >= 48 && c <= 126; }
bool is_value(unsigned char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The two ranges lie 32 apart, so 96 to 126 maps exactly onto the termination range 64 to 94: 'x'
// becomes 'X'.
char upper(unsigned char c) { return is_group_or_parameter(c) ? static_cast<char>(c - 32) : static_cast<char>(c); }

/// Commands followed by as many bytes of binary data as their value says.
bool carries_data(const PclCommand& c) {
  const std::string_view images = "cbvmlio";
  switch (c.parameterized) {
    case '(':
    case ')': return (c.group == 's' || c.group == 'f') && c.parameter == 'W';
    case '*': return images.find(c.group) != std::string_view::npos && c.parameter == 'W';
    case '&':
      return (c.group == 'p' && c.parameter == 'X') || ((c.group == 'n' || c.group == 'b') && c.parameter == 'W');
    default: return false;
  }
}

std::string shown(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 27) {
      out += "ESC ";
    } else if (c < 32 || c >= 127) {
      out += "<" + std::to_string(c) + ">";
    } else {
      out += ch;
    }
  }
  if (!bytes.empty() && bytes.back() == esc) out.pop_back();  // "ESC", not "ESC " at the end
  return out;
}

}  // namespace

// Digits before the point accumulate in whole; after it, scale grows tenfold per digit, so "12.5"
// gives 12 + 5/10. A second point ends the number. The sign is applied after the limit, so
// "-40000" gives -32767.
double PclCommand::number() const {
  double whole = 0;
  double scale = 0;
  bool negative = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (i == 0 && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (c == '.') {
      if (scale != 0) break;
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        whole = std::min(whole * 10 + (c - '0'), max_value + 1);
      } else if (scale < 1e12) {
        scale *= 10;
        whole += (c - '0') / scale;
      }
    }
  }
  whole = std::min(whole, max_value);
  return negative ? -whole : whole;
}

bool PclCommand::relative() const { return !value.empty() && (value[0] == '+' || value[0] == '-'); }

std::string PclCommand::text() const {
  std::string out = "ESC ";
  if (parameterized != 0) out += parameterized;
  if (group != 0) out += group;
  out += value;
  out += parameter;
  return out;
}

EscapeSequence read_escape(std::string_view bytes, std::size_t start) {
  EscapeSequence seq;
  std::size_t at = start + 1;
  // Captures at by reference: the length covers what has been consumed so far, so at must still
  // stand on the offending byte when this is called.
  const auto finish = [&](bool complete, std::string problem) {
    seq.complete = complete;
    seq.problem = std::move(problem);
    seq.length = at - start;
    seq.sent = shown(bytes.substr(start, seq.length));
    // Commands already parsed from a combined sequence are dropped too, so a broken sequence has
    // no partial effect.
    if (!complete) seq.commands.clear();
    return seq;
  };
  if (at >= bytes.size()) return finish(false, "ESC at the end of the data");

  const auto first = static_cast<unsigned char>(bytes[at]);
  if (is_two_character(first)) {
    ++at;
    seq.commands.push_back(PclCommand{0, 0, static_cast<char>(first), {}});
    return finish(true, {});
  }
  if (!is_parameterized(first)) return finish(false, "ESC followed by byte " + std::to_string(first));
  ++at;

  char group = 0;
  if (at < bytes.size() && is_group_or_parameter(static_cast<unsigned char>(bytes[at]))) group = bytes[at++];

  std::size_t data = 0;
  // Each pass reads one value and its parameter character. A character from 96 to 126 continues
  // the sequence under the same group; one from 64 to 94 ends it.
  while (true) {
    std::string value;
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) value += bytes[at++];
    while (at < bytes.size() && is_value(static_cast<unsigned char>(bytes[at]))) value += bytes[at++];
    if (at >= bytes.size()) return finish(false, "escape sequence cut short by the end of the data");

    const auto c = static_cast<unsigned char>(bytes[at]);
    if (!is_group_or_parameter(c) && !is_termination(c)) {
      return finish(false, "escape sequence broken by byte " + std::to_string(c));
    }
    ++at;
    PclCommand command{static_cast<char>(first), group, upper(c), std::move(value)};
    // Counts add up across combined commands, and a negative one adds nothing. This must precede
    // the move of command below.
    if (carries_data(command)) data += static_cast<std::size_t>(std::max(command.number(), 0.0));
    seq.commands.push_back(std::move(command));
    if (is_termination(c)) break;
  }
  seq.length = at - start;
  seq.sent = shown(bytes.substr(start, seq.length));
  // Added after sent is built, which keeps binary data out of it. The count is limited to the
  // bytes left: with 10 announced and 4 remaining, length grows by 4 and the sequence still counts
  // as complete.
  seq.length += std::min(data, bytes.size() - at);
  seq.complete = true;
  return seq;
}

}  // namespace renewals::preview
