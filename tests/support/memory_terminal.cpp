/*
 * Feeds queued answers to a scripted terminal one read at a time and records what each read saw.
 * read_line notes the cursor and rows, uses up queued Esc keys, runs the hooks, and only then
 * loads one answer into the stream the inner terminal reads. Hooks can therefore still queue or
 * drop answers for the read under way.
 */
#include "support/memory_terminal.h"

#include <cassert>

#include "platform/cp437.h"

namespace renewals::testing {

namespace {

constexpr std::string_view error_line_question = " TYPE (R)ETRY OR (E)ND";

// The queued key of push_escape: no answer is this text (an answer is one line).
const std::string escape_key = "\n<Esc>";

}  // namespace

bool is_error_line(const LineRead& read) {
  return read.in_place && read.cursor.row == platform::screen_rows &&
         read.bottom_row.find(error_line_question) != std::string::npos;
}

MemoryTerminal::MemoryTerminal() : inner_(input_, output_) {}

void MemoryTerminal::push_answers(std::initializer_list<std::string_view> answers) {
  for (const std::string_view answer : answers) push_answer(answer);
}

void MemoryTerminal::push_answer(std::string_view answer) {
  // A line break ends an answer in input_ and begins escape_key, so an answer holding one could be
  // cut in two or taken for Esc.
  assert(answer.find('\n') == std::string_view::npos && "an answer is one line");
  queued_.push_back(platform::cp437_to_utf8(answer));
}

void MemoryTerminal::push_escape() { queued_.push_back(escape_key); }

void MemoryTerminal::drop_answers() { queued_.clear(); }

void MemoryTerminal::before_read(std::function<void(const LineRead&)> hook) { before_read_ = std::move(hook); }

void MemoryTerminal::at_error_line(std::function<void()> action) {
  error_line_ = [action = std::move(action)](const std::string&) -> std::optional<std::string> {
    action();
    // No answer of its own: read_line then takes the next one from the queue.
    return std::nullopt;
  };
}

void MemoryTerminal::answer_error_line(std::function<std::string(const std::string& shown)> answer) {
  error_line_ = [answer = std::move(answer)](const std::string& shown) -> std::optional<std::string> {
    return answer(shown);
  };
}

std::optional<std::string> MemoryTerminal::read_line(bool in_place, const platform::LineLimits& limits) {
  const platform::Position at = cursor();
  const LineRead read{at, row_text(at.row), in_place, row_text(platform::screen_rows)};
  reads_.push_back(read);
  limits_.push_back(limits);
  while (!queued_.empty() && queued_.front() == escape_key) {
    queued_.pop_front();
    // Where Esc may not leave, the loop drops the key and looks at the next entry.
    if (limits.escape_leaves) throw platform::EscapeTyped();
  }
  if (before_read_) before_read_(read);
  if (is_error_line(read)) {
    std::string shown = read.bottom_row.substr(14);
    shown.erase(shown.find_last_not_of(' ') + 1);
    error_lines_.push_back(shown);
    if (error_line_) {
      // Goes to the front, so the answers already queued wait for later reads.
      if (const auto answer = error_line_(shown)) queued_.push_front(platform::cp437_to_utf8(*answer));
    }
  }
  // The scripted terminal reads the next answer, or meets the end of its input.
  input_.clear();
  // An empty queue gives an empty stream, which is end of input; an empty answer gives "\n", a
  // blank line.
  input_.str(queued_.empty() ? std::string() : queued_.front() + '\n');
  if (!queued_.empty()) queued_.pop_front();
  return inner_.read_line(in_place, limits);
}

platform::ListKey MemoryTerminal::read_list_key() {
  std::vector<std::string> rows;
  for (int row = 1; row <= platform::screen_rows; ++row) rows.push_back(row_trimmed(row));
  key_screens_.push_back(std::move(rows));
  if (keys_.empty()) return platform::ListKey::end_of_input;
  const platform::ListKey key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string MemoryTerminal::row_trimmed(int row) const {
  std::string text = row_text(row);
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace renewals::testing
