// Number pictures (marked and in full) and the plain number form over any value, with the letters' pictures and
// with any picture of up to 40 characters.
#include <cmath>
#include <string>

#include "format/picture.h"
#include "format/plain.h"
#include "fuzz_input.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const double value = in.value<double>();
  const float single = in.value<float>();
  const long integer = in.value<long>();
  for (const std::string_view pic :
       {format::pic_4_2c, format::pic_5_2c, format::pic_3_2, format::pic_1_2, format::pic_3, format::pic_2}) {
    for (const double v : {value, static_cast<double>(single)}) {
      const std::string shown = format::picture(v, pic);
      // NaN and infinities show as "%nan", "%inf", "%-inf", whatever the picture.
      if (std::isfinite(v) && shown.size() < pic.size()) fuzz::violated("a picture is at least as wide as itself");
      // In full: the picture's text when it fits, otherwise no mark and the whole amount.
      const std::string in_full = format::picture_in_full(v, pic);
      if (shown[0] != '%' && in_full != shown) fuzz::violated("an amount that fits is printed in full as it fits");
      if (std::isfinite(v) && in_full.find('%') != std::string::npos) fuzz::violated("an amount in full has no mark");
    }
  }
  const std::string any_picture(in.text(40));
  format::picture(value, any_picture);
  format::picture_in_full(value, any_picture);
  format::plain_int(integer);
  format::plain_single(single);
  format::plain_double(value);
  return 0;
}
