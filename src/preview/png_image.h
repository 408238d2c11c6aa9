// A PNG picture (the scanned blank form drawn under each sheet) read by libpng with its own
// error handling: a damaged file is a PreviewError, never an abort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace renewals::preview {

/// The largest picture taken: 20,000 pixels a side (a letter sheet scanned at 1,200 dpi is
/// 10,200 x 13,200), and for an interlaced one, which is decoded whole, 64 MB of pixels.
inline constexpr std::uint32_t max_png_side = 20000;
inline constexpr std::size_t max_interlaced_png_bytes = std::size_t{64} << 20;

struct PngFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool gray = false;  // one 8-bit channel; else three (RGB)
};

/// Decodes the PNG at path to 8-bit gray or RGB rows (a palette expanded, 16 bits cut to 8,
/// transparency laid over white) and hands each row, top to bottom, to `row` (may be empty:
/// the file is only checked). Throws PreviewError with a message naming the file ("cannot read
/// the PNG image PATH: ...") when it cannot be read, is not a PNG, is damaged anywhere, or is
/// too large; the rows handed over until then are the picture's first.
void read_png(const std::string& path, PngFacts& facts, const std::function<void(std::string_view)>& row);

}  // namespace renewals::preview
