// Fixed-length random-access record files shared with the other programs of the office, and
// such a file written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace renewals::platform {

/// The two ways a shared file is opened.
///  - shared_read: the program only reads; takes a shared lock on the whole file.
///  - read_write: the program may write records; takes an exclusive lock on the whole file.
/// Locks are open file description locks (fcntl F_OFD_SETLK) on the whole file, taken at
/// open and released at close. A conflicting lock held by another program makes the open fail
/// with ErrorCode::permission_denied; a missing file fails with ErrorCode::file_not_found.
/// FileSystem::open never creates a file; WholeFileWriter below does.
enum class OpenMode { shared_read, read_write };

class RecordFile {
 public:
  virtual ~RecordFile() = default;

  /// Reads record recno (numbered from 1) into buffer, whose size is the record length.
  /// Bytes beyond the end of the file read as zero: a record wholly beyond it is all zero.
  /// Returns how many of the record's bytes were in the file: the record length, fewer for a
  /// record that the end of the file cuts, 0 for one wholly beyond it. Throws OperationError.
  virtual std::size_t read(int recno, std::span<std::uint8_t> buffer) = 0;

  /// Writes the whole record at its offset (one positioned write; a short write is retried
  /// for the rest and a failure is reported). Only for files opened read_write.
  /// Throws OperationError (disk full: ErrorCode::disk_full).
  virtual void write(int recno, std::span<const std::uint8_t> record) = 0;

  /// Flushes written records to the disk (fdatasync). Throws OperationError.
  virtual void sync() = 0;

  /// Flushes what was written and closes the file, releasing its lock. Throws
  /// OperationError when the flush fails, leaving the file open so that the caller may retry.
  /// The destructor closes a file not yet closed, flushing it first but reporting nothing.
  virtual void close() = 0;

  virtual std::size_t record_length() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens an existing file. Throws OperationError.
  virtual std::unique_ptr<RecordFile> open(const std::string& path, std::size_t record_length, OpenMode mode) = 0;
  /// Whether a flush waits for a disk, and may so run on a second thread while the program
  /// goes on (RecordFile::sync of different files at once, each file used by one thread at a
  /// time). False unless a file system says so.
  virtual bool flushes_to_disk() const { return false; }
};

/// The operating system's files, with the locking convention above.
std::unique_ptr<FileSystem> posix_file_system();

/// A shared file opened to be written whole from its first byte, as a dump of the office is
/// loaded back: an existing file, or a new one that the open creates (mode 0666 less the
/// umask), held under the exclusive lock of the convention above from the open to the close.
/// The open changes nothing in an existing file, so that a file another program holds is never
/// emptied: its old content goes only with truncate(), once the lock is held. Each step below
/// throws OperationError; the file is written by truncate, write, sync and close in turn.
class WholeFileWriter {
 public:
  /// Opens path for writing, creating it when missing, and locks it exclusively without
  /// waiting. A file locked by another program: ErrorCode::permission_denied, and a file that
  /// this open created is removed again; a missing folder: ErrorCode::file_not_found.
  static WholeFileWriter open(const std::string& path);

  WholeFileWriter(WholeFileWriter&& other) noexcept;
  WholeFileWriter& operator=(WholeFileWriter&& other) noexcept;
  /// Closes a file not yet closed, without flushing it and reporting nothing.
  ~WholeFileWriter();

  const std::string& path() const { return path_; }
  /// Whether the open created the file.
  bool created() const { return created_; }

  /// Cuts or extends the file to size bytes: truncate(0) empties it.
  void truncate(std::uint64_t size);
  /// Writes bytes at offset (a short write is retried for the rest). Disk full:
  /// ErrorCode::disk_full.
  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  /// Flushes what was written to the disk (fdatasync).
  void sync();
  /// Closes the file, releasing its lock.
  void close();
  /// Gives the file up before anything is written: closes it, reporting nothing, and removes
  /// it when this open created it.
  void abandon() noexcept;

 private:
  WholeFileWriter(int fd, std::string path, bool created);

  int fd_ = -1;
  std::string path_;
  bool created_ = false;
};

}  // namespace renewals::platform
