// The leases that are due: every apartment or garage lease of the office that expires within
// a number of days, with the last offer on record for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "platform/record_file.h"

namespace renewals::history {

/// The last day of the month of an expiry code (month * 100 + two-digit year; the year 80 or
/// less is in the 2000s, as the letters print it): 127 is 2027-01-31, 1288 1988-12-31.
/// Nothing for a code whose month is not 1 to 12 (0: no lease).
std::optional<std::chrono::year_month_day> expiry_day(std::int16_t exp_code);

/// A date answered as MM/DD/YY (the year as expiry_day reads it), checked against the
/// calendar; nothing when it is not one.
std::optional<std::chrono::year_month_day> parse_date(const std::string& text);

struct DueLease {
  std::int16_t building = 0;
  std::int16_t account = 0;
  std::string apt_no;       ///< UTF-8, trailing blanks removed
  std::string tenant_name;  ///< likewise
  Lease lease = Lease::apartment;
  std::int16_t exp_code = 0;
  std::chrono::year_month_day expires;  ///< the last day of the expiry month
  int days_left = 0;                    ///< from the date asked about
  std::optional<TenantRecord> last_offer;
};

/// Every lease of the office behind prefix whose expiry day lies from on to on + days
/// (inclusive), oldest expiry first (then by building, account, the apartment lease before
/// the garage lease), each with the last offer on record for that lease: the latest tenant
/// printed (or printed and rewritten) in a run for that expiry month while the lease held
/// that month, the run having taken the tenant for that lease (or, for the garage lease,
/// its letter having offered a garage rent beside the apartment's). The office is read as the program reads it, for
/// shared reading: the building table's BLDG-COUNT, each building's tenant file with a valid header (missing, empty and
/// foreign ones are passed over), its accounts from 10 on. database may be none (no history
/// yet: no offers). Throws OperationError.
std::vector<DueLease> due_leases(platform::FileSystem& files, const std::string& prefix, const Database* database,
                                 std::chrono::year_month_day on, int days);

}  // namespace renewals::history
