/*
 * Folds a stream's diagnostics into one entry per kind. index_ maps a kind to its place in kinds_,
 * which keeps the order first met; once that list is full, new kinds share other_, whose empty
 * message means none has come yet.
 */
#include "preview/tally.h"

namespace renewals::preview {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string kind_of(const Diagnostic& d) {
  if (!d.kind.empty()) return d.kind;
  std::string out;
  out.reserve(d.message.size());
  const std::string& m = d.message;
  for (std::size_t i = 0; i < m.size();) {
    // A number and its dots are one run, so "12.5" and "7" both become "#".
    if (is_digit(m[i])) {
      while (i < m.size() && (is_digit(m[i]) || m[i] == '.')) ++i;
      out += '#';
    } else {
      out += m[i++];
    }
  }
  return out;
}

void Tally::add(Diagnostic&& d) {
  // Counted before any folding, so problems of kinds past the limit count too.
  if (d.severity == Severity::problem) problems_ += d.count;
  std::string kind = kind_of(d);
  if (const auto found = index_.find(kind); found != index_.end()) {
    kinds_[found->second].count += d.count;
    return;
  }
  if (kinds_.size() >= max_kinds_) {
    if (other_.message.empty()) {
      other_ = std::move(d);
    } else {
      other_.count += d.count;
      if (d.severity == Severity::problem) other_.severity = Severity::problem;
    }
    return;
  }
  // The size before push_back is the new entry's index.
  index_.emplace(std::move(kind), kinds_.size());
  kinds_.push_back(std::move(d));
}

std::vector<Diagnostic> Tally::kinds() const {
  std::vector<Diagnostic> out = kinds_;
  if (!other_.message.empty()) {
    Diagnostic other = other_;
    other.message = "first of " + std::to_string(other.count) + " more of other kinds: " + other.message;
    out.push_back(std::move(other));
  }
  return out;
}

}  // namespace renewals::preview
