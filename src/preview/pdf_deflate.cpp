/*
 * Compresses PDF streams with zlib in two ways. One takes the whole input and answers with a view
 * into a buffer that it reuses; the other takes input in pieces and passes output on through a
 * fixed chunk. Both start zlib once and end it in the destructor only if the start succeeded.
 */
#include "preview/pdf_deflate.h"

#include <algorithm>
#include <utility>

namespace renewals::preview::pdf {

Deflater::~Deflater() {
  if (ready_) deflateEnd(&zlib_);
}

std::optional<std::string_view> Deflater::deflate(std::string_view raw) {
  if (!ready_) {
    // A page's content is a few kilobytes: a small window and hash table, which each
    // stream's reset clears, cost far less than the defaults and compress as well.
    if (deflateInit2(&zlib_, compression_level, Z_DEFLATED, 12, 5, Z_DEFAULT_STRATEGY) != Z_OK) {
      failure_ = "cannot start zlib";
      return std::nullopt;
    }
    ready_ = true;
  }
  deflateReset(&zlib_);
  const std::size_t bound = deflateBound(&zlib_, static_cast<uLong>(raw.size()));
  // The bound leaves room for a single Z_FINISH call to end the stream. The buffer never shrinks
  // and at least doubles when it grows: 1000 bytes with a bound of 1100 become 2000.
  if (compressed_.size() < bound) compressed_.resize(std::max(bound, 2 * compressed_.size()));
  zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zlib_.avail_in = static_cast<uInt>(raw.size());
  zlib_.next_out = compressed_.data();
  zlib_.avail_out = static_cast<uInt>(compressed_.size());
  if (::deflate(&zlib_, Z_FINISH) != Z_STREAM_END) {
    failure_ = "cannot compress a page";
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(compressed_.data()), zlib_.total_out);
}

PieceDeflater::PieceDeflater(std::function<void(std::string_view)> out)
    : out_(std::move(out)), started_(deflateInit(&zlib_, compression_level) == Z_OK) {
  if (started_) chunk_.resize(1 << 16);
}

PieceDeflater::~PieceDeflater() {
  if (started_) deflateEnd(&zlib_);
}

void PieceDeflater::add(std::string_view bytes) {
  if (!started_) return;
  zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zlib_.avail_in = static_cast<uInt>(bytes.size());
  drain(Z_NO_FLUSH);
}

void PieceDeflater::finish() {
  if (started_) drain(Z_FINISH);
}

void PieceDeflater::drain(int flush_mode) {
  int status = Z_OK;
  // A full chunk may mean that zlib holds more output, so the loop goes round again: 150000 bytes
  // leave as 65536, 65536 and 18928. With Z_FINISH it also goes on while zlib answers Z_OK, until
  // the stream's end is out.
  do {
    zlib_.next_out = chunk_.data();
    zlib_.avail_out = static_cast<uInt>(chunk_.size());
    status = ::deflate(&zlib_, flush_mode);
    const std::size_t n = chunk_.size() - zlib_.avail_out;
    out_(std::string_view(reinterpret_cast<const char*>(chunk_.data()), n));
    length_ += n;
  } while (zlib_.avail_out == 0 || (flush_mode == Z_FINISH && status == Z_OK));
}

}  // namespace renewals::preview::pdf
