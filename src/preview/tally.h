// The problems and notes of a stream, each kind once: its first occurrence (offset and
// message) and how often it occurred, so that a stream full of one unknown byte gives one
// line, not one per byte.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "preview/sheet.h"

namespace renewals::preview {

/// The kind of a diagnostic: its `kind`, or else its message with every number in it
/// written as "#" ("unknown PCL sequence ESC &k2G" and "... ESC &k7G" are one kind).
std::string kind_of(const Diagnostic& d);

class Tally {
 public:
  /// Kinds beyond max_kinds are counted together as "other" (their first one kept).
  explicit Tally(std::size_t max_kinds = 100) : max_kinds_(max_kinds) {}

  void add(Diagnostic&& d);

  /// The first diagnostic of each kind, in the order first met, with its count; the
  /// diagnostics of the kinds past the limit last, as one with the count of all of them.
  std::vector<Diagnostic> kinds() const;
  /// Occurrences of problems (not notes or details).
  std::size_t problems() const { return problems_; }

 private:
  std::size_t max_kinds_;
  std::vector<Diagnostic> kinds_;
  std::unordered_map<std::string, std::size_t> index_;
  Diagnostic other_;
  std::size_t problems_ = 0;
};

}  // namespace renewals::preview
