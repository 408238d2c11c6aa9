// The files of the preview: the printer's bytes kept in an unnamed file instead of memory, and
// that file mapped for the interpreters. (The PDF and the PNG sheets are each written whole
// by platform::ReplacementFile into their folder, platform/output_folder.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_folder.h"
#include "preview/stream.h"

namespace renewals::preview {

/// An unnamed file that takes bytes and can be read back: the printer's bytes of a session, or
/// a copy of the preview tool's input. It lives in the given folder, the PDF's own (O_TMPFILE;
/// else under a temporary name removed at once), and is gone when closed.
class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// Opens the folder when it is not open yet; false with a one-line reason.
  bool open(platform::OutputFolder& folder, std::string& error);
  /// The same in the folder path, opened for this file.
  bool open(const std::string& folder, std::string& error);
  bool is_open() const { return fd_ >= 0; }
  /// False once a write failed (error() says why, write_failed() that it was a write); later
  /// bytes are not kept.
  bool append(std::string_view bytes);
  /// Copies what can be read from fd (a file, a pipe or a device) up to its end. More than
  /// `limit` bytes: false, the reading stops there and `too_long` is set.
  bool append_from(int fd, std::uint64_t limit, bool& too_long);
  std::uint64_t size() const { return size_; }
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }
  /// Whether what failed was a write into the scratch file (the disk of the PDF's folder),
  /// not a read of the input.
  bool write_failed() const { return write_failed_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string error_;
  bool write_failed_ = false;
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
/// The same for name in the open folder dir, shown as shown.
bool replaceable_at(int dir, const std::string& name, const std::string& shown, std::string& error);

/// The folder of a path ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace renewals::preview
