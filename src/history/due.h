// The leases that are due: every apartment or garage lease of the office that expires within
// a number of days, with the last offer on record for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "history/windows.h"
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
  /// The tenant's answer on record to that offer: the newest (a later one replaces it).
  std::optional<OfferAnswer> answer;
};

/// Every lease of the office behind prefix whose expiry day lies from on to on + days
/// (inclusive), oldest expiry first (then by building, account, the apartment lease before
/// the garage lease), each with the last offer on record for that lease: the latest tenant
/// printed (or printed and rewritten) in a run for that expiry month while the lease held
/// that month, the run having taken the tenant for that lease (or, for the garage lease,
/// its letter having offered a garage rent beside the apartment's). The office is read as the program reads it, for
/// shared reading: the building table's BLDG-COUNT, each building's tenant file with a valid header (missing, empty and
/// foreign ones are passed over), its accounts from 10 on. database may be none (no history
/// yet: no offers). Each offer comes with the tenant's newest answer to it. Throws
/// OperationError.
std::vector<DueLease> due_leases(platform::FileSystem& files, const std::string& prefix, const Database* database,
                                 std::chrono::year_month_day on, int days);

/// What is due for a lease, the most pressing first.
enum class DueStatus {
  late,              ///< no offer, and fewer days left before the lease ends than the window's minimum
  no_offer,          ///< no offer (or the offer withdrawn), still in time or without a window
  answer_overdue,    ///< offered, and the answer days passed without an answer
  offered,           ///< offered, the tenant's answer days still running (or none set)
  signed_lease_due,  ///< accepted, the fully signed lease not yet sent back
  accepted_1yr,      ///< accepted for one year, the signed lease sent back
  accepted_2yr,      ///< accepted for two years, the signed lease sent back
  declined,          ///< the tenant declined the offer
};
inline constexpr DueStatus all_due_statuses[] = {
    DueStatus::late,         DueStatus::no_offer,         DueStatus::answer_overdue,
    DueStatus::offered,      DueStatus::signed_lease_due, DueStatus::accepted_1yr,
    DueStatus::accepted_2yr, DueStatus::declined};

/// "LATE", "NO OFFER", "ANSWER OVERDUE", "OFFERED", "SIGNED LEASE DUE", "ACCEPTED 1-YR",
/// "ACCEPTED 2-YR", "DECLINED".
std::string_view due_status_name(DueStatus status);
/// The status of its name, in either case ("answer overdue"); nothing for another text.
std::optional<DueStatus> due_status_of(std::string_view name);

/// A lease's status on a day, with the dates it was reckoned from.
struct LeaseStatus {
  DueStatus status = DueStatus::no_offer;
  /// The days left of what the status waits for: the lease's end (LATE, NO OFFER), the
  /// tenant's answer (OFFERED; below 0 ANSWER OVERDUE), the signed lease (SIGNED LEASE DUE,
  /// below 0 when its days passed); none where nothing is waited for or no window is set.
  std::optional<int> days_left;
  std::optional<std::chrono::year_month_day> offered;  ///< the day of the run that printed the offer
  std::optional<std::chrono::year_month_day> answer_due;
  std::optional<std::chrono::year_month_day> answered;
  std::optional<std::chrono::year_month_day> signed_back_due;
  std::optional<std::chrono::year_month_day> signed_back;
};

/// The status of lease on the day on, against windows (those of the mode whose letter made
/// the offer; for a lease without one, those the caller chose). The offer's day is the day
/// of the run that printed it (the history holds no letter date). A withdrawn offer counts as
/// none.
LeaseStatus lease_status(const DueLease& lease, const NoticeWindows& windows, std::chrono::year_month_day on);

/// A day of the history's answers, "2026-12-01"; nothing when the text is none.
std::optional<std::chrono::year_month_day> iso_date(std::string_view text);

}  // namespace renewals::history
