#include "printer/printer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace renewals::printer {

Printer::Printer(platform::PrinterDevice& device, ask::Recovery& recovery, Resend resend)
    : device_(device), recovery_(recovery), resend_(resend), line_(line_width, pending_) {}

void Printer::Buffer::grow(std::size_t n) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + n, std::size_t{16 * 1024}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

// A byte of the text that a printer would take as a control (1 to 31, 127) prints as a blank:
// a record field or a letter text never drives the printer. An ordinary text, free of such
// bytes, is read once (text() in the header); one that holds any (rare; zero bytes among
// them are kept) is counted and made anew here.
void Printer::text_with_controls(std::string_view text) {
  const long long printable = format::printable_count(text);
  std::string blanked(text);
  long long blanks = 0;  // bytes below 32 made blanks: printable now
  for (char& c : blanked) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 1 && b <= 31) ++blanks;
    if ((b >= 1 && b <= 31) || b == 0x7F) c = ' ';
  }
  print_counted(blanked, printable + blanks);
}

void Printer::escape(std::string_view body) {
  char sequence[64];
  if (body.size() >= sizeof sequence) {
    line_.text(std::string(1, esc) + std::string(body));
    return;
  }
  sequence[0] = esc;
  std::memcpy(sequence + 1, body.data(), body.size());
  const std::string_view sequence_text(sequence, body.size() + 1);
  print_counted(sequence_text, format::printable_count(sequence_text));
}

void Printer::form_feed() { line_.form_feed(); }

Printer::LaidOut Printer::since(const Mark& mark) const {
  if (mark.sent != bytes_sent_ || mark.at > pending_.size()) {
    throw std::logic_error("laid-out output taken across a send");
  }
  return {std::string(pending_.view().substr(mark.at)), mark.column, column()};
}

void Printer::print(const LaidOut& laid_out) {
  if (column() != laid_out.from_column) {
    throw std::logic_error("laid-out output printed from column " + std::to_string(column()) + ", laid out from " +
                           std::to_string(laid_out.from_column));
  }
  pending_.append(laid_out.bytes.data(), laid_out.bytes.size());
  line_.set_column(laid_out.to_column);
}

void Printer::send(ask::Location location) {
  const std::string_view bytes = pending_.view();
  if (bytes.empty()) return;
  recovery_.run(location, [&] { device_.write(bytes); });
  job_open_ = true;
  if (pages_ != nullptr) pages_->sent(bytes);
  bytes_sent_ += bytes.size();
  // The form feeds of the page: one or two, found by a search that skips the rest quickly.
  for (auto at = bytes.find('\f'); at != std::string_view::npos; at = bytes.find('\f', at + 1)) ++form_feeds_;
  pending_.clear();
}

void Printer::stationery(Stationery stationery) {
  const Stationery now = spans_.empty() ? Stationery::plain : spans_.back().stationery;
  if (stationery == now) return;
  if (!spans_.empty() && spans_.back().from == bytes_printed()) {
    spans_.pop_back();  // nothing was printed on it
    if (stationery == (spans_.empty() ? Stationery::plain : spans_.back().stationery)) return;
  }
  spans_.push_back({bytes_printed(), stationery});
}

void Printer::end_job() {
  stationery(Stationery::plain);
  send(ask::Location::end_print_job);
  if (!job_open_) return;
  recovery_.run(ask::Location::end_print_job, [&] { device_.end_job(); });
  job_open_ = false;
  if (pages_ != nullptr) pages_->job_ended();
}

std::string Printer::tenant_ends() {
  if (pages_ == nullptr) return {};
  return recovery_.run(ask::Location::write_tenant_pdf, [&] { return pages_->tenant_ends(); });
}

}  // namespace renewals::printer
