// The one round-to-cents routine through which every increase and renewed rent passes.
#pragma once

namespace renewals::format {

/// Rounds half up to the cent exactly as the office letters always have: the single-precision
/// value of 5 x 10^-3 (0.0050000003539025783538818359375) is widened to double and added,
/// the sum is multiplied by 100, floored and divided by 100, all in double precision.
/// So 100.125 gives 100.13, 0.004 gives 0 and 99.995 gives 100. A negative amount goes through
/// the same floor, so it also rounds half up, towards plus infinity at the half: -1.234 gives
/// -1.23, -1.235 gives -1.23 and -1.236 gives -1.24.
double round_to_cents(double round_value);

}  // namespace renewals::format
