// A flag raised for as long as an object lives: the guard of a routine that must not be entered
// again from inside itself.
#pragma once

#include <utility>

namespace renewals::platform {

/// Raises flag for its lifetime and then gives it back the value it had, so that guards
/// nest: the inner one going leaves the flag raised for the outer one. Whatever ends the scope
/// (a return, an exception) lowers it.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
  ~ScopedFlag() { flag_ = was_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace renewals::platform
