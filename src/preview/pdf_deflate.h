// The compression of the PDF's streams with zlib (private to the PDF writer): a page's
// content compressed whole, and a picture compressed a piece at a time as it is decoded.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace renewals::preview::pdf {

/// The quickest level: the content is text and compresses well anyway.
inline constexpr int compression_level = 1;

/// Compresses one stream after another with one zlib state, reset for each.
class Deflater {
 public:
  Deflater() = default;
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  /// The bytes compressed whole, valid until the next call; nullopt when zlib failed, with
  /// failure() saying what ("cannot start zlib", "cannot compress a page").
  std::optional<std::string_view> deflate(std::string_view raw);
  const char* failure() const { return failure_; }

 private:
  z_stream zlib_{};
  bool ready_ = false;
  std::vector<unsigned char> compressed_;
  const char* failure_ = "";
};

/// One stream compressed as its bytes come: each compressed piece is handed to `out` as soon
/// as zlib gives it.
class PieceDeflater {
 public:
  explicit PieceDeflater(std::function<void(std::string_view)> out);
  ~PieceDeflater();
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  /// False when zlib could not start ("cannot start zlib"); add and finish then do nothing.
  bool started() const { return started_; }
  void add(std::string_view bytes);
  /// The end of the stream; the pieces handed out are then whole.
  void finish();
  /// The bytes handed to `out` so far.
  std::uint64_t length() const { return length_; }

 private:
  void drain(int flush_mode);

  std::function<void(std::string_view)> out_;
  z_stream zlib_{};
  bool started_ = false;
  std::vector<unsigned char> chunk_;
  std::uint64_t length_ = 0;
};

}  // namespace renewals::preview::pdf
