// The line model through which every printed and every shown character passes.
#pragma once

#include <string_view>

namespace renewals::format {

/// Where the bytes of a line model go.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void bytes(std::string_view text) = 0;  ///< text and control sequences, unchanged
  virtual void line_end() = 0;                    ///< carriage return and line feed
  virtual void form_feed() = 0;                   ///< character 12
};

/// How many bytes of text are printable characters (codes 32 and above), the ones that the
/// line model counts.
long long printable_count(std::string_view text);

/// Whether no byte of text is one that a printer takes as a control: every byte is 32 or
/// above and none is 127. Such a text's printable count is its length.
bool free_of_controls(std::string_view text);

/// A line of fixed width with a column counter. The counter counts the printable characters
/// (codes 32 and above) sent since the last line end, those inside control sequences
/// included; ESC, CR, LF, FF and every other code below 32 are not counted. So a position
/// command ESC "*p0470Y" counts 7 columns.
class LineModel {
 public:
  LineModel(int width, LineSink& sink) : width_(width), sink_(sink) {}

  /// Sends text unchanged. When a printable character would be the (width+1)-th of the line,
  /// the line is ended first.
  void text(std::string_view text);

  /// Tab to column n (counting from 1): blanks up to column n; nothing when the next
  /// character goes to column n; when the line is already past n, the line is ended first
  /// and n - 1 blanks are sent.
  void tab(int column);

  /// Carriage return and line feed; the next character goes to column 1.
  void end_line();

  /// Character 12. The counter is not changed: the caller ends the line when it must.
  void form_feed();

  /// The column the next printable character goes to (1 after a line end).
  int column() const { return count_ + 1; }

  /// Whether `printable` more printable characters fit the line without a line end, and the
  /// counter moved past them: a sink that takes such text itself keeps the model in step
  /// (the same as text() for text of that many printable characters).
  bool fits(long long printable) const { return width_ <= 0 || printable == 0 || count_ + printable <= width_; }
  void advance(long long printable) { count_ += static_cast<int>(printable); }

  /// Sets the counter when the cursor is moved by other means (the screen's cursor moves).
  void set_column(int column) { count_ = column - 1; }

 private:
  int width_;
  int count_ = 0;
  LineSink& sink_;
};

}  // namespace renewals::format
