// The operating system's record files and whole-file writers: POSIX open, pread/pwrite and
// open file description locks on the whole file, and the one mapping of their failures to
// the operator's error codes.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/output_folder.h"
#include "platform/retrying_io.h"
#include "platform/signals.h"

namespace renewals::platform {

namespace {

// "PATH: REASON (record N)".
std::string failure_at(const std::string& path, int err, int recno) {
  return failure_of(path, err) + " (record " + std::to_string(recno) + ")";
}

ErrorCode open_error_code(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case no_such_folder:
    case link_to_missing_file: return ErrorCode::file_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case link_of_another_user:
    case link_to_link:
    case held_by_another_program: return ErrorCode::permission_denied;
    default: return ErrorCode::device_io;
  }
}

ErrorCode write_error_code(int err) {
  return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? ErrorCode::disk_full : ErrorCode::device_io;
}

[[noreturn]] void throw_open_failure(const std::string& path, int err) {
  if (err == not_regular_file || err == EISDIR) throw NotRegularFile(path);
  throw OperationError(open_error_code(err), failure_of(path, err));
}

// Locks the whole file, however long it grows, without waiting: type F_RDLCK (shared) or
// F_WRLCK (exclusive). Returns 0, or the errno of the refusal.
int lock_whole_file(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
  return errno == EAGAIN || errno == EACCES ? held_by_another_program : errno;
}

// Opens path for reading (O_RDONLY) or for reading and writing (O_RDWR, links only of this
// user or root) without waiting on a named pipe or a device, checks that it is a regular file,
// and clears O_NONBLOCK again. Throws OperationError.
int open_regular(const std::string& path, int access, Links links) {
  const Opened opened = open_file(path, access | O_NONBLOCK, 0, links);
  if (opened.fd < 0) throw_open_failure(path, opened.error);
  struct stat st {};
  if (::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened.fd);
    throw NotRegularFile(path);
  }
  ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
  return opened.fd;
}

// Locks the file open as fd as the convention says, or closes it and throws.
void lock_or_throw(int fd, short type, const std::string& path) {
  if (const int err = lock_whole_file(fd, type); err != 0) {
    ::close(fd);
    const ErrorCode code = err == held_by_another_program ? ErrorCode::permission_denied : ErrorCode::device_io;
    throw OperationError(code, failure_of(path, err));
  }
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
    if (record_length_ > block_size) return read_direct(offset, buffer, recno);
    const auto off = static_cast<std::uint64_t>(offset);
    if (!cached(off)) fill(off, recno);
    return copy_cached(off, buffer);
  }

  std::span<const std::uint8_t> read_in_place(int recno, std::span<std::uint8_t> buffer,
                                              std::size_t& present) override {
    check_open();
    check_size(buffer.size());
    const off_t offset = record_offset(recno);
    if (record_length_ > block_size) {
      present = read_direct(offset, buffer, recno);
      return buffer;
    }
    const auto off = static_cast<std::uint64_t>(offset);
    if (!cached(off)) fill(off, recno);
    if (cached(off)) {
      present = record_length_;
      return {cache_.get() + (off - cache_start_), record_length_};
    }
    present = copy_cached(off, buffer);
    return buffer;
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
    const Transfer written = write_all(fd_, record, static_cast<std::uint64_t>(offset));
    if (written.done > 0) dirty_ = true;
    if (written.error != 0) {
      cache_valid_ = 0;  // the file's content at this place is now unknown
      has_cache_ = false;
      throw OperationError(write_error_code(written.error), failure_at(path_, written.error, recno));
    }
    if (!written.whole(record.size())) {
      has_cache_ = false;
      throw OperationError(ErrorCode::disk_full, failure_at(path_, ENOSPC, recno));
    }
  }

  void sync() override {
    check_open();
    if (::fdatasync(fd_) != 0) {
      const int err = errno;
      throw OperationError(write_error_code(err), failure_of(path_, err));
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
      throw OperationError(ErrorCode::device_io, failure_of(path_, err));
    }
  }

  std::size_t record_length() const override { return record_length_; }

 private:
  void check_open() const {
    if (fd_ < 0) throw OperationError(ErrorCode::device_io, path_ + ": already closed");
  }

  void check_size(std::size_t size) const {
    if (size != record_length_) {
      throw std::invalid_argument("record buffer of " + std::to_string(size) + " bytes for " + path_ +
                                  " with records of " + std::to_string(record_length_));
    }
  }

  off_t record_offset(int recno) const {
    if (recno < 1) {
      throw OperationError(ErrorCode::device_io, path_ + ": no record " + std::to_string(recno));
    }
    return static_cast<off_t>(recno - 1) * static_cast<off_t>(record_length_);
  }

  // Reads buffer.size() bytes at offset; bytes beyond the end of the file are zero.
  std::size_t read_direct(off_t offset, std::span<std::uint8_t> buffer, int recno) {
    const Transfer read = read_all(fd_, buffer, static_cast<std::uint64_t>(offset));
    if (read.error != 0) throw OperationError(ErrorCode::device_io, failure_at(path_, read.error, recno));
    const std::size_t done = read.done;  // short at the end of the file
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::uint8_t{0});
    return done;
  }

  // Copies what the block read holds of the record at offset into buffer, the rest zero;
  // returns the bytes held.
  std::size_t copy_cached(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    const std::size_t from = static_cast<std::size_t>(offset - cache_start_);
    const std::size_t have = from < cache_valid_ ? std::min(cache_valid_ - from, buffer.size()) : 0;
    std::memcpy(buffer.data(), cache_.get() + from, have);
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(have), buffer.end(), std::uint8_t{0});
    return have;
  }

  // Whether the record at offset lies wholly inside the bytes of the cached block. A record
  // that the end of the file cut when the block was read is read from the file again: another
  // program may have written the rest of it since (the operator's "R" reads it again).
  bool cached(std::uint64_t offset) const {
    return has_cache_ && offset >= cache_start_ && offset + record_length_ <= cache_start_ + cache_valid_;
  }

  // Reads the block of the record recno at offset.
  void fill(std::uint64_t offset, int recno) {
    std::uint64_t start = offset / block_size * block_size;
    if (offset + record_length_ > start + block_size) start = offset;  // a record across a block edge
    // Left uninitialised: only the bytes read are ever used.
    if (!cache_) cache_ = std::make_unique_for_overwrite<std::uint8_t[]>(block_size);
    has_cache_ = false;
    const Transfer read = read_all(fd_, std::span(cache_.get(), block_size), start);
    if (read.error != 0) throw OperationError(ErrorCode::device_io, failure_at(path_, read.error, recno));
    const std::size_t done = read.done;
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
    const bool writes = mode == OpenMode::read_write;
    const int fd = open_regular(path, writes ? O_RDWR : O_RDONLY, writes ? Links::only_own : Links::follow);
    lock_or_throw(fd, writes ? F_WRLCK : F_RDLCK, path);
    return std::make_unique<PosixRecordFile>(fd, path, record_length, mode);
  }
};

}  // namespace

NotRegularFile::NotRegularFile(const std::string& path)
    : OperationError(ErrorCode::device_io, failure_of(path, not_regular_file)) {}

std::unique_ptr<FileSystem> posix_file_system() { return std::make_unique<PosixFileSystem>(); }

// ---- whole-file writer ----------------------------------------------------------------------

namespace {

// Creates a new file exclusively as path + suffix + "-" + six random letters and digits.
// Returns its descriptor and sets name; throws OperationError naming `shown`.
int create_unique(const std::string& path, const std::string& suffix, mode_t mode, const std::string& shown,
                  std::string& name) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int round = 0; round < 100; ++round) {
    std::string candidate = path + suffix + "-";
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
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

WholeFileWriter WholeFileWriter::open(const std::string& path) {
  try {
    const int fd = open_regular(path, O_RDWR, Links::only_own);
    lock_or_throw(fd, F_WRLCK, path);
    return WholeFileWriter(fd, path, path, false);
  } catch (const NotRegularFile&) {
    throw;
  } catch (const OperationError& error) {
    if (error.code() != ErrorCode::file_not_found) throw;
    // Missing: a new file, unless something is at the name (a link to a missing file).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) throw;
  }
  std::string written;
  const int fd = create_unique(path, ".new", 0666, path, written);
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
  if (!read.whole(bytes.size())) throw OperationError(ErrorCode::device_io, written_path_ + ": shorter than it was");
}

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

void WholeFileWriter::sync() {
  if (fd_ < 0) closed(path_);
  if (::fdatasync(fd_) != 0) {
    const int err = errno;
    throw OperationError(write_error_code(err), failure_of(path_, err));
  }
}

void WholeFileWriter::publish(AtName at_name) {
  if (!created_ || published_) return;
  if (fd_ < 0) closed(path_);
  int err = 0;
  if (at_name == AtName::replace) {
    if (::rename(written_path_.c_str(), path_.c_str()) != 0) err = errno;
  } else if (::renameat2(AT_FDCWD, written_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
    err = errno;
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
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    throw OperationError(ErrorCode::device_io, failure_of(path_, err));
  }
}

void WholeFileWriter::abandon() noexcept {
  if (created_ && !published_ && !written_path_.empty()) {
    ::unlink(written_path_.c_str());
    written_path_.clear();
  }
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void WholeFileWriter::withdraw() noexcept {
  if (created_ && published_ && fd_ >= 0) {
    struct stat mine {};
    struct stat named {};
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
  if (!written.whole(bytes.size())) file.fail(written.error != 0 ? written.error : ENOSPC);
  file.publish();
}

}  // namespace renewals::platform
