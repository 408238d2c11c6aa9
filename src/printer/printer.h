// The printer LPT1: every printed byte passes through the 132-column line model into a
// buffer, which goes to the device a page or form at a time through the error recovery.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "format/line_model.h"
#include "platform/printer_device.h"
#include "run/locations.h"
#include "run/recovery.h"

namespace renewals::printer {

inline constexpr int line_width = 132;
inline constexpr char esc = '\x1b';

class Printer {
 public:
  Printer(platform::PrinterDevice& device, run::Recovery& recovery);
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  /// Text and control sequences, unchanged, through the line model.
  void text(std::string_view text);
  /// ESC followed by body (a PCL sequence); body's printable characters count as columns.
  void escape(std::string_view body);
  void tab(int column);
  void end_line();
  /// Character 12; the line is not ended.
  void form_feed();
  /// The column the next character goes to.
  int column() const { return line_.column(); }

  /// Sends what has been printed since the last send to the device, through the recovery at
  /// location: when the device fails, the operator's "R" sends the same bytes again, so a
  /// page comes out whole. Letters call it at the end of each page or form.
  void send(run::Location location);

  /// Sends what is left and ends the print job (a pipe's job is closed). Called at the end
  /// of every run and before the program exits.
  void end_job();

  /// Throws away what was printed but not sent (a run abandoned in the middle of a page).
  void discard() { pending_.bytes_.clear(); }

  /// Every byte printed so far, sent or not yet sent.
  std::size_t bytes_printed() const { return bytes_sent_ + pending_.bytes_.size(); }

  /// Bytes and form feeds that reached the device so far.
  std::size_t bytes_sent() const { return bytes_sent_; }
  std::size_t form_feeds() const { return form_feeds_; }

 private:
  /// Collects the line model's output in the pending buffer.
  struct Buffer : format::LineSink {
    std::string bytes_;
    void bytes(std::string_view text) override { bytes_ += text; }
    void line_end() override { bytes_.append("\r\n", 2); }
    void form_feed() override { bytes_ += '\f'; }
  };

  platform::PrinterDevice& device_;
  run::Recovery& recovery_;
  Buffer pending_;
  format::LineModel line_;
  std::size_t bytes_sent_ = 0;
  std::size_t form_feeds_ = 0;
  bool job_open_ = false;
};

}  // namespace renewals::printer
