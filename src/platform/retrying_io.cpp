#include "platform/retrying_io.h"

#include <unistd.h>

namespace renewals::platform {

namespace {

// Calls step(done) until size bytes are done, a call fails (error: its errno) or a call does
// nothing (the end of a file, or a disk that takes no more); step returns what read or write
// returned, a call that a signal interrupts made again.
template <class Step>
Transfer transfer_all(std::size_t size, Step&& step) {
  Transfer transfer;
  while (transfer.done < size) {
    const ssize_t n = retrying_interrupted([&] { return step(transfer.done); });
    if (n < 0) {
      transfer.error = errno;
      break;
    }
    if (n == 0) break;
    transfer.done += static_cast<std::size_t>(n);
  }
  return transfer;
}

// pwrite at offset, or write at the file's position when offset is negative.
Transfer write_bytes(int fd, const char* data, std::size_t size, off_t offset) {
  return transfer_all(size, [&](std::size_t done) {
    return offset < 0 ? ::write(fd, data + done, size - done)
                      : ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
  });
}

Transfer read_bytes(int fd, char* data, std::size_t size, off_t offset) {
  return transfer_all(
      size, [&](std::size_t done) { return ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done)); });
}

}  // namespace

Transfer write_all(int fd, std::span<const std::uint8_t> bytes) {
  return write_bytes(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size(), -1);
}

Transfer write_all(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return write_bytes(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size(), static_cast<off_t>(offset));
}

Transfer write_all(int fd, std::string_view bytes) { return write_bytes(fd, bytes.data(), bytes.size(), -1); }

Transfer read_all(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset) {
  return read_bytes(fd, reinterpret_cast<char*>(bytes.data()), bytes.size(), static_cast<off_t>(offset));
}

Transfer read_all(int fd, std::span<char> bytes, std::uint64_t offset) {
  return read_bytes(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
}

}  // namespace renewals::platform
