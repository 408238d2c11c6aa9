// The operating system's record files and whole-file writers: POSIX open, pread/pwrite and
// open file description locks on the whole file, and the one mapping of their failures to
// the operator's error codes.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/signals.h"

namespace renewals::platform {

namespace {

std::string describe(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

ErrorCode open_error_code(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return ErrorCode::file_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return ErrorCode::permission_denied;
    default: return ErrorCode::device_io;
  }
}

ErrorCode lock_error_code(int err) {
  return (err == EAGAIN || err == EACCES) ? ErrorCode::permission_denied : ErrorCode::device_io;
}

ErrorCode write_error_code(int err) {
  return (err == ENOSPC || err == EDQUOT) ? ErrorCode::disk_full : ErrorCode::device_io;
}

// Locks the whole file, however long it grows, without waiting: type F_RDLCK (shared) or
// F_WRLCK (exclusive). Returns 0, or the errno of the refusal.
int lock_whole_file(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Read-ahead block of a file: the bytes of the file from offset cache_start_, cache_valid_ of
// them (fewer than the block when the file ended there when the block was read).
constexpr std::size_t block_size = 64 * 1024;

class PosixRecordFile final : public RecordFile {
 public:
  PosixRecordFile(int fd, std::string path, std::size_t record_length, OpenMode mode)
      : fd_(fd), path_(std::move(path)), record_length_(record_length), mode_(mode) {}

  ~PosixRecordFile() override {
    if (fd_ < 0) return;
    if (dirty_) ::fdatasync(fd_);
    ::close(fd_);
  }

  PosixRecordFile(const PosixRecordFile&) = delete;
  PosixRecordFile& operator=(const PosixRecordFile&) = delete;

  std::size_t read(int recno, std::span<std::uint8_t> buffer) override {
    check_open();
    check_size(buffer.size());
    const off_t offset = record_offset(recno);
    if (record_length_ > block_size) return read_direct(offset, buffer);
    const auto off = static_cast<std::uint64_t>(offset);
    if (!cached(off)) fill(off);
    const std::size_t from = static_cast<std::size_t>(off - cache_start_);
    const std::size_t have = from < cache_valid_ ? std::min(cache_valid_ - from, buffer.size()) : 0;
    std::memcpy(buffer.data(), cache_.get() + from, have);
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.end(), std::uint8_t{0});
    return have;
  }

  void write(int recno, std::span<const std::uint8_t> record) override {
    check_open();
    check_size(record.size());
    if (mode_ != OpenMode::read_write) {
      throw OperationError(ErrorCode::permission_denied, "write to " + path_ + ": opened for reading only");
    }
    const off_t offset = record_offset(recno);
    update_cache(static_cast<std::uint64_t>(offset), record);
    const EndingSignalsHeld whole_record;  // a signal that ends the program waits for the rest
    std::size_t done = 0;
    while (done < record.size()) {
      const ssize_t n = ::pwrite(fd_, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        cache_valid_ = 0;  // the file's content at this place is now unknown
        has_cache_ = false;
        throw OperationError(write_error_code(err),
                             describe("write record " + std::to_string(recno) + " of", path_, err));
      }
      if (n == 0) {
        has_cache_ = false;
        throw OperationError(ErrorCode::disk_full,
                             "write record " + std::to_string(recno) + " of " + path_ + ": nothing written");
      }
      dirty_ = true;
      done += static_cast<std::size_t>(n);
    }
  }

  void sync() override {
    check_open();
    if (::fdatasync(fd_) != 0) {
      const int err = errno;
      throw OperationError(write_error_code(err), describe("flush", path_, err));
    }
    dirty_ = false;
  }

  void close() override {
    if (fd_ < 0) return;
    if (dirty_) sync();  // throws, leaving the file open for a retry
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      const int err = errno;
      throw OperationError(ErrorCode::device_io, describe("close", path_, err));
    }
  }

  std::size_t record_length() const override { return record_length_; }

 private:
  void check_open() const {
    if (fd_ < 0) throw OperationError(ErrorCode::device_io, path_ + ": file is closed");
  }

  void check_size(std::size_t size) const {
    if (size != record_length_) {
      throw std::invalid_argument("record buffer of " + std::to_string(size) + " bytes for " + path_ +
                                  " with records of " + std::to_string(record_length_));
    }
  }

  off_t record_offset(int recno) const {
    if (recno < 1) {
      throw OperationError(ErrorCode::device_io, path_ + ": bad record number " + std::to_string(recno));
    }
    return static_cast<off_t>(recno - 1) * static_cast<off_t>(record_length_);
  }

  // Reads buffer.size() bytes at offset; bytes beyond the end of the file are zero.
  std::size_t read_direct(off_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done, offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        throw OperationError(ErrorCode::device_io, describe("read", path_, err));
      }
      if (n == 0) break;  // end of file
      done += static_cast<std::size_t>(n);
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::uint8_t{0});
    return done;
  }

  // Whether the record at offset lies wholly inside the cached block.
  bool cached(std::uint64_t offset) const {
    return has_cache_ && offset >= cache_start_ && offset + record_length_ <= cache_start_ + block_size;
  }

  void fill(std::uint64_t offset) {
    std::uint64_t start = offset / block_size * block_size;
    if (offset + record_length_ > start + block_size) start = offset;  // a record across a block edge
    // Left uninitialised: only the bytes read are ever used.
    if (!cache_) cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(block_size);
    has_cache_ = false;
    std::size_t done = 0;
    while (done < block_size) {
      const ssize_t n = ::pread(fd_, cache_.get() + done, block_size - done, static_cast<off_t>(start + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        throw OperationError(ErrorCode::device_io, describe("read", path_, err));
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    cache_start_ = start;
    cache_valid_ = done;
    has_cache_ = true;
  }

  // Our own write never leaves stale bytes in the cache: bytes inside the cached part are
  // updated; a write that changes the block beyond its cached part (the file grows) drops it.
  void update_cache(std::uint64_t offset, std::span<const std::uint8_t> record) {
    if (!has_cache_) return;
    const std::uint64_t end = offset + record.size();
    if (end <= cache_start_ || offset >= cache_start_ + block_size) return;  // elsewhere
    if (offset >= cache_start_ && end <= cache_start_ + cache_valid_) {
      std::memcpy(cache_.get() + (offset - cache_start_), record.data(), record.size());
    } else {
      has_cache_ = false;
    }
  }

  int fd_;
  std::string path_;
  std::size_t record_length_;
  OpenMode mode_;
  bool dirty_ = false;
  bool has_cache_ = false;
  std::uint64_t cache_start_ = 0;
  std::size_t cache_valid_ = 0;
  std::unique_ptr<std::uint8_t[]> cache_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool flushes_to_disk() const override { return true; }

  std::unique_ptr<RecordFile> open(const std::string& path, std::size_t record_length, OpenMode mode) override {
    if (record_length == 0) throw std::invalid_argument("record length 0 for " + path);
    const int flags = (mode == OpenMode::read_write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd;
    do {
      fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int err = errno;
      throw OperationError(open_error_code(err), describe("open", path, err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw OperationError(ErrorCode::device_io, "open " + path + ": not a regular file");
    }
    if (const int err = lock_whole_file(fd, mode == OpenMode::read_write ? F_WRLCK : F_RDLCK); err != 0) {
      ::close(fd);
      throw OperationError(lock_error_code(err), describe("lock", path, err));
    }
    return std::make_unique<PosixRecordFile>(fd, path, record_length, mode);
  }
};

}  // namespace

std::unique_ptr<FileSystem> posix_file_system() { return std::make_unique<PosixFileSystem>(); }

// ---- whole-file writer ----------------------------------------------------------------------

WholeFileWriter WholeFileWriter::open(const std::string& path) {
  // A new file is created exclusively, so that the file is known to be this open's own when
  // the lock is refused; an existing one is opened as it is, never truncated by the open.
  bool created = true;
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) {
    const int err = errno;
    throw OperationError(open_error_code(err), describe("create", path, err));
  }
  WholeFileWriter file(fd, path, created);
  if (const int err = lock_whole_file(fd, F_WRLCK); err != 0) {
    file.abandon();
    throw OperationError(lock_error_code(err), describe("lock", path, err));
  }
  return file;
}

WholeFileWriter::WholeFileWriter(int fd, std::string path, bool created)
    : fd_(fd), path_(std::move(path)), created_(created) {}

WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), created_(other.created_) {}

WholeFileWriter& WholeFileWriter::operator=(WholeFileWriter&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    created_ = other.created_;
  }
  return *this;
}

WholeFileWriter::~WholeFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void WholeFileWriter::truncate(std::uint64_t size) {
  if (fd_ < 0) throw OperationError(ErrorCode::device_io, path_ + ": file is closed");
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    const int err = errno;
    throw OperationError(write_error_code(err), describe("truncate", path_, err));
  }
}

void WholeFileWriter::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) throw OperationError(ErrorCode::device_io, path_ + ": file is closed");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;  // nothing written: the disk took no more
      throw OperationError(write_error_code(err), describe("write", path_, err));
    }
    done += static_cast<std::size_t>(n);
  }
}

void WholeFileWriter::sync() {
  if (fd_ < 0) throw OperationError(ErrorCode::device_io, path_ + ": file is closed");
  if (::fdatasync(fd_) != 0) {
    const int err = errno;
    throw OperationError(write_error_code(err), describe("flush", path_, err));
  }
}

void WholeFileWriter::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    throw OperationError(ErrorCode::device_io, describe("close", path_, err));
  }
}

void WholeFileWriter::abandon() noexcept {
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  if (created_) ::unlink(path_.c_str());
}

}  // namespace renewals::platform
