// The building and tenant scan: the engine of a run.
#pragma once

#include "data/layouts.h"
#include "run/context.h"
#include "run/modes.h"

namespace renewals::run {

/// Walks buildings BLDG to THRU-BLDG and in each the tenant records from account 10 (the
/// first building opened with a valid header from START-ACCT), selects the tenants as the
/// mode asks and hands each one to the mode's tenant step. Reads and sets BLDG, the building
/// values, the selected tenant and the open files. A building whose tenant file is missing or
/// whose header record does not hold its number is skipped; a missing second per-building
/// file goes to the recovery (file not found). On an interactive terminal row 25 shows the
/// building being scanned and the letters printed so far, a few times a second at most.
/// Returns what the run printed.
struct ScanTally {
  int tenants_printed = 0;  ///< tenants whose step printed anything
  std::size_t pages = 0;    ///< form feeds sent, or one page a tenant where none is sent
};
ScanTally scan(RunContext& context, const ModeSteps& steps);

/// Reads record ACCT of the second per-building file (NAME2, MAIL-ADDR1, MAIL-ADDR2,
/// RENT-NOTE), through the recovery.
data::TenantFileRecord read_second_record(RunContext& context);

/// Whether the scan selects the tenant record in the run's mode (the status and action
/// letters, the apartment and garage expiry codes). Mode 5 takes garage tenants whose garage
/// lease expires.
bool selected(const RunParameters& run, const data::TenantFileRecord& record);

}  // namespace renewals::run
