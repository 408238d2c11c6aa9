// The PDF's file as objects (private to the PDF writer): the bytes written to the file as
// they come, the numbering of the objects, their cross-reference table and the trailer.
// The first failure is kept and everything after it is skipped; end_document throws it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "preview/failure.h"
#include "preview/pdf_deflate.h"
#include "preview/pdf_scratch.h"

namespace renewals::preview::pdf {

// Object numbers written at the end, known from the start: every page names its parent.
inline constexpr std::uint32_t catalog_object = 1;
inline constexpr std::uint32_t pages_object = 2;
inline constexpr std::uint32_t info_object = 3;
inline constexpr std::uint32_t page_resources_object = 4;  // names the forms too, all known at the end
inline constexpr std::uint32_t first_free_object = 5;

/// A stream shorter than this is written as it is, not compressed.
inline constexpr std::size_t min_compressed = 4096;

class ObjectFile {
 public:
  /// Writes to the open file descriptor fd (not closed here), from its current end.
  explicit ObjectFile(int fd) : fd_(fd) {}

  bool ok() const { return !failure_; }
  /// Keeps the first failure only.
  void fail(const std::string& why, int errno_value = 0);
  void fail(const PreviewError& failure);
  /// Throws the first failure, if any.
  void check() const;
  /// False once the scratch file of the cross-reference entries failed (errno says why).
  bool scratch_ok() const { return xref_.ok(); }

  /// Bytes at the end of the file; written out a quarter of a megabyte at a time.
  void put(std::string_view bytes);
  /// Writes what put has gathered (retrying an interrupted write).
  void flush();

  /// The number that the next begin_object() gives.
  std::uint32_t next_object() const { return next_object_; }
  /// Starts object n (the next free one when 0, or a reserved one below first_free_object)
  /// at the current offset.
  std::uint32_t begin_object(std::uint32_t n = 0);
  void end_object() { put("\nendobj\n"); }
  /// A whole object of the next free number.
  std::uint32_t object(std::string_view body);
  /// A stream object of the raw bytes, compressed unless they are too few to gain from it;
  /// 0 when the compression failed.
  std::uint32_t content_stream(std::string_view dictionary, std::string_view raw);

  /// The cross-reference table, the trailer and the last flush. Throws the first failure.
  void end_document();

 private:
  std::uint32_t stream(std::string_view dictionary, std::string_view data, bool deflated);

  int fd_ = -1;
  std::optional<PreviewError> failure_;
  std::string out_;  // bytes not yet written to fd
  std::uint64_t offset_ = 0;
  std::uint32_t next_object_ = first_free_object;
  std::array<std::uint64_t, first_free_object> reserved_offsets_{};
  Scratch xref_;  // the cross-reference entries of objects first_free_object ...
  Deflater deflater_;
};

}  // namespace renewals::preview::pdf
