// Reads and writes of a file descriptor carried on where a signal interrupts them: the program's
// handler of the ending signals lets a call return with EINTR (so that a wait for the operator
// wakes), and a read or write of a file is then simply made again.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace renewals::platform {

/// Makes call() again for as long as it fails with EINTR (returns a negative value, errno
/// EINTR); returns what the last call returned, errno as that call left it.
template <class Call>
auto retrying_interrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

/// How far a whole read or write went.
struct Transfer {
  std::size_t done = 0;  ///< the bytes read or written
  int error = 0;         ///< errno of the call that failed; 0: none failed
  /// Every byte asked for was transferred.
  bool whole(std::size_t size) const { return done == size; }
};

/// Writes every byte, at the file's position or with pwrite at offset, call after call, until
/// all are written (done == size), a call fails (error is its errno) or a call writes nothing
/// (done short, error 0).
Transfer write_all(int fd, std::span<const std::uint8_t> bytes);
Transfer write_all(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset);
Transfer write_all(int fd, std::string_view bytes);

/// Reads with pread at offset, call after call, until bytes is full, a call fails (error is
/// its errno) or the end of the file is reached (done short, error 0).
Transfer read_all(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset);
Transfer read_all(int fd, std::span<char> bytes, std::uint64_t offset);

}  // namespace renewals::platform
