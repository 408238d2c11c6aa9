#include "support/memory_terminal.h"

#include <cassert>

#include "platform/cp437.h"

namespace renewals::testing {

MemoryTerminal::MemoryTerminal() : inner_(input_, output_) {}

void MemoryTerminal::push_answers(std::initializer_list<std::string_view> answers) {
  for (const std::string_view answer : answers) push_answer(answer);
}

void MemoryTerminal::push_answer(std::string_view answer) {
  assert(answer.find('\n') == std::string_view::npos && "an answer is one line");
  input_.clear();  // a read at end of input set eof; the new answer follows
  input_ << platform::cp437_to_utf8(answer) << '\n';
  ++queued_;
}

std::optional<std::string> MemoryTerminal::read_line(bool in_place) {
  const platform::Position at = cursor();
  reads_.push_back(LineRead{at, row_text(at.row), in_place, row_text(platform::screen_rows)});
  auto answer = inner_.read_line(in_place);
  if (answer) --queued_;
  return answer;
}

std::string MemoryTerminal::row_trimmed(int row) const {
  std::string text = row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace renewals::testing
