// A file of the office written whole, under the record files' locks; and the replacement of
// a whole file by a new one renamed over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/record_file.h"

namespace renewals::platform {

/// A file of the office written whole, as a dump of the office is loaded back: an existing
/// regular file rewritten in place (its owner, its mode and the inode that other programs hold
/// open stay), or a new file written under a temporary name beside its own (PATH.new-XXXXXX,
/// mode 0666 less the umask) that takes its name only at publish(). Either is held under the
/// exclusive lock of the record files' convention (record_file.h) from the open to the close. Nothing of an existing
/// file changes before write(): the caller can keep a copy of it first (read()), reserve the
/// room its new content needs (reserve()) and put the copy back when anything fails. Each
/// operation below throws OperationError worded as the record files' failures are
/// (record_file.h).
class WholeFileWriter {
 public:
  /// What publish() does when a file has come to the name meanwhile.
  enum class AtName { keep, replace };

  /// Opens path to be rewritten when it exists, else prepares the new file beside it; locks
  /// it exclusively without waiting, and never waits on the open. Refused: a path that is
  /// no regular file (NotRegularFile), a link of another user or a link to a link
  /// (permission_denied), a link to a missing file (file_not_found), a file locked by another
  /// program (permission_denied); a missing folder: file_not_found.
  static WholeFileWriter open(const std::string& path);
  /// A new file beside path under a name of its own (a copy kept while path is rewritten):
  /// PATH + suffix + "-XXXXXX", created exclusively with mode 0600. path() is that name;
  /// abandon() and the destructor keep the file, withdraw() removes it.
  static WholeFileWriter create_beside(const std::string& path, const std::string& suffix);

  WholeFileWriter(WholeFileWriter&& other) noexcept;
  WholeFileWriter& operator=(WholeFileWriter&& other) noexcept;
  /// Closes a file not yet closed, without flushing it and reporting nothing; a temporary file
  /// not published is removed.
  ~WholeFileWriter();

  /// The name the file has, or takes at publish().
  const std::string& path() const { return path_; }
  /// The name the file is written under: path(), or the temporary name of a new file.
  const std::string& written_path() const { return written_path_; }
  /// Whether the file is new (written under a temporary name until publish()).
  bool created() const { return created_; }

  /// The file's size now.
  std::uint64_t size() const;
  /// Reads bytes.size() bytes at offset; a file that ends before them: ErrorCode::device_io.
  void read(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
  /// Reserves the disk room of the first length bytes without changing the file's size, so
  /// that writing them cannot find the disk full. Disk full: ErrorCode::disk_full.
  void reserve(std::uint64_t length);
  /// Cuts or extends the file to size bytes: truncate(0) empties it.
  void truncate(std::uint64_t size);
  /// Writes bytes at offset (a short write is retried for the rest). Disk full:
  /// ErrorCode::disk_full.
  void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  /// Flushes what was written to the disk (fdatasync).
  void sync();
  /// A new file takes its name (the folder flushed after): with AtName::keep unless a file,
  /// or a link, has come to it meanwhile (permission_denied, the new file stays under its
  /// temporary name); with AtName::replace whatever is there is replaced, never written
  /// through. A file that was not created: nothing happens.
  void publish(AtName at_name);
  /// Closes the file, releasing its lock.
  void close();
  /// Gives the file up: closes it, reporting nothing, and removes a temporary file not
  /// published.
  void abandon() noexcept;
  /// Gives up a new file that has its name (published, or made by create_beside): the name is
  /// removed again when it still holds this file. Then as abandon().
  void withdraw() noexcept;

 private:
  WholeFileWriter(int fd, std::string path, std::string written_path, bool created);

  int fd_ = -1;
  std::string path_;
  std::string written_path_;
  bool created_ = false;
  bool published_ = false;
};

/// Writes bytes as the whole new content of path by a new file in its folder, flushed and
/// renamed over path (platform::ReplacementFile, output_folder.h): a link at path is replaced,
/// never written through, and a failure leaves the old file as it was. The new file keeps the
/// mode of a regular file of this user at path (no setuid, setgid or sticky bit), else it gets
/// 0666 less the umask. Throws OperationError.
void replace_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace renewals::platform
