/*
 * Writes the PDF's objects in sequence through a buffer while noting the offset of each for the
 * cross-reference table. Bytes pass through put, which counts them and flushes when the buffer is
 * large. The first failure is kept and thrown only by check, so callers can go on putting bytes
 * meanwhile. end_document comes last, since it turns the noted offsets into the table and trailer.
 */
#include "preview/pdf_objects.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/retrying_io.h"

namespace renewals::preview::pdf {

namespace {

/// An entry of the cross-reference table: 20 bytes.
void append_entry(std::array<char, 24>& entry, std::uint64_t offset) {
  // Offset 1234 gives "0000001234 00000 n", a blank and a line feed. The array's spare bytes hold
  // the terminating NUL, which callers leave out by taking 20.
  std::snprintf(entry.data(), entry.size(), "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
}

}  // namespace

void ObjectFile::fail(const std::string& why, int errno_value) {
  if (!failure_) failure_.emplace(why, errno_value);
}

void ObjectFile::fail(const PreviewError& failure) {
  if (!failure_) failure_.emplace(failure);
}

void ObjectFile::check() const {
  if (failure_) throw *failure_;
}

void ObjectFile::flush() {
  if (ok()) {
    const platform::Transfer written = platform::write_all(fd_, std::string_view(out_.data(), out_.size()));
    if (!written.whole(out_.size())) {
      const int failed = written.error != 0 ? written.error : EIO;
      fail(std::string("cannot write the PDF: ") + std::strerror(failed), failed);
    }
  }
  // Emptied after a failure too, so that the buffer does not grow while later bytes are dropped.
  out_.clear();
}

void ObjectFile::put(std::string_view bytes) {
  out_ += bytes;
  offset_ += bytes.size();
  if (out_.size() >= (1 << 18)) flush();
}

std::uint32_t ObjectFile::begin_object(std::uint32_t n) {
  // The offset is noted before the object's first byte is put. Free numbers rise by one, so their
  // entries can be appended in table order; reserved numbers may come in any order and keep their
  // offsets in an array.
  if (n == 0) {
    n = next_object_++;
    std::array<char, 24> entry{};
    append_entry(entry, offset_);
    xref_.write(std::string_view(entry.data(), 20));
  } else {
    reserved_offsets_[n] = offset_;
  }
  put(std::to_string(n));
  put(" 0 obj\n");
  return n;
}

std::uint32_t ObjectFile::object(std::string_view body) {
  const std::uint32_t n = begin_object();
  put(body);
  end_object();
  return n;
}

std::uint32_t ObjectFile::content_stream(std::string_view dictionary, std::string_view raw) {
  if (raw.size() < min_compressed) return stream(dictionary, raw, false);
  const std::optional<std::string_view> data = deflater_.deflate(raw);
  if (!data) {
    fail(deflater_.failure());
    return 0;
  }
  return ok() ? stream(dictionary, *data, true) : 0;
}

std::uint32_t ObjectFile::stream(std::string_view dictionary, std::string_view data, bool deflated) {
  const std::uint32_t n = begin_object();
  put("<<");
  put(dictionary);
  if (deflated) put("/Filter/FlateDecode");
  put("/Length ");
  // The length leaves out the line feed put before endstream.
  put(std::to_string(data.size()));
  put(">>\nstream\n");
  put(data);
  put("\nendstream");
  end_object();
  return n;
}

void ObjectFile::end_document() {
  const std::uint64_t xref_at = offset_;
  // Object 0 heads the free list, and next_object_ is one past the last number: with 41 as the
  // last, "0 42" covers 0 to 41.
  put("xref\n0 " + std::to_string(next_object_) + "\n0000000000 65535 f \n");
  for (std::uint32_t n = 1; n < first_free_object; ++n) {
    std::array<char, 24> entry{};
    append_entry(entry, reserved_offsets_[n]);
    put(std::string_view(entry.data(), 20));
  }
  if (!xref_.read_back([&](std::string_view piece) { put(piece); })) fail("cannot read the PDF's scratch files back");
  check();
  put("trailer\n<</Size " + std::to_string(next_object_) + "/Root " + std::to_string(catalog_object) + " 0 R/Info " +
      std::to_string(info_object) + " 0 R>>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
  flush();
  // The last bytes are written only by this flush, so its failure needs a check of its own.
  check();
}

}  // namespace renewals::preview::pdf
