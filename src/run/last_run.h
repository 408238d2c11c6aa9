// What the mode menu keeps of the last run.
#pragma once

#include <cstdint>
#include <optional>

#include "run/scan.h"

namespace renewals::run {

/// What the mode menu keeps of the last run for row 25, also when it ended at the error line.
struct LastRun {
  bool started = false;  ///< a run (not the letter editor) was asked
  std::int16_t mode = 0;
  std::int16_t from = 0;  ///< BLDG and THRU-BLDG as the dialogue set them
  std::int16_t thru = 0;
  ScanTally tally;
  /// After "E" at a failure of the history: the tenants printed that it does not hold, and
  /// the first and last of those printed whose records were not rewritten (a run that updates the tenant files).
  int not_in_history = 0;
  std::optional<TenantPlace> first_not_rewritten;
  std::optional<TenantPlace> last_not_rewritten;
};

}  // namespace renewals::run
