#include "preview/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "preview/failure.h"

namespace renewals::preview {

namespace {

/// What libpng said on its way out; filled by the error function before it jumps back.
struct Failure {
  char message[200] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  if (failure != nullptr) std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

/// Where the decoded rows go. Kept apart from the decoding so that nothing with a destructor
/// lives in the frame that libpng may jump back into.
struct Rows {
  std::vector<unsigned char>* buffer;  // one row, or the whole picture when interlaced
  const std::function<void(std::string_view)>* row;
};

void hand_over(const Rows& rows, const unsigned char* data, std::size_t length) {
  if (*rows.row) (*rows.row)(std::string_view(reinterpret_cast<const char*>(data), length));
}

/// The decoding itself, between setjmp and the end: only plain values here. Returns 0, or 1
/// when libpng failed (failure says why), 2 when the picture is too large.
int decode(std::FILE* file, Failure& failure, PngFacts& facts, Rows& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (png == nullptr) return 1;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 1;
  }
  volatile int status = 0;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  png_set_user_limits(png, max_png_side, max_png_side);
  png_init_io(png, file);
  png_read_info(png, info);
  const png_byte color = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if ((color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = 255;
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  facts.width = png_get_image_width(png, info);
  facts.height = png_get_image_height(png, info);
  facts.gray = png_get_channels(png, info) == 1;
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (passes > 1 && row_bytes * facts.height > max_interlaced_png_bytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 2;
  }
  rows.buffer->assign(passes > 1 ? row_bytes * facts.height : row_bytes, 0);
  unsigned char* data = rows.buffer->data();
  if (passes > 1) {
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < facts.height; ++y) png_read_row(png, data + row_bytes * y, nullptr);
    }
    png_read_end(png, nullptr);
    for (png_uint_32 y = 0; y < facts.height; ++y) hand_over(rows, data + row_bytes * y, row_bytes);
  } else {
    for (png_uint_32 y = 0; y < facts.height; ++y) {
      png_read_row(png, data, nullptr);
      hand_over(rows, data, row_bytes);
    }
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return status;
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void read_png(const std::string& path, PngFacts& facts, const std::function<void(std::string_view)>& row) {
  const std::string failed = "cannot read the PNG image " + path + ": ";
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rbe"));
  if (!file) {
    const int error_number = errno;
    throw PreviewError(failed + std::strerror(error_number), error_number);
  }
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    throw PreviewError(failed + "not a PNG file");
  }
  std::rewind(file.get());
  Failure failure;
  std::vector<unsigned char> buffer;
  Rows rows{&buffer, &row};
  facts = PngFacts{};
  const int status = decode(file.get(), failure, facts, rows);
  if (status == 2)
    throw PreviewError(failed + "an interlaced picture this large is not taken; save it without interlacing");
  if (status != 0) throw PreviewError(failed + (failure.message[0] != 0 ? failure.message : "damaged"));
}

}  // namespace renewals::preview
