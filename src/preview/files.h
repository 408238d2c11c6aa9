// The files of the preview: the printer's bytes kept in an unnamed file instead of memory, and
// that file mapped for the interpreters. (The PDF and the PNG sheets are each written whole
// by platform::ReplacementFile into their folder, platform/output_folder.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/output_folder.h"
#include "preview/failure.h"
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

  /// Opens the folder when it is not open yet. Throws PreviewError with a one-line reason
  /// ("cannot make a scratch file in FOLDER: REASON").
  void open(platform::OutputFolder& folder);
  /// The same in the folder path, opened for this file.
  void open(const std::string& folder);
  bool is_open() const { return fd_ >= 0; }
  /// False once a write failed: the failure is kept (failure(), write_failed() that it was a
  /// write) and later bytes are not kept. Never throws: the printing goes on without them.
  bool append(std::string_view bytes);
  /// Copies what can be read from fd (a file, a pipe or a device) up to its end: true when it
  /// was read to its end, false at the first byte past `limit` (the reading stops there).
  /// Throws the failure of a read or a write (the reason in words and its errno), kept as
  /// append keeps it.
  bool append_from(int fd, std::uint64_t limit);
  std::uint64_t size() const { return size_; }
  int fd() const { return fd_; }
  /// The failure that stopped the keeping of bytes (its message the reason in words), or none.
  const std::optional<PreviewError>& failure() const { return failure_; }
  /// Whether what failed was a write into the scratch file (the disk of the PDF's folder),
  /// not a read of the input.
  bool write_failed() const { return write_failed_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::optional<PreviewError> failure_;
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

  /// Maps size bytes of fd. Throws PreviewError ("cannot read the printer output back: ...").
  void map(int fd, std::uint64_t size);
  std::string_view bytes() const { return {data_, size_}; }
  void done_before(const char* end) override;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

/// Checks that a whole file can be put at target by rename: throws PreviewError with a
/// one-line reason when the name is a folder, a device or another special file (a link is
/// fine: it is replaced).
void check_replaceable(const std::string& target);
/// The same for name in the open folder dir, shown as shown.
void check_replaceable_at(int dir, const std::string& name, const std::string& shown);

/// The folder of a path ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace renewals::preview
