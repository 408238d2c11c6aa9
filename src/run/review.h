// What a run shows at its end besides row 25: the review of a check run (the tenants it
// handled with what their letters offer) and the tenants of the session's list that it did
// not print, with the reason.
#pragma once

#include <string>
#include <vector>

#include "ask/screen.h"
#include "history/windows.h"
#include "run/only.h"
#include "run/scan.h"
#include "run/tenant_seen.h"

namespace renewals::run {

/// A list of lines under a title and a line of column names, with a last line that sums up.
struct ListScreen {
  std::string title;
  std::string columns;
  std::vector<std::string> lines;  ///< each at most 79 characters
  std::string total;
  /// A line under the total (the review's offers against their window); empty: none.
  std::string note;
  /// The column from which a line holds its marks (drawn in the tenant colours); 0: none.
  int mark_column = 0;
};

/// On an interactive terminal: the list as a screen of its own, moved with the arrows,
/// PgUp/PgDn and Home/End, left with Enter or Esc (or at the end of input). Elsewhere: the
/// title, the column names, every line and the total, one after another.
void show_list(ask::Screen& screen, const ListScreen& list);

/// The marks of a review line.
inline constexpr char wider_mark = '%';     ///< an amount wider than its printed picture
inline constexpr char increase_mark = '!';  ///< an offered rent more than 10 % above the current one

/// The review of a check run: one line a tenant printed (BLDG-ACCT, name, apartment, current
/// rent, the one- and two-year rents offered, the additional security, the marks), one line a
/// tenant passed with nothing to offer (BLDG-ACCT, name, apartment, current rent and "NOTHING
/// TO OFFER"; not counted in the total), and the total of tenants, pages and rents, and under
/// it the days before the leases end that the offers go out, against the mode's offer window
/// (offer_days_line). tenants are the run's tenants as the history takes them; timing is none
/// when the run's expiry is no month.
ListScreen check_review(const std::vector<TenantSeen>& tenants, const ScanTally& tally, int mode,
                        const std::optional<history::OfferTiming>& timing);

/// How the offer days are told, from the longest form to the shortest.
enum class OfferDaysForm {
  full,     ///< "OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE 90-150"
  shorter,  ///< "OFFERS 77 DAYS BEFORE THE END: OUTSIDE 90-150"
  short_,   ///< "OFFERS 77 DAYS: OUTSIDE 90-150"
  least,    ///< "OFFERS LATE", "OFFERS EARLY", "OFFERS IN WINDOW"
};

/// The days before the leases end that a run's offers go out, against the window: "OUTSIDE
/// 90-150" when late or early, "WITHIN 90-150" in the window, "NO WINDOW SET" without one;
/// "AFTER" for offers dated after the leases ended, "1 DAY" for one. The full form adds
/// "(NO LETTER DATE: TODAY)" when the offers are dated by the day of the run (saying "THE END"
/// where the whole would not fit 79 columns).
std::string offer_days_line(const history::OfferTiming& timing, OfferDaysForm form);

/// The buildings of a run as its dialogue set them, and its restart account (0: none).
struct RunRange {
  std::int16_t from = 0;
  std::int16_t thru = 0;
  std::int16_t start_acct = 0;
};

/// The tenants of the list that the run did not print (a check run: would not), each with the
/// reason; no lines when it printed them all.
ListScreen listed_not_printed(const TenantList& list, const ScanTally& tally, const RunRange& range, bool check);

}  // namespace renewals::run
