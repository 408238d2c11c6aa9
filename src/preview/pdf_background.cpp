#include "preview/pdf_background.h"

#include <cstdint>
#include <string_view>

#include "preview/pdf_deflate.h"
#include "preview/png_image.h"

namespace renewals::preview::pdf {

bool put_background(ObjectFile& file, const std::string& path) {
  PngFacts facts;
  std::string why;
  if (!read_png(path, facts, {}, why)) {  // checked whole first
    file.fail(why);
    return false;
  }
  // The picture's length is an object of its own after it.
  const std::uint32_t image = file.begin_object();
  const std::uint32_t length_object = image + 1;
  file.put("<</Type/XObject/Subtype/Image/Width " + std::to_string(facts.width) + "/Height " +
           std::to_string(facts.height) + "/ColorSpace/" + (facts.gray ? "DeviceGray" : "DeviceRGB") +
           "/BitsPerComponent 8/Filter/FlateDecode/Length " + std::to_string(length_object) + " 0 R>>\nstream\n");
  PieceDeflater deflater([&](std::string_view piece) { file.put(piece); });
  if (!deflater.started()) {
    file.fail("cannot start zlib");
    return false;
  }
  std::string again;
  const bool read = read_png(
      path, facts, [&](std::string_view row) { deflater.add(row); }, again);
  deflater.finish();
  if (!read) {
    file.fail(again);
    return false;
  }
  file.put("\nendstream");
  file.end_object();
  file.object(std::to_string(deflater.length()));
  return file.ok();
}

}  // namespace renewals::preview::pdf
