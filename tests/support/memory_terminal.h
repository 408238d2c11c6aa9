// The terminal of the tests: answers from a queue, the screen in memory, and a transcript
// byte for byte like the output of the scripted terminal. A test may act, or answer itself,
// when the error line asks its question.
#pragma once

#include <deque>
#include <functional>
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

/// Whether the read is the error line's question: in place on row 25 while the row asks
/// " TYPE (R)ETRY OR (E)ND".
bool is_error_line(const LineRead& read);

class MemoryTerminal final : public platform::Terminal {
 public:
  MemoryTerminal();

  /// Queues answers (code page 437, no line end) for the next reads, in order. A read with
  /// no answer queued gives end of input. The answers pass as typed text through the
  /// scripted terminal, so bytes 0 and 255 arrive as blanks.
  void push_answers(std::initializer_list<std::string_view> answers);
  void push_answer(std::string_view answer);
  /// Queues a lone Esc for the next read: where the read lets Esc leave, it throws
  /// platform::EscapeTyped; elsewhere the key is ignored, as on the real terminal, and the
  /// read takes the next answer.
  void push_escape();
  /// Queues keys for the next list screens, in order; a list screen with no key queued gets
  /// end of input.
  void push_keys(std::initializer_list<platform::ListKey> keys) { keys_.insert(keys_.end(), keys); }
  platform::ListKey read_list_key() override;
  /// The 25 rows of the screen at every key read by a list screen, in order.
  const std::vector<std::vector<std::string>>& key_screens() const { return key_screens_; }

  /// Drops the answers no read has taken: the next read gives end of input.
  void drop_answers();

  /// Runs hook at every read, before anything else, with the read as reads() records it.
  void before_read(std::function<void(const LineRead&)> hook);
  /// Runs action at every read of the error line's question; the next queued answer is then
  /// taken as usual (another program of a test releases its file there).
  void at_error_line(std::function<void()> action);
  /// Answers the error line's question with answer(what row 25 shows from column 15, without
  /// its trailing blanks), typed there in place of the next queued answer.
  void answer_error_line(std::function<std::string(const std::string& shown)> answer);
  /// What row 25 showed from column 15, without its trailing blanks, at every read of the
  /// error line's question, in order.
  const std::vector<std::string>& error_lines() const { return error_lines_; }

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
  using platform::Terminal::read_line;
  std::optional<std::string> read_line(bool in_place, const platform::LineLimits& limits) override;
  platform::RowCells save_row(int row) const override { return inner_.save_row(row); }
  void restore_row(int row, const platform::RowCells& cells) override { inner_.restore_row(row, cells); }
  /// Kept in diagnostics().
  void diagnostic(std::string_view line) override { diagnostics_.emplace_back(line); }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }
  /// The limits of every read so far, in order.
  const std::vector<platform::LineLimits>& limits() const { return limits_; }

  /// Everything shown, as the scripted terminal writes it: UTF-8 text, "\n" per new_line,
  /// each answer followed by "\n".
  std::string transcript() const { return output_.str(); }
  int beeps() const { return beeps_; }
  /// Every read_line so far, answered or not, in order.
  const std::vector<LineRead>& reads() const { return reads_; }
  /// How many queued answers no read has taken yet.
  int answers_left() const { return static_cast<int>(queued_.size()); }

  const platform::ScreenBuffer& screen() const { return inner_.screen(); }
  /// The 80 bytes of a row (1 to 25).
  std::string row_text(int row) const { return screen().row_text(row); }
  /// A row without its trailing blanks.
  std::string row_trimmed(int row) const;
  platform::Colours colours_at(int row, int col) const { return screen().colours_at(row, col); }

 private:
  std::stringstream input_;  ///< the one answer of the read under way
  std::ostringstream output_;
  platform::ScriptedTerminal inner_;
  std::deque<std::string> queued_;  ///< the answers still to give, as UTF-8
  std::vector<LineRead> reads_;
  std::function<void(const LineRead&)> before_read_;
  std::function<std::optional<std::string>(const std::string&)> error_line_;
  std::vector<std::string> error_lines_;
  std::vector<std::string> diagnostics_;
  std::vector<platform::LineLimits> limits_;
  std::deque<platform::ListKey> keys_;
  std::vector<std::vector<std::string>> key_screens_;
  int beeps_ = 0;
  bool interactive_ = false;
};

}  // namespace renewals::testing
