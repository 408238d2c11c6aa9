// The floor of the benchmarks: the least work a whole run over an office can do. It reads
// every data file of the office once, start to end, and writes as many bytes as the run
// printed, both in blocks of 64 KiB. A run's time is measured against this program's.
//
// Usage: floor [--spaced MICROSECONDS] DATA-PREFIX BYTES OUTPUT [WRITES [RECORDS]]
//   --spaced     with WRITES: that long spent before each write after the first, in a loop
//                on the clock (no system call), as a run spends it laying out its next page:
//                the floor with the run's spacing between its writes. A reader of a pipe
//                that is quicker than the writer then finds the pipe empty and sleeps
//                between writes, as it does in a run, and each write wakes it.
//   DATA-PREFIX  the prefix the program is given (A-APT.TAB, A-APT.n, B-APT.n for n = 1 to
//                BLDG-COUNT, B-APT.LS2 and B-APT.LSE are read behind it)
//   BYTES        how many bytes to write
//   OUTPUT       the file written (appended to, as the program appends to its printer); or
//                "|COMMAND", a pipe into COMMAND run by /bin/sh -c, as the program's print
//                command is (the same pipe size), waited for at the end: the pipe floor
//   WRITES       when given, the bytes are written in that many writes of (nearly) equal
//                size instead of 64 KiB blocks: the page floor, the least a run can do that
//                hands each page or form to the printer when it is done, as the program must.
//   RECORDS      when given, a file of lines "NAME RECORD LENGTH": the records a mode-3
//                update writes, in the order it writes them, NAME behind DATA-PREFIX, RECORD
//                counted from 1. They are written (pwrite, LENGTH bytes each) spread evenly
//                between the pages, and each file is flushed (fdatasync) and closed on a
//                second thread once the next file's first record is written, the last one at
//                the end: the update floor. What is written is each record's own bytes, kept
//                from the one reading of its file (as the program writes a record it holds
//                from its scan of the file): the files end as they were, and no record is
//                read a second time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Reading and writing through a block this small is quicker than through larger ones: the
// block stays in the processor's cache while the kernel copies into and out of it (measured:
// 64 KiB took half the time of 1 MiB here), and the floor is the quickest way to do the work.
constexpr std::size_t block = 64 << 10;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void refuse(const std::string& what) {
  std::fprintf(stderr, "floor: %s\n", what.c_str());
  std::exit(1);
}

// Called with each block read: the file's offset of its first byte, and the bytes.
using BlockSeen = std::function<void(std::uint64_t, const char*, std::size_t)>;

// Reads the whole file into buffer, block by block; returns the bytes read. A missing file
// reads as empty (the program skips a building without files).
std::size_t read_file(const std::string& path, std::vector<char>& buffer, bool required, const BlockSeen& seen = {}) {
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
    if (seen) seen(total, buffer.data(), static_cast<std::size_t>(n));
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return total;
}

// One record a mode-3 update writes: its bytes at `at` in Updates' store, `kept` of them
// taken from the file's reading so far.
struct RecordWrite {
  std::string path;
  unsigned long long record = 0;
  std::size_t length = 0;
  std::size_t at = 0;
  std::size_t kept = 0;
};

std::vector<RecordWrite> read_records(const std::string& list, const std::string& prefix) {
  std::ifstream in(list);
  if (!in) fail("open " + list);
  std::vector<RecordWrite> records;
  RecordWrite r;
  std::size_t at = 0;
  while (in >> r.path >> r.record >> r.length) {
    if (r.record == 0 || r.length == 0) refuse(list + ": records are counted from 1 and have a length");
    r.path = prefix + r.path;
    r.at = at;
    at += r.length;
    records.push_back(r);
  }
  return records;
}

// Flushes and closes the files handed to it, in order, on its own thread.
class Flusher {
 public:
  Flusher() : thread_([this] { run(); }) {}
  ~Flusher() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void hand(int fd) {
    {
      const std::lock_guard lock(mutex_);
      fds_.push_back(fd);
    }
    changed_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !fds_.empty() || done_; });
      if (fds_.empty()) return;
      const int fd = fds_.front();
      fds_.pop_front();
      lock.unlock();
      if (::fdatasync(fd) != 0) fail("fdatasync");
      ::close(fd);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> fds_;
  bool done_ = false;
  std::thread thread_;
};

// The records of a mode-3 update, written a share at a time between the pages.
class Updates {
 public:
  explicit Updates(std::vector<RecordWrite> records) : records_(std::move(records)) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      of_file_[records_[i].path].push_back(i);
      bytes += records_[i].length;
    }
    bytes_.resize(bytes);
  }
  std::size_t size() const { return records_.size(); }

  // What the reading of the file at path sees: the bytes of its records are kept.
  BlockSeen keeper(const std::string& path) {
    const auto found = of_file_.find(path);
    if (found == of_file_.end()) return {};
    return [this, &indices = found->second](std::uint64_t offset, const char* data, std::size_t n) {
      for (const std::size_t i : indices) {
        RecordWrite& r = records_[i];
        const std::uint64_t start = (r.record - 1) * r.length;
        const std::uint64_t from = std::max<std::uint64_t>(start, offset);
        const std::uint64_t to = std::min<std::uint64_t>(start + r.length, offset + n);
        if (from >= to) continue;
        std::memcpy(bytes_.data() + r.at + (from - start), data + (from - offset), to - from);
        r.kept += static_cast<std::size_t>(to - from);
      }
    };
  }

  // Refuses a list naming a record that the reading did not find whole in its file.
  void check_kept() const {
    for (const RecordWrite& r : records_) {
      if (r.kept != r.length) refuse("record " + std::to_string(r.record) + " of " + r.path + " is not in the file");
    }
  }

  // Writes the records up to (not including) number `until`.
  void write_until(std::size_t until) {
    for (; next_ < until && next_ < records_.size(); ++next_) {
      const RecordWrite& r = records_[next_];
      if (r.path != path_) {
        if (fd_ >= 0) flusher().hand(fd_);
        fd_ = ::open(r.path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) fail("open " + r.path);
        path_ = r.path;
      }
      const auto at = static_cast<off_t>((r.record - 1) * r.length);
      if (::pwrite(fd_, bytes_.data() + r.at, r.length, at) != static_cast<ssize_t>(r.length)) fail("write " + r.path);
    }
  }
  void finish() {
    write_until(records_.size());
    if (fd_ >= 0) flusher().hand(fd_);
    fd_ = -1;
  }

 private:
  std::vector<RecordWrite> records_;
  std::size_t next_ = 0;
  std::string path_;
  int fd_ = -1;
  Flusher& flusher() {
    if (!flusher_) flusher_.emplace();
    return *flusher_;
  }

  std::map<std::string, std::vector<std::size_t>> of_file_;
  std::vector<char> bytes_;
  std::optional<Flusher> flusher_;
};

// The output: a file appended to, or a pipe into a command.
struct Output {
  int fd = -1;
  pid_t command = -1;
};

Output open_output(const std::string& output) {
  Output out;
  if (output.empty() || output.front() != '|') {
    out.fd = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out.fd < 0) fail("open " + output);
    return out;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
  ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  std::string sh = "sh", dash_c = "-c", command = output.substr(1);
  char* argv[] = {sh.data(), dash_c.data(), command.data(), nullptr};
  if (posix_spawn(&out.command, "/bin/sh", &actions, nullptr, argv, environ) != 0) fail("spawn " + command);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  out.fd = fds[1];
  return out;
}

void close_output(const Output& out, const std::string& output) {
  if (::close(out.fd) != 0) fail("close " + output);
  if (out.command < 0) return;
  int status = 0;
  while (::waitpid(out.command, &status, 0) < 0) {
    if (errno != EINTR) fail("wait for " + output);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "floor: %s failed\n", output.c_str());
    std::exit(1);
  }
}

}  // namespace

// Spends until `until` on the clock alone, as work on the next page would.
void spin_until(std::chrono::steady_clock::time_point until) {
  while (std::chrono::steady_clock::now() < until) {
  }
}

int main(int argc, char** argv) {
  // --spaced MICROSECONDS, before the other arguments.
  double spacing_us = 0;
  if (argc >= 3 && std::strcmp(argv[1], "--spaced") == 0) {
    char* end = nullptr;
    spacing_us = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(spacing_us >= 0) || spacing_us > 1e6) {
      std::fprintf(stderr, "floor: --spaced wants microseconds from 0 to 1000000, not %s\n", argv[2]);
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc < 4 || argc > 6 || (spacing_us > 0 && argc < 5)) {
    std::fprintf(stderr, "usage: floor [--spaced MICROSECONDS] DATA-PREFIX BYTES OUTPUT [WRITES [RECORDS]]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long writes = argc >= 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
  Updates updates(argc == 6 ? read_records(argv[5], prefix) : std::vector<RecordWrite>());
  std::vector<char> buffer(block);

  const std::string table = prefix + "A-APT.TAB";
  if (read_file(table, buffer, true) < 2) {
    std::fprintf(stderr, "floor: %s holds no building count\n", table.c_str());
    return 1;
  }
  const int count = static_cast<unsigned char>(buffer[0]) | static_cast<unsigned char>(buffer[1]) << 8;
  std::size_t read_total = 0;
  for (int n = 1; n <= count; ++n) {
    const std::string tenants = prefix + "A-APT." + std::to_string(n);
    read_total += read_file(tenants, buffer, false, updates.keeper(tenants));
    read_total += read_file(prefix + "B-APT." + std::to_string(n), buffer, false);
  }
  read_total += read_file(prefix + "B-APT.LS2", buffer, true);
  read_total += read_file(prefix + "B-APT.LSE", buffer, true);
  updates.check_kept();

  // What is written is a printable pattern; only its length matters. Pieces of the page
  // floor: the first bytes % writes of them one byte longer than the rest.
  const unsigned long long piece = writes > 0 ? bytes / writes : 0;
  const unsigned long long longer = writes > 0 ? bytes % writes : 0;
  if (piece + 1 > buffer.size()) buffer.resize(static_cast<std::size_t>(piece + 1));
  std::memset(buffer.data(), 'X', buffer.size());
  const Output out = open_output(argv[3]);
  const auto spacing = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::micro>(spacing_us));
  const auto started = std::chrono::steady_clock::now();
  auto next_write = started;
  unsigned long long pieces = 0;
  for (unsigned long long left = bytes; left > 0;) {
    std::size_t chunk = left < block ? static_cast<std::size_t>(left) : block;
    if (writes > 0) chunk = static_cast<std::size_t>(std::min(left, piece + (pieces < longer ? 1 : 0)));
    if (spacing_us > 0 && pieces > 0) {
      // The spacing counts from the end of the last write, as a run's work on a page starts
      // when it has handed over the one before.
      spin_until(next_write);
    }
    const ssize_t n = ::write(out.fd, buffer.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(std::string("write ") + argv[3]);
    }
    left -= static_cast<unsigned long long>(n);
    if (spacing_us > 0) next_write = std::chrono::steady_clock::now() + spacing;
    // After each page, the records whose share of the run has come.
    if (writes > 0) updates.write_until(static_cast<std::size_t>(++pieces * updates.size() / writes));
  }
  const auto finished = std::chrono::steady_clock::now();
  updates.finish();
  close_output(out, argv[3]);
  std::printf("read %zu bytes of %d buildings, wrote %llu bytes", read_total, count, bytes);
  if (spacing_us > 0) {
    // From the first write's start to the last one's end, over the gaps between them: at
    // least the spacing asked for.
    const double took_us = std::chrono::duration<double, std::micro>(finished - started).count();
    std::printf(" in %llu writes, %.1f us apart", pieces, pieces > 1 ? took_us / static_cast<double>(pieces - 1) : 0.0);
  }
  std::printf("\n");
  return 0;
}
