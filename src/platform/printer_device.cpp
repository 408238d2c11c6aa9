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
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/output_folder.h"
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

// A file or a device, opened for appending at the first write of each job, relative to its
// folder, opened at the first job and again only after a failure.
class PathPrinter final : public PrinterDevice {
 public:
  explicit PathPrinter(std::string path)
      : path_(std::move(path)), folder_(folder_part(path_)), name_(name_part(path_)) {}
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
    folder_.failed();
    const bool full = error == ENOSPC || error == EDQUOT;
    const ErrorCode code = full ? ErrorCode::printer_no_paper : ErrorCode::printer_fault;
    // A device that is full is out of paper; a printer file, on a full disk.
    throw OperationError(code, full && !regular_ ? path_ + ": out of paper" : failure_of(path_, error));
  }

  void end_job() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) < 0 && errno != EINTR) throw OperationError(ErrorCode::printer_fault, failure_of(path_, errno));
  }

  void abandon_job() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  void open_device() {
    // The open never waits: a named pipe whose reader (a spooler) is not there would hold it
    // until one comes, so every path is opened without blocking and written as usual after;
    // only a printer device, which opened so would not report that it is off line, is opened
    // as it is. A symbolic link is followed only when it is the operator's or root's.
    int dir = -1;
    try {
      dir = folder_.handle(name_);
    } catch (const OperationError& error) {
      throw OperationError(ErrorCode::printer_timeout, error.what());
    }
    struct stat st {};
    const bool device = ::fstatat(dir, name_.c_str(), &st, 0) == 0 && S_ISCHR(st.st_mode);
    const Opened opened =
        open_file_at(dir, name_, O_WRONLY | O_APPEND | O_CREAT | (device ? 0 : O_NONBLOCK), 0644, Links::only_own);
    if (opened.fd < 0) {
      folder_.failed();
      // A named pipe that nobody reads refuses a write-only open without blocking.
      throw OperationError(ErrorCode::printer_timeout, opened.error == ENXIO && !device
                                                           ? path_ + ": nothing reads it"
                                                           : failure_of(path_, opened.error));
    }
    fd_ = opened.fd;
    if (!device) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    struct stat at_open {};
    regular_ = ::fstat(fd_, &at_open) == 0 && S_ISREG(at_open.st_mode);
  }

  std::string path_;
  OutputFolder folder_;
  std::string name_;
  int fd_ = -1;
  bool regular_ = false;  // a regular file, whose partly written page can be taken back
};

// While a print command's job is open, SIGPIPE is ignored: a write to a pipe whose reader is
// gone fails with EPIPE instead of ending the program. The command itself is started with
// the signal's default action.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &before_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &before_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction before_ {};
};

// The temporary folder's file for a print command's job.
class TemporaryJobSpace final : public JobSpace {
 public:
  std::string folder() const override {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
  }
  int make_file() override {
    const int fd = ::open(folder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : -errno;
  }
  ssize_t write_at(int fd, const char* bytes, std::size_t size, off_t at) override {
    return ::pwrite(fd, bytes, size, at);
  }
};

// The bytes of a print job as far as it went, so that the job can be given again whole: the
// last ones in memory, the rest in an unnamed temporary file, so that memory stays small
// whatever the size of the run. Each page is added to the block in memory (a copy in the
// program's memory, which costs next to nothing beside handing the page to the command). A
// full block is given to a second thread, which writes it to the file in one write while the
// program fills the other block: two blocks, made once and used in turn, one hand-over per
// 256 KiB. A page larger than a block is written to the file by the printing thread itself.
//
// A block that cannot be written (a full temporary disk) is kept with what of it reached the
// file: the failure is reported at the next page, which is then not kept (nor sent), and each
// "R", which gives that page again, writes the block on from where it stopped.
class JobCopy {
 public:
  explicit JobCopy(JobSpace& space) : space_(space) {}
  ~JobCopy() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  JobCopy(const JobCopy&) = delete;
  JobCopy& operator=(const JobCopy&) = delete;

  std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(in_file_) + spare_.size() + tail_.size();
  }

  /// Appends bytes. Throws OperationError (a printer code) when the copy cannot be kept;
  /// nothing of bytes is then kept.
  void append(std::string_view bytes) {
    if (!tail_.empty() && tail_.size() + bytes.size() > block_size) hand_over();
    if (bytes.size() >= block_size) {
      // A page larger than a block goes to the file as it is, the blocks being empty.
      settle();
      write_at_end(bytes, big_written_);
      return;
    }
    if (tail_.capacity() < block_size) tail_.reserve(block_size);
    tail_.append(bytes);
  }

  /// Takes the last n bytes back (the bytes of a page that the command did not get).
  void drop_last(std::size_t n) {
    const std::size_t from_tail = std::min(n, tail_.size());
    tail_.resize(tail_.size() - from_tail);
    n -= from_tail;
    if (n == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    const std::size_t from_spare = std::min(n, spare_.size());
    spare_.resize(spare_.size() - from_spare);
    n -= from_spare;
    in_file_ -= static_cast<off_t>(std::min(n, static_cast<std::size_t>(in_file_)));
  }

  /// Waits until the whole job is in the copy: a block that could not be written is reported
  /// (OperationError), or written on when it was reported before.
  void complete() { settle(); }

  /// Calls send with the whole job, block by block, until it returns an error; returns it, or
  /// 0. Throws OperationError when the copy cannot be completed.
  template <class Send>
  int replay(Send&& send) {
    settle();
    std::string block(std::min<std::size_t>(block_size, static_cast<std::size_t>(in_file_)), '\0');
    for (off_t at = 0; at < in_file_;) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(in_file_ - at, static_cast<off_t>(block.size())));
      const ssize_t n = ::pread(fd_, block.data(), want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      if (const int error = send(std::string_view(block.data(), static_cast<std::size_t>(n))); error != 0) {
        return error;
      }
      at += n;
    }
    return send(std::string_view(tail_));
  }

  /// Forgets the job.
  void clear() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !busy_; });
      in_file_ = 0;
      spare_.clear();
      spare_written_ = 0;
      failure_ = 0;
      reported_ = false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    big_written_ = 0;
    tail_.clear();
  }

 private:
  static constexpr std::size_t block_size = 256 * 1024;

  [[noreturn]] void fail(int error) const {
    throw OperationError(error == ENOSPC || error == EDQUOT ? ErrorCode::printer_no_paper : ErrorCode::printer_fault,
                         "cannot keep the print job in " + space_.folder() + ": " + reason_in_words(error));
  }

  void open_file() {
    if (fd_ >= 0) return;
    const int fd = space_.make_file();
    if (fd < 0) fail(-fd == ENOENT ? no_such_folder : -fd);
    fd_ = fd;
  }

  // Writes bytes at the end of the job in the file; written counts what of them reached it in
  // tries that failed, so that the next try of the same bytes goes on from there. Returns 0
  // or the errno of the write that failed. Only while the writer is idle.
  int write_at(std::string_view bytes, off_t at, std::size_t& written) {
    while (written < bytes.size()) {
      const ssize_t n =
          space_.write_at(fd_, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : ENOSPC;
      written += static_cast<std::size_t>(n);
    }
    return 0;
  }

  void write_at_end(std::string_view bytes, std::size_t& written) {
    open_file();
    if (const int error = write_at(bytes, in_file_, written); error != 0) fail(error);
    in_file_ += static_cast<off_t>(bytes.size());
    written = 0;
  }

  // Waits until the writer is idle and the spare block is in the file. A block the writer
  // could not write is reported once, then written on by this thread at each call after.
  void settle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    if (failure_ == 0) return;
    if (!reported_) {
      reported_ = true;
      fail(failure_);
    }
    if (const int error = write_at(spare_, in_file_, spare_written_); error != 0) fail(error);
    in_file_ += static_cast<off_t>(spare_.size());
    spare_.clear();
    spare_written_ = 0;
    failure_ = 0;
    reported_ = false;
  }

  // Gives the full tail to the writer, the empty spare block becoming the tail.
  void hand_over() {
    open_file();
    settle();
    if (!writer_.joinable()) writer_ = std::thread([this] { write_blocks(); });
    {
      const std::lock_guard lock(mutex_);
      std::swap(tail_, spare_);
      busy_ = true;
    }
    changed_.notify_all();
  }

  // The second thread: writes the spare block at the end of the file.
  void write_blocks() {
    block_ending_signals_in_this_thread();
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return busy_ || stopping_; });
      if (!busy_) return;
      const off_t at = in_file_;
      std::size_t written = 0;
      lock.unlock();
      const int error = write_at(spare_, at, written);
      lock.lock();
      if (error == 0) {
        in_file_ += static_cast<off_t>(spare_.size());
        spare_.clear();
      } else {
        failure_ = error;
        spare_written_ = written;
      }
      busy_ = false;
      changed_.notify_all();
    }
  }

  JobSpace& space_;
  int fd_ = -1;
  std::string tail_;             // the job's last bytes, less than a block
  std::size_t big_written_ = 0;  // bytes of a page larger than a block that reached the file
  mutable std::mutex mutex_;     // guards what follows
  std::condition_variable changed_;
  off_t in_file_ = 0;              // bytes of the job in the file
  std::string spare_;              // the block being written, or one that could not be
  std::size_t spare_written_ = 0;  // bytes of a spare block that failed that reached the file
  bool busy_ = false;              // the writer is writing the spare block
  int failure_ = 0;                // errno of the spare block's write that failed
  bool reported_ = false;          // that failure was reported
  bool stopping_ = false;
  std::thread writer_;
};

// A command run by /bin/sh -c for each job, its standard input the job's bytes: each run's
// output is one job. Each page is handed to the command's pipe as soon as it is finished;
// the program goes on while the command reads it. The job's bytes are also kept (JobCopy), so
// that a command that fails can be run again on "R" with the whole job and nothing the run
// printed is lost: a reader gone in the middle of the job (the next page's write fails), a
// command that ends without reading all it was given, or one that exits with an error at the
// end of the job (as lp does when the spooler refuses the job). What the command writes on its
// standard error is kept too; its last line names the fault.
class PipePrinter final : public PrinterDevice {
 public:
  PipePrinter(std::string command, JobSpace& space) : command_(std::move(command)), copy_(space) {}
  ~PipePrinter() override {
    finish();
    copy_.clear();
    if (errors_fd_ >= 0) ::close(errors_fd_);
  }

  void write(std::string_view bytes) override {
    if (bytes.empty()) return;
    const bool fresh = fd_ < 0;
    // A command is started afresh only on a whole copy of the job so far.
    if (fresh) copy_.complete();
    // A copy that fails keeps nothing of these bytes: "R" gives them again.
    copy_.append(bytes);
    if (fresh) {
      try {
        start();
      } catch (const OperationError&) {
        copy_.drop_last(bytes.size());
        throw;
      }
    }
    // A command started afresh gets the whole job so far, these bytes included.
    const int error = fresh ? replay() : send(bytes);
    if (error == 0) return;
    // The command is gone or broken: these bytes are taken back from the copy, and the retry
    // starts the command anew with the whole job.
    const std::string said = finish_with_message();
    copy_.drop_last(bytes.size());
    throw OperationError(ErrorCode::printer_fault,
                         "cannot write to printer command " + command_ + ": " + reason(error) + said);
  }

  void end_job() override {
    if (fd_ < 0 && copy_.size() == 0) return;
    if (fd_ < 0) {
      // The last run of the command failed: run it again on the whole job.
      copy_.complete();
      start();
      if (const int error = replay(); error != 0) {
        const std::string said = finish_with_message();
        throw OperationError(ErrorCode::printer_fault,
                             "cannot write to printer command " + command_ + ": " + reason(error) + said);
      }
    }
    // The job is done when the command has read every byte of it and ended well.
    if (!taken_by_command()) {
      const std::string said = finish_with_message();
      throw OperationError(ErrorCode::printer_fault,
                           "printer command " + command_ + " ended before reading everything" + said);
    }
    const int status = finish();
    if (status != 0) {
      const std::string how = status > 0 ? "exited with status " + std::to_string(status)
                                         : "was ended by signal " + std::to_string(-status);
      throw OperationError(ErrorCode::printer_fault, "printer command " + command_ + " " + how + last_error_line());
    }
    copy_.clear();
  }

  void abandon_job() override {
    finish();
    copy_.clear();
  }

 private:
  static constexpr int pipe_size = 1024 * 1024;

  // Hands bytes to the command. What the pipe takes at once is handed over with the ending
  // signals held, so that a page is not cut by Ctrl-C; when the pipe is full the rest waits
  // for the command with the signals free, so that Ctrl-C still ends a command that hangs.
  // Returns 0, or the errno of the write that failed.
  int send(std::string_view bytes) {
    {
      const EndingSignalsHeld whole_page;
      while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
          if (errno == EINTR) continue;
          if (errno == EAGAIN) break;
          return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    while (!bytes.empty()) {
      pollfd writable{fd_, POLLOUT, 0};
      if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return errno;
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return errno;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
  }

  // Sends the whole job kept so far to the command just started.
  int replay() {
    return copy_.replay([this](std::string_view bytes) { return send(bytes); });
  }

  void start() {
    if (!sigpipe_) sigpipe_.emplace();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) {
      throw OperationError(ErrorCode::printer_timeout,
                           "cannot start printer command " + command_ + ": " + reason(errno));
    }
    const char* dir = std::getenv("TMPDIR");
    if (errors_fd_ >= 0) ::close(errors_fd_);
    errors_fd_ = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    if (errors_fd_ >= 0) posix_spawn_file_actions_adddup2(&actions, errors_fd_, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string shell_name = "sh";
    std::string dash_c = "-c";
    char* argv[] = {shell_name.data(), dash_c.data(), command_.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
      ::close(fds[1]);
      throw OperationError(ErrorCode::printer_timeout,
                           "cannot start printer command " + command_ + ": " + reason(error));
    }
    // Pages are handed over without waiting for the command; a full pipe is waited for in send.
    // A larger pipe lets the command take many pages at a time (the system may refuse it).
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETPIPE_SZ, pipe_size);
    fd_ = fds[1];
    pid_ = pid;
  }

  // Waits until the command has read every byte written to it, or has ended. Returns false
  // when it ended with bytes unread. A command that reads nothing more keeps it waiting, as a
  // full pipe would; the ending signals are not held here.
  bool taken_by_command() {
    for (int round = 0;; ++round) {
      int unread = 0;
      if (::ioctl(fd_, FIONREAD, &unread) != 0) return true;  // cannot tell: as before
      if (unread == 0) return true;
      pollfd reader_gone{fd_, 0, 0};  // POLLERR: nobody holds the reading end any more
      if (::poll(&reader_gone, 1, std::min(round, 20)) <= 0) continue;
      if ((reader_gone.revents & POLLERR) == 0) continue;
      if (::ioctl(fd_, FIONREAD, &unread) != 0) return true;
      return unread == 0;
    }
  }

  // The command's last line on its standard error, as ": LINE" (empty when it wrote none):
  // its own words for the fault, shown with the error instead of on the screen.
  std::string last_error_line() const {
    if (errors_fd_ < 0) return {};
    char buffer[4096];
    const off_t size = ::lseek(errors_fd_, 0, SEEK_END);
    if (size <= 0) return {};
    const off_t from = std::max<off_t>(0, size - static_cast<off_t>(sizeof buffer));
    const ssize_t n = ::pread(errors_fd_, buffer, static_cast<std::size_t>(size - from), from);
    if (n <= 0) return {};
    std::string_view text(buffer, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    const auto line_start = text.find_last_of('\n');
    if (line_start != std::string_view::npos) text.remove_prefix(line_start + 1);
    if (text.empty()) return {};
    std::string line(text.substr(0, 200));
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return ": " + line;
  }

  // finish(), then the command's last error line.
  std::string finish_with_message() {
    finish();
    return last_error_line();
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
  JobCopy copy_;
  int errors_fd_ = -1;  // the standard error of the command's last run
  std::optional<SigpipeIgnored> sigpipe_;
};

}  // namespace

JobSpace& temporary_job_space() {
  static TemporaryJobSpace space;
  return space;
}

std::unique_ptr<PrinterDevice> open_printer_keeping_jobs_in(const std::string& destination, JobSpace& space) {
  if (!destination.empty() && destination.front() == '|') {
    return std::make_unique<PipePrinter>(destination.substr(1), space);
  }
  return std::make_unique<PathPrinter>(destination);
}

std::unique_ptr<PrinterDevice> open_printer(const std::string& destination) {
  return open_printer_keeping_jobs_in(destination, temporary_job_space());
}

}  // namespace renewals::platform
