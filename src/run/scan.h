// The building and tenant scan: the engine of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "data/field.h"
#include "data/layouts.h"
#include "run/context.h"
#include "run/mode_table.h"

namespace renewals::run {

/// A tenant by building and account.
struct TenantPlace {
  std::int16_t bldg = 0;
  std::int16_t acct = 0;
};

/// What a run printed, kept up to date while the scan goes (so that a run that ends at the
/// error line still tells how far it got).
struct ScanTally {
  int tenants_printed = 0;  ///< tenants whose step printed anything
  std::size_t pages = 0;    ///< form feeds sent, or one page a tenant where none is sent
  /// Buildings of the range passed over: no tenant file, or one whose header record does not
  /// hold the building's number (an empty or foreign file).
  int buildings_skipped = 0;
  /// The last tenant whose step printed and ended with all it printed sent to the printer.
  std::optional<TenantPlace> last_printed;
  /// The tenants of the session's list (RunParameters::only) whose records the scan read:
  /// nothing for those printed, else why they were not.
  std::map<Place, std::optional<NotPrinted>> listed_seen;
};

/// Walks buildings BLDG to THRU-BLDG and in each the tenant records from account 10 (the
/// first building opened with a valid header from START-ACCT), selects the tenants by the
/// mode's selection rule and hands each one to the mode's tenant step, its current amounts
/// loaded (except where the rule takes garage leases only). Reads and sets BLDG, the building
/// values, the selected tenant and the open files. A building whose tenant file is missing or
/// whose header record does not hold its number is skipped; a missing second per-building
/// file goes to the recovery (file not found). With a list of tenants (RunParameters::only)
/// the tenants not listed are passed over before the selection rule looks at them. On an interactive terminal row 25
/// shows the building being scanned and the letters printed so far, a few times a second at most.
ScanTally scan(RunContext& context, const Mode& mode);
/// The same, the tally kept in the caller's hands as the scan goes.
void scan(RunContext& context, const Mode& mode, ScanTally& tally);

/// Whether the scan selects the tenant record by the mode's rule: with the letters asked,
/// STATUS-CODE must be among STATUS-LETTERS and ACTION-CODE not among PASS-LETTERS; then the
/// apartment or garage expiry codes decide as Leases says.
bool selected(const RunParameters& run, const Mode& mode, data::ConstBytes record);

}  // namespace renewals::run
