#include "platform/printer_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/error.h"
#include "platform/signals.h"

extern char** environ;

namespace renewals::platform {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Writes all of bytes to fd, over partial writes and interruptions. Returns 0, or the errno
// of the write that failed.
int write_all(int fd, std::string_view bytes, std::size_t* written = nullptr) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (written != nullptr) *written += static_cast<std::size_t>(n);
  }
  return 0;
}

// Blocks SIGPIPE for its lifetime, so that a write to a pipe whose reader is gone fails with
// EPIPE instead of ending the program; a SIGPIPE that such a write raised is consumed.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeBlocked() {
    if (!was_pending_) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

// A file or a device, opened for appending at the first write of each job.
class PathPrinter final : public PrinterDevice {
 public:
  explicit PathPrinter(std::string path) : path_(std::move(path)) {}
  ~PathPrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (fd_ < 0) open_device();
    std::size_t written = 0;
    int error = 0;
    if (regular_) {
      // A printer file never holds half a page: a signal that ends the program waits for the
      // rest. (A device may block for as long as the printer is off line: it is not held.)
      const EndingSignalsHeld whole_page;
      error = write_all(fd_, bytes, &written);
    } else {
      error = write_all(fd_, bytes, &written);
    }
    if (error == 0) return;
    // The caller sends the same bytes again: take back what part of them reached the file
    // (appended at its end, so the file was that much shorter before).
    struct stat st {};
    if (regular_ && ::fstat(fd_, &st) == 0 && static_cast<std::size_t>(st.st_size) >= written) {
      while (::ftruncate(fd_, st.st_size - static_cast<off_t>(written)) < 0 && errno == EINTR) {
      }
    }
    ::close(fd_);
    fd_ = -1;
    const ErrorCode code = error == ENOSPC || error == EDQUOT ? ErrorCode::printer_no_paper : ErrorCode::printer_fault;
    throw OperationError(code, "cannot write to printer " + path_ + ": " + reason(error));
  }

  void end_job() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) < 0 && errno != EINTR) {
      throw OperationError(ErrorCode::printer_fault, "cannot close printer " + path_ + ": " + reason(errno));
    }
  }

 private:
  void open_device() {
    // A named pipe whose reader (a spooler) is not there would hold the open until one comes:
    // it is opened without waiting, and then written as usual. (Only a pipe: a printer device
    // opened so would not report that it is off line.)
    struct stat st {};
    const bool fifo = ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    do {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0), 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      throw OperationError(
          ErrorCode::printer_timeout,
          "cannot open printer " + path_ + ": " + (errno == ENXIO ? std::string("nothing reads it") : reason(errno)));
    }
    if (fifo) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    struct stat opened {};
    regular_ = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
  }

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;  // a regular file, whose partly written page can be taken back
};

// A command run by /bin/sh -c for each job, its standard input the job's bytes: each run's
// output is one job. The job's bytes are also kept in an
// unnamed temporary file, so that a command that fails (its reader gone in the middle of a
// letter, or exiting with an error at the end of the job, as lp does when the spooler refuses
// the job) can be run again on "R" with the whole job: nothing the run printed is lost, and
// memory stays small whatever the size of the run.
class PipePrinter final : public PrinterDevice {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override {
    finish();
    discard_copy();
  }

  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    keep(bytes);
    const bool fresh = fd_ < 0;
    if (fresh) start();
    // A command started afresh gets the whole job so far, these bytes included.
    const int error = fresh ? replay() : send(bytes);
    if (error == 0 && taken_by_command()) return;
    // The command is gone or broken, or ended without reading all it was given (those bytes
    // never reached the printer): these bytes are taken back from the copy, and the retry
    // starts the command anew with the whole job.
    finish();
    copy_size_ -= static_cast<off_t>(bytes.size());
    throw OperationError(ErrorCode::printer_fault,
                         "cannot write to printer command " + command_ + ": " +
                             (error != 0 ? reason(error) : "it ended before reading everything"));
  }

  void end_job() override {
    if (fd_ < 0 && copy_size_ == 0) return;
    if (fd_ < 0) {
      // The last run of the command failed: run it again on the whole job.
      start();
      if (const int error = replay(); error != 0 || !taken_by_command()) {
        finish();
        throw OperationError(ErrorCode::printer_fault,
                             "cannot write to printer command " + command_ + ": " +
                                 (error != 0 ? reason(error) : "it ended before reading everything"));
      }
    }
    const int status = finish();
    if (status != 0) {
      const std::string how = status > 0 ? "exited with status " + std::to_string(status)
                                         : "was ended by signal " + std::to_string(-status);
      throw OperationError(ErrorCode::printer_fault, "printer command " + command_ + " " + how);
    }
    discard_copy();
  }

 private:
  // Appends bytes to the job's copy. A copy that cannot be written is a printer fault: the
  // job could not be given again.
  void keep(std::string_view bytes) {
    if (copy_fd_ < 0) {
      const char* dir = std::getenv("TMPDIR");
      copy_fd_ = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (copy_fd_ < 0) {
        throw OperationError(ErrorCode::printer_fault, "cannot keep the print job: " + reason(errno));
      }
      copy_size_ = 0;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          ::pwrite(copy_fd_, bytes.data() + done, bytes.size() - done, copy_size_ + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 ? errno : ENOSPC;
        throw OperationError(
            error == ENOSPC || error == EDQUOT ? ErrorCode::printer_no_paper : ErrorCode::printer_fault,
            "cannot keep the print job: " + reason(error));
      }
      done += static_cast<std::size_t>(n);
    }
    copy_size_ += static_cast<off_t>(bytes.size());
  }

  int send(std::string_view bytes) {
    const SigpipeBlocked blocked;
    // A page that the pipe holds at once (the command has taken all before it) is handed
    // over whole even when a signal ends the program meanwhile: that write cannot wait. A
    // longer one may wait for the command, and Ctrl-C must still end the program then.
    const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
    if (capacity > 0 && bytes.size() <= static_cast<std::size_t>(capacity) && !replaying_) {
      const EndingSignalsHeld whole_page;
      return write_all(fd_, bytes);
    }
    return write_all(fd_, bytes);
  }

  // Sends the whole job kept so far to the command just started.
  int replay() {
    replaying_ = true;
    const int error = replay_blocks();
    replaying_ = false;
    return error;
  }
  int replay_blocks() {
    char block[65536];
    for (off_t at = 0; at < copy_size_;) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(copy_size_ - at, sizeof block));
      const ssize_t n = ::pread(copy_fd_, block, want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      if (const int error = send(std::string_view(block, static_cast<std::size_t>(n))); error != 0) return error;
      at += n;
    }
    return 0;
  }

  void discard_copy() {
    if (copy_fd_ >= 0) ::close(copy_fd_);
    copy_fd_ = -1;
    copy_size_ = 0;
  }

  void start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) {
      throw OperationError(ErrorCode::printer_timeout,
                           "cannot start printer command " + command_ + ": " + reason(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::string shell_name = "sh";
    std::string dash_c = "-c";
    char* argv[] = {shell_name.data(), dash_c.data(), command_.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
      ::close(fds[1]);
      throw OperationError(ErrorCode::printer_timeout,
                           "cannot start printer command " + command_ + ": " + reason(error));
    }
    fd_ = fds[1];
    pid_ = pid;
  }

  // Waits until the command has read every byte written to it, or has ended. Returns false
  // when it ended with bytes unread. A command that reads nothing more keeps it waiting, as a
  // full pipe would.
  bool taken_by_command() {
    for (int round = 0;; ++round) {
      int unread = 0;
      if (::ioctl(fd_, FIONREAD, &unread) != 0) return true;  // cannot tell: as before
      if (unread == 0) return true;
      pollfd reader_gone{fd_, 0, 0};  // POLLERR: nobody holds the reading end any more
      if (round < 16) {
        sched_yield();  // a command that reads at once is usually done after a few turns
        if (::poll(&reader_gone, 1, 0) <= 0) continue;
      } else if (::poll(&reader_gone, 1, std::min(round - 15, 20)) <= 0) {
        continue;
      }
      if ((reader_gone.revents & POLLERR) == 0) continue;
      if (::ioctl(fd_, FIONREAD, &unread) != 0) return true;
      return unread == 0;
    }
  }

  // Closes the pipe and waits for the command. Returns its exit status, minus the signal
  // number that ended it, or 0 when no command ran.
  int finish() {
    if (fd_ < 0) return 0;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return 0;
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return 0;
  }

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int copy_fd_ = -1;
  off_t copy_size_ = 0;
  bool replaying_ = false;
};

}  // namespace

std::unique_ptr<PrinterDevice> open_printer(const std::string& destination) {
  if (!destination.empty() && destination.front() == '|') {
    return std::make_unique<PipePrinter>(destination.substr(1));
  }
  return std::make_unique<PathPrinter>(destination);
}

}  // namespace renewals::platform
