// The files of the preview: the PDF that replaces a whole file by rename, the printer's bytes
// kept in an unnamed file instead of memory, and that file mapped for the interpreters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "preview/stream.h"

namespace renewals::preview {

/// A whole file written under a temporary name in the target's folder and renamed over the
/// target when complete. A symbolic link at the target is replaced, never written through;
/// a target that is a folder, a device or any other special file is refused. Until commit
/// succeeds the target is as it was; the temporary file is removed when not committed.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /// False with a one-line reason when the temporary file cannot be made.
  bool open(const std::string& target, std::string& error);
  int fd() const { return fd_; }
  /// Flushes the file to the disk, gives it the old file's permissions (else 0666 less the
  /// umask) and renames it over the target.
  bool commit(std::string& error);
  /// The errno value of the call that made open or commit fail (0: the target is no file
  /// that can be replaced).
  int error_number() const { return error_number_; }

 private:
  std::string target_;
  int error_number_ = 0;
  std::string temporary_;
  int fd_ = -1;
};

/// An unnamed file that takes bytes and can be read back: the printer's bytes of a session, or
/// a copy of the preview tool's input. It lives in the given folder (O_TMPFILE; else under a
/// temporary name removed at once) and is gone when closed.
class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  bool open(const std::string& folder, std::string& error);
  bool is_open() const { return fd_ >= 0; }
  /// False once a write failed (error() says why); later bytes are not kept.
  bool append(std::string_view bytes);
  /// Copies what can be read from fd (a file, a pipe or a device) up to its end. More than
  /// `limit` bytes: false, the reading stops there and `too_long` is set.
  bool append_from(int fd, std::uint64_t limit, bool& too_long);
  std::uint64_t size() const { return size_; }
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string error_;
};

/// A file mapped into memory for reading; the pages the interpreters are done with are given
/// back (done_before), so that memory stays flat however large the file.
class MappedFile final : public ReadBehind {
 public:
  MappedFile() = default;
  ~MappedFile() override;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool map(int fd, std::uint64_t size, std::string& error);
  std::string_view bytes() const { return {data_, size_}; }
  void done_before(const char* end) override;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

/// Whether a whole file can be put at target by rename: false with a one-line reason when
/// the name is a folder, a device or another special file (a link is fine: it is replaced).
bool replaceable(const std::string& target, std::string& error);

/// The folder of a path ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace renewals::preview
