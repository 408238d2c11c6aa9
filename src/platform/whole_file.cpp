// The whole-file writer and the replacement of a whole file.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/locked_open.h"
#include "platform/output_folder.h"
#include "platform/retrying_io.h"

namespace renewals::platform {

namespace {

// Creates a new file exclusively as path + suffix + "-" + six random letters and digits.
// Returns its descriptor and sets name; throws OperationError naming `shown`.
int create_unique(const std::string& path, const std::string& suffix, mode_t mode, const std::string& shown,
                  std::string& name) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int round = 0; round < 100; ++round) {
    std::string candidate = path + suffix + "-";
    // sizeof letters counts the closing NUL: 37 - 1 = 36, so the index runs from 0 to 35.
    for (int i = 0; i < 6; ++i) candidate += letters[random() % (sizeof letters - 1)];
    const Opened opened = open_file(candidate, O_RDWR | O_CREAT | O_EXCL, mode, Links::only_own);
    if (opened.fd >= 0) {
      name = std::move(candidate);
      return opened.fd;
    }
    if (opened.error == EEXIST) continue;
    throw OperationError(
        opened.error == ENOSPC || opened.error == EDQUOT ? ErrorCode::disk_full : open_error_code(opened.error),
        failure_of(shown, opened.error));
  }
  throw OperationError(ErrorCode::device_io, failure_of(shown, EEXIST));
}

// Flushes the folder of path, so that a name just given or removed stays after a crash.
void sync_folder(const std::string& path) {
  // The folder is what stands before the last slash: "a/b" gives "a", "/b" gives "/" and a bare
  // "b" gives ".".
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the name has already changed by now, so a folder that cannot be opened or flushed
  // is not reported.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Opens an existing file in place, its bytes kept until the caller writes or truncates, or creates
// one under a temporary name beside path that becomes path only in publish(). Either way the
// writer returned holds a write lock.
WholeFileWriter WholeFileWriter::open(const std::string& path) {
  if (const Opened opened = open_regular_if_present(path, O_RDWR, Links::only_own); opened.fd >= 0) {
    lock_or_throw(opened.fd, F_WRLCK, path);
    return WholeFileWriter(opened.fd, path, path, false);
  } else if (struct stat st{}; ::lstat(path.c_str(), &st) == 0) {
    // Missing: a new file, unless something is at the name (a link to a missing file).
    throw_open_failure(path, opened.error);
  }
  std::string written;
  const int fd = create_unique(path, ".new", 0666, path, written);
  // The writer owns the descriptor and the temporary name before the lock is tried, so that
  // abandon() can give up both if it fails.
  WholeFileWriter file(fd, path, written, true);
  if (const int err = lock_whole_file(fd, F_WRLCK); err != 0) {
    file.abandon();
    throw OperationError(ErrorCode::permission_denied, failure_of(path, err));
  }
  return file;
}

WholeFileWriter WholeFileWriter::create_beside(const std::string& path, const std::string& suffix) {
  std::string written;
  const int fd = create_unique(path, suffix, 0600, path + suffix, written);
  // Its name is its own from the start: withdraw() removes it, abandon() keeps it.
  WholeFileWriter file(fd, written, written, true);
  file.published_ = true;
  return file;
}

WholeFileWriter::WholeFileWriter(int fd, std::string path, std::string written_path, bool created)
    : fd_(fd), path_(std::move(path)), written_path_(std::move(written_path)), created_(created) {}

WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      written_path_(std::move(other.written_path_)),
      created_(other.created_),
      published_(other.published_) {}

// Gives up the file held so far, which removes it if it was new and unpublished; the self check
// keeps an assignment to itself from doing that.
WholeFileWriter& WholeFileWriter::operator=(WholeFileWriter&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    written_path_ = std::move(other.written_path_);
    created_ = other.created_;
    published_ = other.published_;
  }
  return *this;
}

WholeFileWriter::~WholeFileWriter() { abandon(); }

namespace {

[[noreturn]] void closed(const std::string& path) {
  throw OperationError(ErrorCode::device_io, path + ": already closed");
}

}  // namespace

std::uint64_t WholeFileWriter::size() const {
  if (fd_ < 0) closed(path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw OperationError(ErrorCode::device_io, failure_of(path_, errno));
  return static_cast<std::uint64_t>(st.st_size);
}

void WholeFileWriter::read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  if (fd_ < 0) closed(path_);
  const Transfer read = read_all(fd_, bytes, offset);
  if (read.error != 0) throw OperationError(ErrorCode::device_io, failure_of(written_path_, read.error));
  // read_all reports the end of the file as a short count with error 0: 100 bytes asked for and 60
  // there give done 60, which is a failure here.
  if (!read.whole(bytes.size())) throw OperationError(ErrorCode::device_io, written_path_ + ": shorter than it was");
}

// Claims disk blocks ahead, so that a full disk shows before the writing starts; KEEP_SIZE leaves
// size() as it was. length counts from the start of the file, not from its end.
void WholeFileWriter::reserve(std::uint64_t length) {
  if (fd_ < 0) closed(path_);
  if (length == 0) return;
  int err =
      retrying_interrupted([&] { return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)); }) == 0
          ? 0
          : errno;
  // A file system that cannot reserve without growing the file: the portable call (which
  // extends it with zeros up to length), as the writing would.
  if (err == EOPNOTSUPP) err = ::posix_fallocate(fd_, 0, static_cast<off_t>(length));
  if (err == EOPNOTSUPP || err == EINVAL) return;  // nothing to reserve with: the writing tells
  if (err != 0) throw OperationError(write_error_code(err), failure_of(path_, err));
}

void WholeFileWriter::truncate(std::uint64_t size) {
  if (fd_ < 0) closed(path_);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    const int err = errno;
    throw OperationError(write_error_code(err), failure_of(path_, err));
  }
}

void WholeFileWriter::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) closed(path_);
  const Transfer written = write_all(fd_, bytes, offset);
  if (!written.whole(bytes.size())) {
    const int err = written.error != 0 ? written.error : ENOSPC;  // nothing written: the disk took no more
    throw OperationError(write_error_code(err), failure_of(path_, err));
  }
}

// publish() does not flush the file's bytes, so this comes before it: otherwise a crash could
// leave path naming contents that never reached the disk.
void WholeFileWriter::sync() {
  if (fd_ < 0) closed(path_);
  if (::fdatasync(fd_) != 0) {
    const int err = errno;
    throw OperationError(write_error_code(err), failure_of(path_, err));
  }
}

// Does nothing for a file opened in place or already published. The descriptor must still be open,
// so close() comes after this. A failed rename leaves published_ false, so abandon() still removes
// the temporary file.
void WholeFileWriter::publish(AtName at_name) {
  if (!created_ || published_) return;
  if (fd_ < 0) closed(path_);
  int err = 0;
  if (at_name == AtName::replace) {
    if (::rename(written_path_.c_str(), path_.c_str()) != 0) err = errno;
  } else if (::renameat2(AT_FDCWD, written_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
    err = errno;
    // link() also fails with EEXIST when path is taken, so this way too leaves a file already
    // there alone.
    if (err == EINVAL || err == ENOSYS) {
      // A file system without the exclusive rename: a second name, then the first one goes.
      err = ::link(written_path_.c_str(), path_.c_str()) == 0 ? 0 : errno;
      if (err == 0) ::unlink(written_path_.c_str());
    }
  }
  if (err == EEXIST) {
    throw OperationError(ErrorCode::permission_denied, path_ + ": created by another program meanwhile");
  }
  if (err != 0) throw OperationError(write_error_code(err), failure_of(path_, err));
  published_ = true;
  written_path_ = path_;
  sync_folder(path_);
}

void WholeFileWriter::close() {
  if (fd_ < 0) return;
  // Taken out of fd_ before the call, so that abandon() does not close it again after a failure:
  // Linux frees the descriptor even then, and its number may already belong to another file. EINTR
  // counts as closed for the same reason.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    throw OperationError(ErrorCode::device_io, failure_of(path_, err));
  }
}

// Removes a new file that was never published, then closes. The cleared path and the fd_ of -1
// make a second call do nothing, so the destructor may follow an explicit call.
void WholeFileWriter::abandon() noexcept {
  if (created_ && !published_ && !written_path_.empty()) {
    ::unlink(written_path_.c_str());
    written_path_.clear();
  }
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// Removes a published file only while its descriptor is open; after close() it stays. A file
// opened in place is just closed.
void WholeFileWriter::withdraw() noexcept {
  if (created_ && published_ && fd_ >= 0) {
    struct stat mine {};
    struct stat named {};
    // The name may by now belong to a file that another program put there, so it is removed only
    // if inode and device match the open descriptor's.
    if (::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev) {
      ::unlink(path_.c_str());
      sync_folder(path_);
    }
  }
  abandon();
}

void replace_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  OutputFolder folder(folder_part(path));
  ReplacementFile file(folder, name_part(path));
  const Transfer written = write_all(file.fd(), bytes, 0);
  // A short write with error 0 counts as a full disk, as in WholeFileWriter::write.
  if (!written.whole(bytes.size())) file.fail(written.error != 0 ? written.error : ENOSPC);
  file.publish();
}

}  // namespace renewals::platform
