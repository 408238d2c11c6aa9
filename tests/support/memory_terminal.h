// The terminal of the tests: answers from a queue, the screen in memory, and a transcript
// byte for byte like the output of the scripted terminal.
#pragma once

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/scripted_terminal.h"
#include "platform/terminal.h"

namespace renewals::testing {

/// Where the cursor stood, and what its row showed, when a line was read.
struct LineRead {
  platform::Position cursor;
  std::string row_text;  ///< the 80 bytes of the cursor's row before the answer was shown
  bool in_place = false;
  std::string bottom_row;  ///< the 80 bytes of row 25 when the line was read
};

class MemoryTerminal final : public platform::Terminal {
 public:
  MemoryTerminal();

  /// Queues answers (code page 437, no line end) for the next reads, in order. A read with
  /// no answer queued gives end of input. The answers pass as typed text through the
  /// scripted terminal, so bytes 0 and 255 arrive as blanks.
  void push_answers(std::initializer_list<std::string_view> answers);
  void push_answer(std::string_view answer);

  void clear() override { inner_.clear(); }
  void set_colours(platform::Colours colours) override { inner_.set_colours(colours); }
  platform::Colours colours() const override { return inner_.colours(); }
  void move_to(platform::Position position) override { inner_.move_to(position); }
  platform::Position cursor() const override { return inner_.cursor(); }
  void put(std::string_view cp437) override { inner_.put(cp437); }
  void new_line() override { inner_.new_line(); }
  void beep() override { ++beeps_; }
  /// Whether the terminal counts as a real screen that shows progress lines (off by default,
  /// like the scripted terminal).
  bool interactive() const override { return interactive_; }
  void set_interactive(bool on) { interactive_ = on; }
  std::optional<std::string> read_line(bool in_place) override;

  /// Everything shown, as the scripted terminal writes it: UTF-8 text, "\n" per new_line,
  /// each answer followed by "\n".
  std::string transcript() const { return output_.str(); }
  int beeps() const { return beeps_; }
  /// Every read_line so far, answered or not, in order.
  const std::vector<LineRead>& reads() const { return reads_; }
  /// How many queued answers no read has taken yet.
  int answers_left() const { return queued_; }

  const platform::ScreenBuffer& screen() const { return inner_.screen(); }
  /// The 80 bytes of a row (1 to 25).
  std::string row_text(int row) const { return screen().row_text(row); }
  /// A row without its trailing blanks.
  std::string row_trimmed(int row) const;
  platform::Colours colours_at(int row, int col) const { return screen().colours_at(row, col); }

 private:
  std::stringstream input_;
  std::ostringstream output_;
  platform::ScriptedTerminal inner_;
  std::vector<LineRead> reads_;
  int queued_ = 0;
  int beeps_ = 0;
  bool interactive_ = false;
};

}  // namespace renewals::testing
