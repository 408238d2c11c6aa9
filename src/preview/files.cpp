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
#include <random>
#include <vector>

#include "platform/file_open.h"
#include "platform/retrying_io.h"

namespace renewals::preview {

namespace {

std::string reason() { return std::strerror(errno); }

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool replaceable(const std::string& target, std::string& error) {
  return replaceable_at(AT_FDCWD, target, target, error);
}

bool replaceable_at(int dir, const std::string& name, const std::string& shown, std::string& error) {
  if (name.empty() || name.back() == '/') {
    error = "cannot write \"" + shown + "\": not a file name";
    return false;
  }
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error = "cannot write " + shown + ": " + (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  return true;
}

// --- Spool

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

bool Spool::open(const std::string& folder, std::string& error) {
  platform::OutputFolder opened(folder);
  return open(opened, error);
}

bool Spool::open(platform::OutputFolder& folder, std::string& error) {
  int dir = -1;
  try {
    dir = folder.handle();
  } catch (const std::exception& failure) {
    error = std::string("cannot make a scratch file in ") + failure.what();
    return false;
  }
  fd_ = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files on this file system: a name of its own, removed at once.
    std::random_device random;
    for (int round = 0; round < 100; ++round) {
      std::string name = ".renewals-spool.";
      for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + random() % 26);
      fd_ = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ >= 0) ::unlinkat(dir, name.c_str(), 0);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
  }
  if (fd_ < 0) {
    folder.failed();
    error = "cannot make a scratch file in " + folder.path() + ": " + platform::reason_in_words(errno);
    return false;
  }
  return true;
}

bool Spool::append(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) return false;
  const platform::Transfer written = platform::write_all(fd_, bytes);
  size_ += written.done;
  if (!written.whole(bytes.size())) {
    error_ = written.error != 0 ? std::string(std::strerror(written.error)) : std::string("nothing written");
    write_failed_ = true;
    return false;
  }
  return true;
}

bool Spool::append_from(int fd, std::uint64_t limit, bool& too_long) {
  too_long = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && error_.empty()) {
    // A file is copied by the kernel, up to one byte past the limit.
    while (true) {
      const std::uint64_t room = limit + 1 - std::min(size_, limit + 1);
      const ssize_t n = platform::retrying_interrupted([&] {
        return ::copy_file_range(fd, nullptr, fd_, nullptr,
                                 static_cast<std::size_t>(std::min<std::uint64_t>(room, 1 << 30)), 0);
      });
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
    const ssize_t n = platform::retrying_interrupted([&] { return ::read(fd, buffer.data(), buffer.size()); });
    if (n < 0) {
      error_ = reason();
      return false;
    }
    if (n == 0) return true;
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
  const std::size_t length = static_cast<std::size_t>(end - data_) / page * page;
  if (length < released_) released_ = 0;  // read again from an earlier place: a new pass
  if (length > released_) {
    ::madvise(data_ + released_, length - released_, MADV_DONTNEED);
    released_ = length;
  }
}

}  // namespace renewals::preview
