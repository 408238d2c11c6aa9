#include "printer/printer.h"

#include <cstring>
#include <string>

namespace renewals::printer {

Printer::Printer(platform::PrinterDevice& device, run::Recovery& recovery)
    : device_(device), recovery_(recovery), line_(line_width, pending_) {}

void Printer::text(std::string_view text) { line_.text(text); }

void Printer::escape(std::string_view body) {
  char sequence[64];
  if (body.size() >= sizeof sequence) {
    line_.text(std::string(1, esc) + std::string(body));
    return;
  }
  sequence[0] = esc;
  std::memcpy(sequence + 1, body.data(), body.size());
  line_.text(std::string_view(sequence, body.size() + 1));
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
  // The form feeds of the page: one or two, found by a search that skips the rest quickly.
  for (auto at = bytes.find('\f'); at != std::string::npos; at = bytes.find('\f', at + 1)) ++form_feeds_;
  bytes.clear();
}

void Printer::end_job() {
  send(run::Location::end_print_job);
  if (!job_open_) return;
  recovery_.run(run::Location::end_print_job, [&] { device_.end_job(); });
  job_open_ = false;
}

}  // namespace renewals::printer
