// Standard input read straight from its descriptor, so that a read waiting for the next
// answer returns when an ending signal comes.
#pragma once

#include <array>
#include <streambuf>

namespace renewals::platform {

/// The bytes of a descriptor as a stream buffer. A read that a signal interrupts is made again,
/// unless the signal is an ending one (signals.h): then the input ends there, and the reader
/// looks for the signal (throw_if_ending_signal). A failed read ends the input too.
/// (The standard library's own buffer of std::cin makes every interrupted read again.)
class DescriptorInput final : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::array<char, 4096> buffer_{};
};

}  // namespace renewals::platform
