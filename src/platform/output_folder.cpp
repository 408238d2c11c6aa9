/*
 * Writes a file beside its target and renames it into place, relative to a folder descriptor that
 * OutputFolder keeps open. ReplacementFile duplicates that descriptor in make(), the caller writes
 * to fd(), and publish() sets the mode, flushes, names the file if it has no name yet, and renames
 * it. fail() marks the shared folder, so that its next handle() opens it again. The OutputFolder
 * is held by reference and must outlive the ReplacementFile.
 */
#include "platform/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/signals.h"

namespace renewals::platform {

namespace {

ErrorCode code_of(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorCode::disk_full;
    case ENOENT:
    case no_such_folder: return ErrorCode::file_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case link_of_another_user:
    case link_to_link: return ErrorCode::permission_denied;
    default: return ErrorCode::device_io;
  }
}

// The process's umask, read without changing it where the system tells it.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stoul skips the blank after the colon and reads octal: 0022 gives the mask 022.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  // umask(2) tells the mask only by setting another, so the old one is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Six letters and digits for a temporary name.
std::string random_letters() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string text;
  // sizeof counts the closing NUL too: 37 - 1 leaves the 36 characters to choose from.
  for (int i = 0; i < 6; ++i) text += letters[random() % (sizeof letters - 1)];
  return text;
}

// A temporary name beside name: ".NAME.XXXXXX", short however long the name.
std::string temporary_name(const std::string& name) { return "." + name.substr(0, 200) + "." + random_letters(); }

}  // namespace

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the substr below would give an empty text instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- OutputFolder

OutputFolder::OutputFolder(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  if (path_.empty()) path_ = ".";
}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), reopen_(other.reopen_) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    reopen_ = other.reopen_;
  }
  return *this;
}

std::string OutputFolder::path_of(const std::string& name) const {
  if (path_ == ".") return name;
  // Only the root still ends in a slash after the constructor: "/" and "a" give "/a", not "//a".
  return path_.back() == '/' ? path_ + name : path_ + "/" + name;
}

int OutputFolder::handle(const std::string& name) {
  if (fd_ >= 0 && !reopen_) return fd_;
  const Opened opened = open_folder(path_);
  if (opened.fd < 0) {
    throw OperationError(code_of(opened.error), failure_of(name.empty() ? path_ : path_of(name), opened.error));
  }
  // The old descriptor goes only once the new one is open. When the open fails, reopen_ keeps its
  // value and the next call tries again.
  if (fd_ >= 0) ::close(fd_);
  fd_ = opened.fd;
  reopen_ = false;
  return fd_;
}

mode_t replacement_mode(int dir, const std::string& name) {
  struct stat st {};
  // Looks at the name itself: a link there is not S_ISREG, so its target's mode is not taken over.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    return st.st_mode & 0777;
  }
  // With a umask of 022 this is 0644.
  return 0666 & ~current_umask();
}

// ---- ReplacementFile

ReplacementFile::ReplacementFile(OutputFolder& folder, std::string name)
    : folder_(folder), name_(std::move(name)), shown_(folder.path_of(name_)) {
  // The destructor does not run when the constructor throws, so dir_ is closed here; make() never
  // throws with fd_ open.
  try {
    make();
  } catch (...) {
    if (dir_ >= 0) ::close(dir_);
    throw;
  }
}

void ReplacementFile::make() {
  // A descriptor of its own: the folder may be opened again while this file is written.
  dir_ = ::fcntl(folder_.handle(name_), F_DUPFD_CLOEXEC, 0);
  if (dir_ < 0) fail(errno);
  fd_ = ::openat(dir_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  const int error = errno;
  // A folder removed since it was opened takes no file (EPERM, ENOENT): the folder is missing.
  struct stat st {};
  if (::fstat(dir_, &st) == 0 && st.st_nlink == 0) fail(no_such_folder);
  // fstat may have changed errno; the tests below are about the openat.
  errno = error;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
  // A file system without unnamed files: a temporary name from the start.
  for (int round = 0; round < 100; ++round) {
    std::string candidate = temporary_name(name_);
    // O_EXCL refuses a name already taken, even by a link, and the next round draws another. Mode
    // 0600 keeps other users out until publish() sets the final one.
    fd_ = ::openat(dir_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      return;
    }
    if (errno == ENOENT || errno == ENOTDIR) fail(no_such_folder);
    if (errno != EEXIST) fail(errno);
  }
  fail(EEXIST);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  // Needs dir_ still open. After a successful rename temporary_ is empty, so the published file is
  // not touched.
  if (!temporary_.empty()) ::unlinkat(dir_, temporary_.c_str(), 0);
  if (dir_ >= 0) ::close(dir_);
}

void ReplacementFile::fail(int error_number) {
  folder_.failed();
  throw OperationError(code_of(error_number), failure_of(shown_, error_number));
}

void ReplacementFile::publish() {
  if (fd_ < 0) throw OperationError(ErrorCode::device_io, shown_ + ": already closed");
  if (::fchmod(fd_, replacement_mode(dir_, name_)) != 0) fail(errno);
  // Flushed before the rename, so that a crash does not leave the name on a file whose data never
  // reached the disk.
  if (::fsync(fd_) != 0) fail(errno);
  {
    // The temporary name lives only from here to the rename: a signal that ends the program
    // waits for the rest.
    const EndingSignalsHeld named;
    if (temporary_.empty()) {
      const std::string own = "/proc/self/fd/" + std::to_string(fd_);
      for (int round = 0; round < 100 && temporary_.empty(); ++round) {
        std::string candidate = temporary_name(name_);
        // AT_EMPTY_PATH needs a privilege; the descriptor's link in /proc does not.
        int linked = ::linkat(fd_, "", dir_, candidate.c_str(), AT_EMPTY_PATH);
        // EEXIST only means the name is taken, so it skips the second way and draws a new name.
        if (linked != 0 && errno != EEXIST) {
          linked = ::linkat(AT_FDCWD, own.c_str(), dir_, candidate.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (linked == 0) {
          // Kept at once, so that the destructor removes the name if the rename fails.
          temporary_ = std::move(candidate);
        } else if (errno != EEXIST) {
          fail(errno);
        }
      }
      if (temporary_.empty()) fail(EEXIST);
    }
    if (::renameat(dir_, temporary_.c_str(), dir_, name_.c_str()) != 0) fail(errno);
    temporary_.clear();
  }
  ::fsync(dir_);
  // fd_ is given up before the close, so that the destructor does not close the same number again
  // if fail() throws.
  const int fd = std::exchange(fd_, -1);
  // On Linux the descriptor is released even when close reports EINTR, so that is no failure.
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

}  // namespace renewals::platform
