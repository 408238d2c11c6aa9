#include "format/round.h"

#include <cmath>

namespace renewals::format {

double round_to_cents(double round_value) {
  // 10^-3 as the single nearest to 0.001, times 5, rounded to single precision:
  // exactly 0.0050000003539025783538818359375. volatile keeps every step as written.
  volatile float thousandth = 0.001f;
  volatile float half = thousandth * 5.0f;
  const double sum = round_value + static_cast<double>(half);
  const double product = sum * 100.0;
  return std::floor(product) / 100.0;
}

}  // namespace renewals::format
