/*
 * Refills an emptied buffer with whatever one read brings, so a short line is handed on without
 * waiting for 4096 bytes.
 */
#include "platform/descriptor_input.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace renewals::platform {

DescriptorInput::int_type DescriptorInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    // errno is looked at only after a negative n: end of input gives 0 and leaves it stale.
    if (n < 0 && errno == EINTR && ending_signal_noted() == 0) continue;
    return traits_type::eof();
  }
}

}  // namespace renewals::platform
