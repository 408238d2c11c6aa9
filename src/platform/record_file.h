// Fixed-length random-access record files shared with the other programs of the office (such
// a file written whole: whole_file.h).
//
// Every failure is an OperationError whose text, shown to the operator under the error line,
// is the file's path, a colon and the reason in words (platform/file_open.h), and for a
// record read or written the record's number:
//   /srv/office/A-APT.3: no such file                      (error 53)
//   /srv/office/A-APT.3: no such folder                    (53: the folder part is missing)
//   /srv/office/A-APT.3: a link to a missing file          (53)
//   /srv/office/A-APT.3: held by another program           (70: its lock is taken)
//   /srv/office/A-APT.3: no permission                     (70; also "a read-only disk")
//   /srv/office/A-APT.3: a link of another user            (70: a file written, see below)
//   /srv/office/A-APT.3: a link to a link                  (70)
//   /srv/office/A-APT.3: not a regular file                (57: a folder, a named pipe, a device)
//   /srv/office/A-APT.3: an input/output error (record 14) (57)
//   /srv/office/A-APT.3: the disk is full (record 14)      (61; also "the disk quota is used
//                                                          up", "the file is too large")
// Other errors of the system read as the system words them, in lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/error.h"

namespace renewals::platform {

/// The two ways a shared file is opened.
///  - shared_read: the program only reads; takes a shared lock on the whole file.
///  - read_write: the program may write records; takes an exclusive lock on the whole file.
/// Locks are open file description locks (fcntl F_OFD_SETLK) on the whole file, taken at
/// open and released at close. A conflicting lock held by another program makes the open fail
/// with ErrorCode::permission_denied; a missing file fails with ErrorCode::file_not_found.
/// No open waits: a named pipe or a device is opened without blocking and refused as no
/// regular file (NotRegularFile). A file opened read_write is never reached through a
/// symbolic link of another user (only through one of this user's or root's), nor through a
/// link to a link. FileSystem::open never creates a file; WholeFileWriter (whole_file.h) does.
enum class OpenMode { shared_read, read_write };

/// The failure of an open whose path names no regular file (a folder, a named pipe, a device):
/// error 57, "PATH: not a regular file".
class NotRegularFile : public OperationError {
 public:
  explicit NotRegularFile(const std::string& path);
};

class RecordFile {
 public:
  virtual ~RecordFile() = default;

  /// Reads record recno (numbered from 1) into buffer, whose size is the record length.
  /// Bytes beyond the end of the file read as zero: a record wholly beyond it is all zero.
  /// Returns how many of the record's bytes were in the file: the record length, fewer for a
  /// record that the end of the file cuts, 0 for one wholly beyond it. Throws OperationError.
  virtual std::size_t read(int recno, std::span<std::uint8_t> buffer) = 0;

  /// The same, but the record is handed back in place where the file holds it whole (in its
  /// read-ahead block: the bytes stay valid until the next call on the file), and read into
  /// buffer only otherwise; present is what read() returns. A file without such a block reads
  /// every record into buffer.
  virtual std::span<const std::uint8_t> read_in_place(int recno, std::span<std::uint8_t> buffer, std::size_t& present) {
    present = read(recno, buffer);
    return buffer;
  }

  /// read_in_place(), and with record recno in place the whole records after it that the
  /// same block holds: the span starts with record recno and runs on, a whole number of
  /// records, valid until the next call on the file. A record read into buffer comes back
  /// alone, as a file without such a block hands back every record.
  virtual std::span<const std::uint8_t> records_in_place(int recno, std::span<std::uint8_t> buffer,
                                                         std::size_t& present) {
    return read_in_place(recno, buffer, present);
  }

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

/// What FileSystem::open_if_present found: the file opened, or nothing at the path (file is
/// null) and why, an errno value or a Refusal of file_open.h (ENOENT, ENOTDIR, no_such_folder,
/// link_to_missing_file).
struct Found {
  std::unique_ptr<RecordFile> file;
  int missing = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens an existing file. A missing file (or folder, or the target of a link) is an
  /// ordinary outcome, no failure: nothing found. Throws OperationError for every other.
  virtual Found open_if_present(const std::string& path, std::size_t record_length, OpenMode mode) = 0;
  /// Opens a file that must exist: a missing one fails too, with ErrorCode::file_not_found
  /// ("PATH: no such file", "PATH: no such folder", "PATH: a link to a missing file").
  /// Throws OperationError.
  std::unique_ptr<RecordFile> open(const std::string& path, std::size_t record_length, OpenMode mode);
  /// Whether a flush waits for a disk, and may so run on a second thread while the program
  /// goes on (RecordFile::sync of different files at once, each file used by one thread at a
  /// time). False unless a file system says so.
  virtual bool flushes_to_disk() const { return false; }
};

/// The operating system's files, with the locking convention above.
std::unique_ptr<FileSystem> posix_file_system();

}  // namespace renewals::platform
