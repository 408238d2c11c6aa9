#include "platform/retrying_io.h"

#include <unistd.h>

namespace renewals::platform {

namespace {

// pwrite at offset, or write at the file's position when offset is negative.
Transfer write_bytes(int fd, const char* data, std::size_t size, off_t offset) {
  Transfer transfer;
  while (transfer.done < size) {
    const char* from = data + transfer.done;
    const std::size_t left = size - transfer.done;
    const ssize_t n = retrying_interrupted([&] {
      return offset < 0 ? ::write(fd, from, left)
                        : ::pwrite(fd, from, left, offset + static_cast<off_t>(transfer.done));
    });
    if (n < 0) {
      transfer.error = errno;
      break;
    }
    if (n == 0) break;
    transfer.done += static_cast<std::size_t>(n);
  }
  return transfer;
}

Transfer read_bytes(int fd, char* data, std::size_t size, off_t offset) {
  Transfer transfer;
  while (transfer.done < size) {
    char* to = data + transfer.done;
    const std::size_t left = size - transfer.done;
    const ssize_t n =
        retrying_interrupted([&] { return ::pread(fd, to, left, offset + static_cast<off_t>(transfer.done)); });
    if (n < 0) {
      transfer.error = errno;
      break;
    }
    if (n == 0) break;
    transfer.done += static_cast<std::size_t>(n);
  }
  return transfer;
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
