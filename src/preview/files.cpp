/*
 * Keeps bytes in a scratch file without a name and maps a file for reading, beside two checks on
 * output paths. A Spool is opened first, then filled by append() or append_from(), which share its
 * size and its first failure; once that is set, nothing more is written. The descriptor and size
 * it exposes are what MappedFile::map() takes, and done_before() then gives back memory as the
 * reading moves on.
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
#include <random>
#include <vector>

#include "platform/file_open.h"
#include "platform/retrying_io.h"

namespace renewals::preview {

// "/a/b.pdf" gives "/a", "/b.pdf" gives "/" and "b.pdf" gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void check_replaceable(const std::string& target) { check_replaceable_at(AT_FDCWD, target, target); }

void check_replaceable_at(int dir, const std::string& name, const std::string& shown) {
  if (name.empty() || name.back() == '/') throw PreviewError("cannot write \"" + shown + "\": not a file name");
  struct stat st {};
  // The link itself is examined, not its target. A name that cannot be examined, such as a missing
  // one, passes here and is left to the later write.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    throw PreviewError("cannot write " + shown + ": " +
                       (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file"));
  }
}

// --- Spool

Spool::~Spool() {
  if (fd_ >= 0) ::close(fd_);
}

void Spool::open(const std::string& folder) {
  platform::OutputFolder opened(folder);
  open(opened);
}

void Spool::open(platform::OutputFolder& folder) {
  int dir = -1;
  try {
    dir = folder.handle();
  } catch (const OperationError& failure) {
    throw PreviewError(std::string("cannot make a scratch file in ") + failure.what(), failure);
  }
  // O_TMPFILE makes a file that never has a name, so nothing is left in the folder even if the
  // program is killed.
  fd_ = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files on this file system: a name of its own, removed at once.
    std::random_device random;
    for (int round = 0; round < 100; ++round) {
      std::string name = ".renewals-spool.";
      for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + random() % 26);
      fd_ = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      // The open descriptor keeps the file alive without its name. Only a name already taken leads
      // to another round; other errors end the search.
      if (fd_ >= 0) ::unlinkat(dir, name.c_str(), 0);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
  }
  if (fd_ < 0) {
    // Saved first, because the call on the folder may change errno.
    const int failed = errno;
    folder.failed();
    throw PreviewError("cannot make a scratch file in " + folder.path() + ": " + platform::reason_in_words(failed),
                       failed);
  }
}

bool Spool::append(std::string_view bytes) {
  if (fd_ < 0 || failure_) return false;
  const platform::Transfer written = platform::write_all(fd_, bytes);
  // Bytes of a short write count too, so size_ matches what the file really holds.
  size_ += written.done;
  if (!written.whole(bytes.size())) {
    failure_.emplace(written.error != 0 ? std::string(std::strerror(written.error)) : std::string("nothing written"),
                     written.error);
    write_failed_ = true;
    return false;
  }
  return true;
}

bool Spool::append_from(int fd, std::uint64_t limit) {
  if (failure_) throw *failure_;
  if (fd_ < 0) throw PreviewError("no scratch file is open to copy into");
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A file is copied by the kernel, up to one byte past the limit.
    while (true) {
      // One byte more than allowed is asked for, to tell a full file from one too long: with limit
      // 10 and size_ 4, room is 7, and reaching 11 returns false. The limit covers what the spool
      // held before, not just this input.
      const std::uint64_t room = limit + 1 - std::min(size_, limit + 1);
      const ssize_t n = platform::retrying_interrupted([&] {
        // The null offsets make the kernel advance both descriptors' own positions, so the read
        // loop below can continue where a failed copy stopped.
        return ::copy_file_range(fd, nullptr, fd_, nullptr,
                                 static_cast<std::size_t>(std::min<std::uint64_t>(room, 1 << 30)), 0);
      });
      if (n < 0) break;  // not on these file systems: read and write below
      if (n == 0) return true;
      size_ += static_cast<std::uint64_t>(n);
      if (size_ > limit) return false;
    }
  }
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t n = platform::retrying_interrupted([&] { return ::read(fd, buffer.data(), buffer.size()); });
    if (n < 0) {
      const int failed = errno;
      failure_.emplace(std::strerror(failed), failed);
      throw *failure_;
    }
    if (n == 0) return true;
    // Here the piece that would cross the limit is not written at all, so size_ stays at or under
    // it.
    if (size_ + static_cast<std::uint64_t>(n) > limit) return false;
    if (!append(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) throw *failure_;
  }
}

// --- MappedFile

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

void MappedFile::map(int fd, std::uint64_t size) {
  // mmap refuses a length of zero; an empty file stays unmapped and bytes() is empty.
  if (size == 0) return;
  void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) {
    const int failed = errno;
    throw PreviewError(std::string("cannot read the printer output back: ") + std::strerror(failed), failed);
  }
  data_ = static_cast<char*>(at);
  size_ = static_cast<std::size_t>(size);
  ::madvise(data_, size_, MADV_SEQUENTIAL);
}

void MappedFile::done_before(const char* end) {
  if (data_ == nullptr || end <= data_) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to whole pages, since the page holding end is still being read: with 4096-byte
  // pages, an end at 10000 releases the first 8192 bytes. Released pages are read from the file
  // again if touched later.
  const std::size_t length = static_cast<std::size_t>(end - data_) / page * page;
  if (length < released_) released_ = 0;  // read again from an earlier place: a new pass
  if (length > released_) {
    ::madvise(data_ + released_, length - released_, MADV_DONTNEED);
    released_ = length;
  }
}

}  // namespace renewals::preview
