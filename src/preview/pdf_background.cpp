/*
 * Decodes a PNG twice to embed it in the PDF. The first pass finds faults and the size before a
 * byte is put; the second sends each row through the deflater into the file. The compressed size
 * is known only at the end, so the dictionary refers to a length object.
 */
#include "preview/pdf_background.h"

#include <cstdint>
#include <string_view>

#include "preview/pdf_deflate.h"
#include "preview/png_image.h"

namespace renewals::preview::pdf {

bool put_background(ObjectFile& file, const std::string& path) {
  PngFacts facts;
  try {
    read_png(path, facts, {});  // checked whole first
  } catch (const PreviewError& failure) {
    file.fail(failure);
    return false;
  }
  // The picture's length is an object of its own after it.
  const std::uint32_t image = file.begin_object();
  // Free numbers are given out in order, so no other object may begin before the length is put:
  // image 7 needs it in object 8.
  const std::uint32_t length_object = image + 1;
  file.put("<</Type/XObject/Subtype/Image/Width " + std::to_string(facts.width) + "/Height " +
           std::to_string(facts.height) + "/ColorSpace/" + (facts.gray ? "DeviceGray" : "DeviceRGB") +
           "/BitsPerComponent 8/Filter/FlateDecode/Length " + std::to_string(length_object) + " 0 R>>\nstream\n");
  PieceDeflater deflater([&](std::string_view piece) { file.put(piece); });
  if (!deflater.started()) {
    file.fail("cannot start zlib");
    return false;
  }
  bool read = true;
  try {
    read_png(path, facts, [&](std::string_view row) { deflater.add(row); });
  } catch (const PreviewError& failure) {
    file.fail(failure);  // changed since it was checked
    read = false;
  }
  deflater.finish();
  if (!read) return false;
  file.put("\nendstream");
  file.end_object();
  file.object(std::to_string(deflater.length()));
  return file.ok();
}

}  // namespace renewals::preview::pdf
