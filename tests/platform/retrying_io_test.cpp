// Whole reads and writes of a descriptor: every byte or the failure's errno, the end of a file
// as a short read, and a call that a signal interrupts made again.
#include "platform/retrying_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace renewals::platform {
namespace {

/// A file of its own in the temporary folder, removed with the object.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = ::testing::TempDir() + "retrying-io-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    path_ = pattern;
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

TEST(RetryingIo, WholeWritesAndReadsAtAnOffsetAndAtTheFilePosition) {
  ScratchFile file;
  ASSERT_GE(file.fd(), 0);
  const std::vector<std::uint8_t> record = {'R', 'E', 'C', 0, 0xFF};
  EXPECT_EQ(write_all(file.fd(), std::string_view("head:")).done, 5u);
  EXPECT_EQ(write_all(file.fd(), record).done, record.size()) << "at the position, after head:";
  const Transfer at = write_all(file.fd(), record, 20);
  EXPECT_TRUE(at.whole(record.size()));
  EXPECT_EQ(at.error, 0);

  std::vector<std::uint8_t> back(record.size());
  EXPECT_TRUE(read_all(file.fd(), back, 20).whole(back.size()));
  EXPECT_EQ(back, record);
  std::string start(10, '\0');
  EXPECT_TRUE(read_all(file.fd(), std::span<char>(start), 0).whole(start.size()));
  EXPECT_EQ(start, std::string("head:REC\0\xFF", 10));
  // The gap left by the write at 20 reads as zeros; the end of the file makes a short read.
  std::vector<std::uint8_t> tail(10, 0x55);
  const Transfer past = read_all(file.fd(), tail, 18);
  EXPECT_EQ(past.done, 7u);
  EXPECT_EQ(past.error, 0) << "the end of the file is no failure";
  EXPECT_EQ(tail[0], 0);
  EXPECT_EQ(tail[2], 'R');
}

TEST(RetryingIo, AFailedCallGivesItsErrno) {
  ScratchFile file;
  const int read_only = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  const std::vector<std::uint8_t> bytes(8, 1);
  struct Case {
    const char* what;
    Transfer transfer;
    int error;
  };
  std::vector<std::uint8_t> buffer(8);
  const Case cases[] = {
      {"write to a descriptor opened for reading", write_all(read_only, bytes, 0), EBADF},
      {"write at the position, the same", write_all(read_only, std::string_view("abc")), EBADF},
      {"read of a closed descriptor", read_all(-1, buffer, 0), EBADF},
      {"read of a folder", read_all(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), buffer, 0), EISDIR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.transfer.error, c.error) << c.what;
    EXPECT_EQ(c.transfer.done, 0u) << c.what;
  }
  ::close(read_only);
}

TEST(RetryingIo, ACallInterruptedBySignalIsMadeAgainAndAnyOtherFailureIsNot) {
  struct Case {
    int interruptions;
    int failure;  // errno after them: 0, success
    int calls;
    long result;
  };
  const Case cases[] = {{0, 0, 1, 7}, {3, 0, 4, 7}, {2, EIO, 3, -1}, {0, EAGAIN, 1, -1}};
  for (const Case& c : cases) {
    int calls = 0;
    const long result = retrying_interrupted([&]() -> long {
      ++calls;
      if (calls <= c.interruptions) {
        errno = EINTR;
        return -1;
      }
      if (c.failure != 0) {
        errno = c.failure;
        return -1;
      }
      return 7;
    });
    const int error = errno;
    EXPECT_EQ(calls, c.calls) << c.interruptions << " interruptions, then errno " << c.failure;
    EXPECT_EQ(result, c.result);
    if (c.failure != 0) {
      EXPECT_EQ(error, c.failure);
    }
  }
}

std::atomic<int> interruptions{0};
void count_interruption(int) { ++interruptions; }

// A write into a full pipe waits for the reader; a signal whose handler does not restart calls
// ends that wait with EINTR or a short write, and write_all goes on until every byte is in.
TEST(RetryingIo, AWriteThatSignalsKeepInterruptingDeliversEveryByteInOrder) {
  struct sigaction action {};
  action.sa_handler = count_interruption;  // no SA_RESTART, as the program's own handler
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  const pthread_t writer = ::pthread_self();
  interruptions = 0;
  std::string received;
  std::thread reader([&] {
    std::vector<char> chunk(4096);
    while (received.size() < bytes.size()) {
      ::pthread_kill(writer, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t n = ::read(pipe_ends[0], chunk.data(), chunk.size());
      if (n > 0) received.append(chunk.data(), static_cast<std::size_t>(n));
      if (n == 0) break;
    }
  });
  const Transfer written = write_all(pipe_ends[1], bytes);
  ::close(pipe_ends[1]);
  reader.join();
  ::close(pipe_ends[0]);
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(written.whole(bytes.size()));
  EXPECT_EQ(written.error, 0);
  EXPECT_GT(interruptions.load(), 0) << "no signal reached the writing thread";
  EXPECT_TRUE(received == bytes) << "bytes lost or out of order";
}

}  // namespace
}  // namespace renewals::platform
