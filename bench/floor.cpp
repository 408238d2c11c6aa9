// The floor of the benchmarks: the least work a whole run over an office can do. It reads
// every data file of the office once, start to end, and writes as many bytes as the run
// printed, both in blocks of 64 KiB. A run's time is measured against this program's.
//
// Usage: floor DATA-PREFIX BYTES OUTPUT [WRITES]
//   DATA-PREFIX  the prefix the program is given (A-APT.TAB, A-APT.n, B-APT.n for n = 1 to
//                BLDG-COUNT, B-APT.LS2 and B-APT.LSE are read behind it)
//   BYTES        how many bytes to write
//   OUTPUT       the file written (appended to, as the program appends to its printer)
//   WRITES       when given, the bytes are written in that many writes of (nearly) equal
//                size instead of 64 KiB blocks: the page floor, the least a run can do that
//                hands each page or form to the printer when it is done, as the program must.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reading and writing through a block this small is quicker than through larger ones: the
// block stays in the processor's cache while the kernel copies into and out of it (measured:
// 64 KiB took half the time of 1 MiB here), and the floor is the quickest way to do the work.
constexpr std::size_t block = 64 << 10;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Reads the whole file into buffer, block by block; returns the bytes read. A missing file
// reads as empty (the program skips a building without files).
std::size_t read_file(const std::string& path, std::vector<char>& buffer, bool required) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (!required && errno == ENOENT) return 0;
    fail("open " + path);
  }
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("read " + path);
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: floor DATA-PREFIX BYTES OUTPUT [WRITES]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long writes = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  std::vector<char> buffer(block);

  const std::string table = prefix + "A-APT.TAB";
  if (read_file(table, buffer, true) < 2) {
    std::fprintf(stderr, "floor: %s holds no building count\n", table.c_str());
    return 1;
  }
  const int count = static_cast<unsigned char>(buffer[0]) | static_cast<unsigned char>(buffer[1]) << 8;
  std::size_t read_total = 0;
  for (int n = 1; n <= count; ++n) {
    read_total += read_file(prefix + "A-APT." + std::to_string(n), buffer, false);
    read_total += read_file(prefix + "B-APT." + std::to_string(n), buffer, false);
  }
  read_total += read_file(prefix + "B-APT.LS2", buffer, true);
  read_total += read_file(prefix + "B-APT.LSE", buffer, true);

  // What is written is a printable pattern; only its length matters. Pieces of the page
  // floor: the first bytes % writes of them one byte longer than the rest.
  const unsigned long long piece = writes > 0 ? bytes / writes : 0;
  const unsigned long long longer = writes > 0 ? bytes % writes : 0;
  if (piece + 1 > buffer.size()) buffer.resize(static_cast<std::size_t>(piece + 1));
  std::memset(buffer.data(), 'X', buffer.size());
  const int out = ::open(argv[3], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0) fail(std::string("open ") + argv[3]);
  unsigned long long pieces = 0;
  for (unsigned long long left = bytes; left > 0;) {
    std::size_t chunk = left < block ? static_cast<std::size_t>(left) : block;
    if (writes > 0) chunk = static_cast<std::size_t>(std::min(left, piece + (pieces++ < longer ? 1 : 0)));
    const ssize_t n = ::write(out, buffer.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(std::string("write ") + argv[3]);
    }
    left -= static_cast<unsigned long long>(n);
  }
  if (::close(out) != 0) fail(std::string("close ") + argv[3]);
  std::printf("read %zu bytes of %d buildings, wrote %llu bytes\n", read_total, count, bytes);
  return 0;
}
