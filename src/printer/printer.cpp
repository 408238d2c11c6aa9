#include "printer/printer.h"

#include <algorithm>

namespace renewals::printer {

Printer::Printer(platform::PrinterDevice& device, run::Recovery& recovery)
    : device_(device), recovery_(recovery), line_(line_width, pending_) {}

void Printer::Buffer::bytes(std::string_view text) {
  bytes_ += text;
  // Text rarely holds a form feed of its own: one quick search finds there is none.
  for (auto at = text.find('\f'); at != std::string_view::npos; at = text.find('\f', at + 1)) ++form_feeds_;
}

void Printer::text(std::string_view text) { line_.text(text); }

void Printer::escape(std::string_view body) {
  std::string sequence(1, esc);
  sequence += body;
  line_.text(sequence);
}

void Printer::tab(int column) { line_.tab(column); }

void Printer::end_line() { line_.end_line(); }

void Printer::form_feed() { line_.form_feed(); }

void Printer::send(run::Location location) {
  std::string& bytes = pending_.bytes_;
  if (bytes.empty()) return;
  recovery_.run(location, [&] { device_.write(bytes); });
  job_open_ = true;
  bytes_sent_ += bytes.size();
  form_feeds_ += pending_.form_feeds_;
  pending_.clear();
}

void Printer::end_job() {
  send(run::Location::end_print_job);
  if (!job_open_) return;
  recovery_.run(run::Location::end_print_job, [&] { device_.end_job(); });
  job_open_ = false;
}

}  // namespace renewals::printer
