#include "format/position.h"

namespace renewals::format {

std::string four_digit(int p) {
  if (p < 0) p = 0;
  if (p > 9999) p = 9999;
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>('0' + p % 10);
    p /= 10;
  }
  return out;
}

}  // namespace renewals::format
