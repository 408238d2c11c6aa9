// The operating system's record files: POSIX pread/pwrite through a read-ahead block, under
// the locks of locked_open.h.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/locked_open.h"
#include "platform/retrying_io.h"
#include "platform/signals.h"

namespace renewals::platform {

namespace {

// "PATH: REASON (record N)".
std::string failure_at(const std::string& path, int err, int recno) {
  return failure_of(path, err) + " (record " + std::to_string(recno) + ")";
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
    // The scan's case first, with nothing to throw: an open file, a record of the file's
    // length wholly in the block already read.
    if (fd_ >= 0 && recno >= 1 && buffer.size() == record_length_) {
      const auto off = static_cast<std::uint64_t>(recno - 1) * record_length_;
      if (cached(off)) {
        present = record_length_;
        return {cache_.get() + (off - cache_start_), record_length_};
      }
    }
    return read_in_place_otherwise(recno, buffer, present);
  }

  std::span<const std::uint8_t> records_in_place(int recno, std::span<std::uint8_t> buffer,
                                                 std::size_t& present) override {
    const std::span<const std::uint8_t> first = read_in_place(recno, buffer, present);
    if (first.data() == buffer.data()) return first;  // read into buffer: alone
    const auto from = static_cast<std::size_t>(first.data() - cache_.get());
    return {first.data(), (cache_valid_ - from) / record_length_ * record_length_};
  }

  // read_in_place() for every other record: its block read first, or the record read into
  // buffer; the refusals of a closed file, a buffer of another size and a record number below 1.
  [[gnu::noinline]] std::span<const std::uint8_t> read_in_place_otherwise(int recno, std::span<std::uint8_t> buffer,
                                                                          std::size_t& present) {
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
    const Transfer read = read_all(fd_, buffer, static_cast<std::uint64_t>(offset));  // short: the end of the file
    if (read.error != 0) throw OperationError(ErrorCode::device_io, failure_at(path_, read.error, recno));
    const std::size_t done = read.done;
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
    const Transfer read = read_all(fd_, std::span<std::uint8_t>(cache_.get(), block_size), start);
    if (read.error != 0) throw OperationError(ErrorCode::device_io, failure_at(path_, read.error, recno));
    cache_start_ = start;
    cache_valid_ = read.done;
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

  Found open_if_present(const std::string& path, std::size_t record_length, OpenMode mode) override {
    if (record_length == 0) throw std::invalid_argument("record length 0 for " + path);
    const bool writes = mode == OpenMode::read_write;
    const Opened opened =
        open_regular_if_present(path, writes ? O_RDWR : O_RDONLY, writes ? Links::only_own : Links::follow);
    if (opened.fd < 0) return Found{nullptr, opened.error};
    lock_or_throw(opened.fd, writes ? F_WRLCK : F_RDLCK, path);
    return Found{std::make_unique<PosixRecordFile>(opened.fd, path, record_length, mode), 0};
  }
};

}  // namespace

NotRegularFile::NotRegularFile(const std::string& path)
    : OperationError(ErrorCode::device_io, failure_of(path, not_regular_file)) {}

std::unique_ptr<RecordFile> FileSystem::open(const std::string& path, std::size_t record_length, OpenMode mode) {
  Found found = open_if_present(path, record_length, mode);
  if (found.file == nullptr) throw OperationError(ErrorCode::file_not_found, failure_of(path, found.missing));
  return std::move(found.file);
}

std::unique_ptr<FileSystem> posix_file_system() { return std::make_unique<PosixFileSystem>(); }

}  // namespace renewals::platform
