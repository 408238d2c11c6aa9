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
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/output_folder.h"
#include "platform/retrying_io.h"
#include "platform/signals.h"
#include "platform/worker.h"

extern char** environ;

namespace renewals::platform {

namespace {

std::string reason(int error) { return std::strerror(error); }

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
    Transfer sent;
    if (regular_) {
      // A printer file never holds half a page: a signal that ends the program waits for the
      // rest. (A device may block for as long as the printer is off line: it is not held.)
      const EndingSignalsHeld whole_page;
      sent = write_all(fd_, bytes);
    } else {
      sent = write_all(fd_, bytes);
    }
    if (sent.whole(bytes.size())) return;
    const std::size_t written = sent.done;
    const int error = sent.error != 0 ? sent.error : EIO;  // a write that took nothing
    // The caller sends the same bytes again: take back what part of them reached the file
    // (appended at its end, so the file was that much shorter before).
    struct stat st {};
    if (regular_ && ::fstat(fd_, &st) == 0 && static_cast<std::size_t>(st.st_size) >= written) {
      retrying_interrupted([&] { return ::ftruncate(fd_, st.st_size - static_cast<off_t>(written)); });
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
// whatever the size of the run. Each page is added to the block being filled (a copy in the
// program's memory, which costs next to nothing beside handing the page to the command). A
// full block is posted to a worker, which writes it to the file in one write while the
// program fills the next: four blocks, made once and used in turn, one hand-over per 256 KiB,
// so that the program waits for the disk only when three blocks are still being written. A
// page larger than a block is written to the file by the printing thread itself, once every
// block before it is there.
//
// A block that cannot be written (a full temporary disk) is kept with what of it reached the
// file, and the blocks after it wait: the failure is reported at the next hand-over or when
// the copy is needed whole (before a command is started again, or a page larger than a block
// is written); the page being added is then not kept (nor sent), and each "R", which gives
// that page again, writes the block on from where it stopped.
class JobCopy {
 public:
  explicit JobCopy(JobSpace& space) : space_(space) {}
  ~JobCopy() {
    worker_.drop();  // blocks not yet written are not wanted any more
    if (fd_ >= 0) ::close(fd_);
  }
  JobCopy(const JobCopy&) = delete;
  JobCopy& operator=(const JobCopy&) = delete;

  std::size_t size() const { return static_cast<std::size_t>(end_) + tail().size(); }

  /// Appends bytes. Throws OperationError (a printer code) when the copy cannot be kept;
  /// nothing of bytes is then kept.
  void append(std::string_view bytes) {
    if (!tail().empty() && tail().size() + bytes.size() > block_size) hand_over();
    if (bytes.size() >= block_size) {
      // A page larger than a block goes to the file as it is, once every block is there.
      settle();
      write_at_end(bytes);
      return;
    }
    std::string& block = tail();
    if (block.capacity() < block_size) block.reserve(block_size);
    block.append(bytes);
  }

  /// Takes the last n bytes back (the bytes of a page that the command did not get). Bytes
  /// beyond the block being filled are those of a page larger than a block, which this thread
  /// wrote to the file after every block.
  void drop_last(std::size_t n) {
    std::string& block = tail();
    const std::size_t from_tail = std::min(n, block.size());
    block.resize(block.size() - from_tail);
    n -= from_tail;
    end_ -= static_cast<off_t>(std::min(n, static_cast<std::size_t>(end_)));
  }

  /// Waits until the whole job is in the copy: a block that could not be written is reported
  /// (OperationError), or written on when it was reported before.
  void complete() { settle(); }

  /// Calls send with the whole job, block by block, until it returns an error; returns it, or
  /// 0. Throws OperationError when the copy cannot be completed.
  template <class Send>
  int replay(Send&& send) {
    settle();
    std::string block(std::min<std::size_t>(block_size, static_cast<std::size_t>(end_)), '\0');
    for (off_t at = 0; at < end_;) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(end_ - at, static_cast<off_t>(block.size())));
      const Transfer read = read_all(fd_, std::span<char>(block.data(), want), static_cast<std::uint64_t>(at));
      if (!read.whole(want)) return read.error != 0 ? read.error : EIO;
      if (const int error = send(std::string_view(block.data(), want)); error != 0) return error;
      at += static_cast<off_t>(want);
    }
    return send(std::string_view(tail()));
  }

  /// Forgets the job.
  void clear() {
    worker_.drop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    end_ = 0;
    big_written_ = 0;
    for (Block& block : blocks_) {
      block.bytes.clear();
      block.ticket = 0;
      block.written = 0;
    }
  }

 private:
  static constexpr std::size_t block_size = 256 * 1024;
  static constexpr std::size_t block_count = 4;

  struct Block {
    std::string bytes;
    Worker::Ticket ticket = 0;  // the worker's task that writes it; 0: none
    std::size_t written = 0;    // bytes of it that reached the file in tries that failed
  };

  std::string& tail() { return blocks_[filling_].bytes; }
  const std::string& tail() const { return blocks_[filling_].bytes; }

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

  // Writes bytes into the file at `at`; written counts what of them reached it in tries that
  // failed, so that the next try of the same bytes goes on from there. Throws OperationError.
  void write_at(std::string_view bytes, off_t at, std::size_t& written) const {
    while (written < bytes.size()) {
      const ssize_t n = retrying_interrupted([&] {
        return space_.write_at(fd_, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
      });
      if (n <= 0) fail(n < 0 ? errno : ENOSPC);
      written += static_cast<std::size_t>(n);
    }
    written = 0;
  }

  // A page larger than a block, by this thread, every block being in the file.
  void write_at_end(std::string_view bytes) {
    open_file();
    write_at(bytes, end_, big_written_);
    end_ += static_cast<off_t>(bytes.size());
  }

  // Waits until every block is in the file. A block the worker could not write is reported
  // once; asked again ("R"), the worker writes it on, and this waits for it.
  void settle() { worker_.wait(last_); }

  // Posts the full block to the worker; the next block, once the worker has written it, is
  // filled next. Nothing changes when it throws.
  void hand_over() {
    open_file();
    // A failure held is reported now; on "R" the block is written on and waited for.
    if (worker_.failed()) settle();
    const std::size_t next = (filling_ + 1) % block_count;
    worker_.wait(blocks_[next].ticket);
    Block& full = blocks_[filling_];
    const off_t at = end_;
    full.ticket = last_ = worker_.post([this, &full, at] { write_at(full.bytes, at, full.written); });
    end_ += static_cast<off_t>(full.bytes.size());
    filling_ = next;
    blocks_[next].bytes.clear();
    blocks_[next].ticket = 0;
  }

  JobSpace& space_;
  int fd_ = -1;
  off_t end_ = 0;                // bytes of the job in the file or posted to the worker for it
  std::size_t big_written_ = 0;  // bytes of a page larger than a block that reached the file
  std::array<Block, block_count> blocks_;
  std::size_t filling_ = 0;  // the block being filled: the job's last bytes
  Worker::Ticket last_ = 0;  // the last block posted
  Worker worker_;            // last: it is stopped before the blocks go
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
      const Transfer sent = write_all(fd_, bytes);  // the pipe is not waited for: EAGAIN when full
      if (sent.error != 0 && sent.error != EAGAIN) return sent.error;
      bytes.remove_prefix(sent.done);
    }
    while (!bytes.empty()) {
      pollfd writable{fd_, POLLOUT, 0};
      if (::poll(&writable, 1, -1) < 0) {
        if (errno != EINTR) return errno;
        // A signal that ends the program stops the wait: the program ends by it.
        throw_if_ending_signal();
        continue;
      }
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
    const Transfer read = read_all(errors_fd_, std::span<char>(buffer, static_cast<std::size_t>(size - from)),
                                   static_cast<std::uint64_t>(from));
    if (read.done == 0) return {};
    std::string_view text(buffer, read.done);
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
    if (retrying_interrupted([&] { return ::waitpid(pid_, &status, 0); }) < 0) return 0;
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
