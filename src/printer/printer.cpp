#include "printer/printer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace renewals::printer {

Printer::Printer(platform::PrinterDevice& device, ask::Recovery& recovery)
    : device_(device), recovery_(recovery), line_(line_width, pending_) {}

void Printer::Buffer::grow(std::size_t n) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + n, std::size_t{16 * 1024}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

namespace {

// Whether a byte is one that a printer takes as a control: 1 to 31, and 127.
constexpr bool is_control(unsigned char c) { return (c >= 1 && c <= 31) || c == 127; }

// Whether text holds such a byte. With SSE2 sixteen bytes at a time: a byte below 32 is not its
// own maximum with 32; zero is taken out and 127 put in.
bool has_control(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(32);
  const __m128i zero = _mm_setzero_si128();
  const __m128i del = _mm_set1_epi8(127);
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes);
    const __m128i low = _mm_andnot_si128(_mm_or_si128(printable, _mm_cmpeq_epi8(bytes, zero)), _mm_set1_epi8(-1));
    if (_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(bytes, del))) != 0) return true;
  }
#endif
  for (; i < n; ++i) {
    if (is_control(p[i])) return true;
  }
  return false;
}

}  // namespace

// A byte of the text that a printer would take as a control prints as a blank: a record field
// or a letter text never drives the printer. Text that fits the line goes straight into the
// page; the line model counts its columns.
void Printer::text(std::string_view text) {
  if (!has_control(text)) {
    print_text(text);
    return;
  }
  std::string blanked(text);
  for (char& c : blanked) {
    if (is_control(static_cast<unsigned char>(c))) c = ' ';
  }
  print_text(blanked);
}

void Printer::print_text(std::string_view text) {
  const long long printable = format::printable_count(text);
  if (!line_.fits(printable)) {
    line_.text(text);
    return;
  }
  pending_.append(text.data(), text.size());
  line_.advance(printable);
}

void Printer::escape(std::string_view body) {
  char sequence[64];
  if (body.size() >= sizeof sequence) {
    line_.text(std::string(1, esc) + std::string(body));
    return;
  }
  sequence[0] = esc;
  std::memcpy(sequence + 1, body.data(), body.size());
  print_text(std::string_view(sequence, body.size() + 1));
}

// A tab forward within the line is its blanks, put straight into the page.
void Printer::tab(int column) {
  const int at = line_.column();
  if (column >= at && column - 1 <= line_width) {
    pending_.blanks(static_cast<std::size_t>(column - at));
    line_.set_column(column);
    return;
  }
  line_.tab(column);
}

void Printer::end_line() {
  pending_.line_end();  // the line model's end of line, without the call through its sink
  line_.set_column(1);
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
  bytes_sent_ += bytes.size();
  // The form feeds of the page: one or two, found by a search that skips the rest quickly.
  for (auto at = bytes.find('\f'); at != std::string_view::npos; at = bytes.find('\f', at + 1)) ++form_feeds_;
  pending_.clear();
}

void Printer::end_job() {
  send(ask::Location::end_print_job);
  if (!job_open_) return;
  recovery_.run(ask::Location::end_print_job, [&] { device_.end_job(); });
  job_open_ = false;
}

}  // namespace renewals::printer
