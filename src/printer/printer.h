// The printer LPT1: every printed byte passes through the 132-column line model into a
// buffer, which goes to the device a page or form at a time through the error recovery.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ask/locations.h"
#include "ask/recovery.h"
#include "format/line_model.h"
#include "format/picture.h"
#include "platform/printer_device.h"
#include "printer/tenant_pages.h"

namespace renewals::printer {

inline constexpr int line_width = 132;
inline constexpr char esc = '\x1b';

/// What the device sends again when the operator answers "R" to a failed send: the page that
/// failed, or the whole print job so far (a print command is run again on all of it, so a
/// job that failed may not have printed at all).
enum class Resend { page, whole_job };

/// The stationery in the printer from byte `from` of what was printed on (the offset counts
/// every byte printed, as bytes_printed()).
struct StationerySpan {
  std::size_t from = 0;
  Stationery stationery = Stationery::plain;
};

class Printer {
 public:
  Printer(platform::PrinterDevice& device, ask::Recovery& recovery, Resend resend = Resend::page);
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  /// Text through the line model: the bytes a printer takes as controls (1 to 31 and 127) as
  /// blanks, every other byte unchanged. Record fields and letter texts go through here, so
  /// that no byte of the data starts a printer's command, ends a line or a page.
  void text(std::string_view text) {
    if (!format::free_of_controls(text)) {
      text_with_controls(text);
      return;
    }
    print_counted(text, static_cast<long long>(text.size()));
  }
  /// text() of a text already found free of controls (format::free_of_controls): it is not
  /// looked at again.
  void text_free_of_controls(std::string_view text) { print_counted(text, static_cast<long long>(text.size())); }
  /// A figure through the line model: it holds no control byte, so it is not looked at.
  void text(const format::Figure& figure) {
    const std::string_view text = figure.view();
    print_counted(text, static_cast<long long>(text.size()));
  }
  /// ESC followed by body (a PCL sequence), unchanged; body's printable characters count as
  /// columns. The program's own control sequences go only through here, tab(), end_line()
  /// and form_feed().
  void escape(std::string_view body);
  /// escape() of a body known to hold printable characters only (codes 32 and above, as a
  /// position command's digits and letters): its columns are its size, and it is not looked
  /// at. What it prints is what escape(body) prints.
  void escape_printable(std::string_view body) {
    const auto printable = static_cast<long long>(body.size());
    if (!line_.fits(printable)) {
      escape(body);
      return;
    }
    pending_.append(&esc, 1);
    pending_.append(body.data(), body.size());
    line_.advance(printable);
  }
  /// Tab to column n of the line model. A tab forward within the line is its blanks, put
  /// straight into the page; any other goes through the line model.
  void tab(int column) {
    const int at = line_.column();
    if (column >= at && column - 1 <= line_width) {
      pending_.blanks(static_cast<std::size_t>(column - at));
      line_.set_column(column);
      return;
    }
    line_.tab(column);
  }
  /// Carriage return and line feed: the line model's end of line, without the call through
  /// its sink.
  void end_line() {
    pending_.line_ends(1);
    line_.set_column(1);
  }
  /// count line ends (none when count is 0 or less): empty lines after the current one.
  void end_lines(int count) {
    if (count <= 0) return;
    pending_.line_ends(static_cast<std::size_t>(count));
    line_.set_column(1);
  }
  /// Character 12; the line is not ended.
  void form_feed();
  /// The column the next character goes to.
  int column() const { return line_.column(); }

  /// Sends what has been printed since the last send to the device, through the recovery at
  /// location: when the device fails, the operator's "R" sends the same bytes again, so a
  /// page comes out whole. Letters call it at the end of each page or form.
  void send(ask::Location location);

  /// Sends what is left and ends the print job (a pipe's job is closed). Called at the end
  /// of every run and before the program exits.
  void end_job();

  /// Output laid out once and printed again as it stands: the same calls from the same
  /// column send the same bytes, so a part of a page that does not change from one letter or
  /// copy to the next is laid out for the first and copied for the others.
  struct LaidOut {
    std::string bytes;
    int from_column = 1;  // the column it was printed from
    int to_column = 1;    // the column it left the line at
  };
  /// A place in the output not sent yet; see since().
  struct Mark {
    std::size_t sent = 0;
    std::size_t at = 0;
    int column = 1;
  };
  Mark mark() const { return {bytes_sent_, pending_.size(), column()}; }
  /// What was printed from mark on. Throws std::logic_error when a send came in between.
  LaidOut since(const Mark& mark) const;
  /// Prints laid-out output again. Throws std::logic_error unless the line is at the column
  /// it was printed from.
  void print(const LaidOut& laid_out);

  Resend resend() const { return resend_; }

  /// Tells pages (when not null) every byte the device takes, the end of each job and the
  /// tenants whose pages are printed.
  void watch(TenantPages* pages) { pages_ = pages; }
  bool watched() const { return pages_ != nullptr; }
  /// The pages sent from now on are this tenant's (nothing when not watched).
  void tenant_begins(const TenantLabel& tenant) {
    if (pages_ != nullptr) pages_->tenant_begins(tenant);
  }
  /// The tenant's pages are sent: its file is written through the recovery (location
  /// write_tenant_pdf); returns its name, empty when none was written.
  std::string tenant_ends();
  /// The tenant's pages were not all sent: no file is written for it.
  void tenant_dropped() {
    if (pages_ != nullptr) pages_->tenant_dropped();
  }

  /// The stationery of what is printed from now on: a run's letter sets it at the start of
  /// the scan, and the end of each job (the end of a run) takes the printer back to plain
  /// paper. Only the PDFs read it.
  void stationery(Stationery stationery);
  /// Where each stationery began, in the order printed; before the first span, plain paper.
  const std::vector<StationerySpan>& stationery_spans() const { return spans_; }

  /// Throws away what was printed but not sent (a run abandoned in the middle of a page).
  void discard() { pending_.clear(); }

  /// Gives up the print job after the operator ended a failure of the printer: what was not
  /// sent is thrown away and the device starts a new job at the next page (a print command is
  /// not given the abandoned job again).
  void abandon_job() {
    pending_.clear();
    job_open_ = false;
    device_.abandon_job();
    if (pages_ != nullptr) pages_->job_ended();
  }

  /// Every byte printed so far, sent or not yet sent.
  std::size_t bytes_printed() const { return bytes_sent_ + pending_.size(); }

  /// Bytes and form feeds that reached the device so far.
  std::size_t bytes_sent() const { return bytes_sent_; }
  std::size_t form_feeds() const { return form_feeds_; }

 private:
  /// Text and control sequences, unchanged, through the line model; printable is
  /// format::printable_count(text). Text that fits the line goes straight into the page; the
  /// line model counts its columns.
  void print_counted(std::string_view text, long long printable) {
    if (!line_.fits(printable)) {
      line_.text(text);
      return;
    }
    pending_.append(text.data(), text.size());
    line_.advance(printable);
  }
  /// text() of a text that holds bytes a printer takes as controls: printed as blanks.
  void text_with_controls(std::string_view text);

  /// Collects the line model's output: the page being printed. Appending is inline and
  /// grows the buffer only when it is full, so a page costs a few copies, not a call per piece.
  class Buffer : public format::LineSink {
   public:
    void bytes(std::string_view text) override { append(text.data(), text.size()); }
    void line_end() override { line_ends(1); }
    /// count carriage returns and line feeds, copied from a line of them.
    void line_ends(std::size_t count) {
      static constexpr std::string_view ends =
          "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
          "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
      reserve(2 * count);
      while (count != 0) {
        const std::size_t n = std::min(count, ends.size() / 2);
        std::memcpy(data_.get() + size_, ends.data(), 2 * n);
        size_ += 2 * n;
        count -= n;
      }
    }
    void form_feed() override {
      reserve(1);
      data_[size_++] = '\f';
    }
    /// n blanks. Up to 32 (most tabs) they are copied as 32 from a row of blanks into the
    /// room kept past the end, and only n of them counted.
    void blanks(std::size_t n) {
      static constexpr char row[] = "                                ";
      constexpr std::size_t row_size = sizeof row - 1;
      if (n <= row_size) {
        reserve(row_size);
        std::memcpy(data_.get() + size_, row, row_size);
        size_ += n;
        return;
      }
      reserve(n);
      std::memset(data_.get() + size_, ' ', n);
      size_ += n;
    }
    void append(const char* text, std::size_t n) {
      reserve(n);
      if (n != 0) std::memcpy(data_.get() + size_, text, n);
      size_ += n;
    }
    std::string_view view() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

   private:
    void reserve(std::size_t n) {
      if (capacity_ - size_ < n) grow(n);
    }
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  platform::PrinterDevice& device_;
  ask::Recovery& recovery_;
  Resend resend_;
  Buffer pending_;
  format::LineModel line_;
  std::size_t bytes_sent_ = 0;
  std::size_t form_feeds_ = 0;
  bool job_open_ = false;
  TenantPages* pages_ = nullptr;
  std::vector<StationerySpan> spans_;
};

}  // namespace renewals::printer
