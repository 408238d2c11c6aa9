/*
 * Writes files so that a target changes only by a final rename, gathers bytes in a nameless
 * scratch file, and maps a file for reading. ReplacingFile goes from open, which makes a temporary
 * beside the target, to commit, which puts it in the target's place; without a successful commit
 * the destructor removes the temporary. Spool counts what it takes in size_ and refuses appends
 * after a write error. MappedFile lets a reader give back the pages it has passed.
 */
#include "preview/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace renewals::preview {

namespace {

std::string reason() { return std::strerror(errno); }

std::string base_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Gives "a" for "a/b", "/" for "/b" and "." for a bare "b", so the result can be used as a folder
// in each case.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool replaceable(const std::string& target, std::string& error) {
  if (target.empty() || target.back() == '/') {
    error = "cannot write \"" + target + "\": not a file name";
    return false;
  }
  struct stat st {};
  // lstat looks at a link itself, not at what it points to, because the rename in commit replaces
  // the link. A target that does not exist passes.
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error = "cannot write " + target + ": " + (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  return true;
}

// --- ReplacingFile

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  // The name is still set only when no commit succeeded.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::open(const std::string& target, std::string& error) {
  target_ = target;
  if (!replaceable(target, error)) return false;
  // A short name beside the target, however long the target's own name.
  std::string name = "." + base_of(target).substr(0, 200) + ".XXXXXX";
  // The temporary shares the target's folder because rename cannot cross file systems. Its name
  // has at most 1 + 200 + 7 = 208 bytes.
  std::string path = folder_of(target) + "/" + name;
  std::vector<char> pattern(path.begin(), path.end());
  pattern.push_back('\0');
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error_number_ = errno;
    error = "cannot write " + target + ": " + reason();
    return false;
  }
  fd_ = fd;
  temporary_ = pattern.data();
  return true;
}

bool ReplacingFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = "cannot write " + target_ + ": not open";
    return false;
  }
  mode_t mode = 0;
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so the second call puts it back. A mask of 022
    // gives a new file mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // mkostemp made the file private to its owner, so the mode is set here. The sync comes before
  // the rename so that the target's name does not pass to contents still unwritten.
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
    error_number_ = errno;
    error = "cannot write " + target_ + ": " + reason();
    return false;
  }
  const int closed = ::close(fd_);
  // Forgotten even when close failed, so that the destructor does not close the same number again.
  fd_ = -1;
  if (closed != 0) {
    error_number_ = errno;
    error = "cannot write " + target_ + ": " + reason();
    return false;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_number_ = errno;
    error = "cannot write " + target_ + ": " + reason();
    return false;
  }
  temporary_.clear();
  return true;
}

// --- Spool

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

bool Spool::open(const std::string& folder, std::string& error) {
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These errors mean that the kernel or the file system has no O_TMPFILE. A named file unlinked
  // at once serves the same way: its space is freed when the descriptor closes.
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string path = folder + "/.renewals-spool.XXXXXX";
    std::vector<char> pattern(path.begin(), path.end());
    pattern.push_back('\0');
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern.data());
  }
  if (fd_ < 0) {
    error = "cannot make a scratch file in " + folder + ": " + reason();
    return false;
  }
  return true;
}

bool Spool::append(std::string_view bytes) {
  // After a failed write nothing more is taken, so the spool has no gap in its middle.
  if (fd_ < 0 || !error_.empty()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? reason() : std::string("nothing written");
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool Spool::append_from(int fd, std::uint64_t limit, bool& too_long) {
  too_long = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && error_.empty()) {
    // A file is copied by the kernel, up to one byte past the limit.
    while (true) {
      // With a limit of 100 and 40 bytes held, room is 61: a copy that fills it brings size_ to
      // 101, which shows that the source is too long.
      const std::uint64_t room = limit + 1 - std::min(size_, limit + 1);
      const ssize_t n = ::copy_file_range(fd, nullptr, fd_, nullptr,
                                          static_cast<std::size_t>(std::min<std::uint64_t>(room, 1 << 30)), 0);
      if (n < 0 && errno == EINTR) continue;
      // Both file offsets have moved past whatever was copied, so the loop below continues from
      // there.
      if (n < 0) break;  // not on these file systems: read and write below
      if (n == 0) return true;
      size_ += static_cast<std::uint64_t>(n);
      if (size_ > limit) {
        too_long = true;
        return false;
      }
    }
  }
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = reason();
      return false;
    }
    if (n == 0) return true;
    // Checked before appending, so here the chunk that would cross the limit is left out entirely.
    if (size_ + static_cast<std::uint64_t>(n) > limit) {
      too_long = true;
      return false;
    }
    if (!append(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  }
}

// --- MappedFile

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

bool MappedFile::map(int fd, std::uint64_t size, std::string& error) {
  // mmap refuses a length of zero, so an empty file leaves data_ null, which done_before and the
  // destructor check for.
  if (size == 0) return true;
  void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) {
    error = "cannot read the printer output back: " + reason();
    return false;
  }
  data_ = static_cast<char*>(at);
  size_ = static_cast<std::size_t>(size);
  ::madvise(data_, size_, MADV_SEQUENTIAL);
  return true;
}

void MappedFile::done_before(const char* end) {
  if (data_ == nullptr || end <= data_) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to whole pages, since the page holding end may still be in use: with pages of
  // 4096 bytes, an end at 10000 gives 8192.
  const std::size_t length = static_cast<std::size_t>(end - data_) / page * page;
  if (length < released_) released_ = 0;  // read again from an earlier place: a new pass
  // Only the pages since the last call are dropped. The mapping is read-only and backed by the
  // file, so a dropped page is read in again if touched.
  if (length > released_) {
    ::madvise(data_ + released_, length - released_, MADV_DONTNEED);
    released_ = length;
  }
}

}  // namespace renewals::preview
