/*
 * Turns a run's tally and its LastRun record into one-line texts for the operator: the counts, a
 * failed print job, where to go on, and printed tenants the history lacks. Each function builds
 * its text from its arguments and keeps nothing between calls. Only run_summary measures its line
 * against the screen width; the others return theirs at whatever length it comes to.
 */
#include "run/summary.h"

#include <string>

#include "data/layouts.h"
#include "platform/error.h"
#include "platform/terminal.h"
#include "run/review.h"

namespace renewals::run {

namespace {

/// "N BUILDINGS SKIPPED", or "1 BUILDING SKIPPED".
std::string skipped_text(int buildings, const char* word) {
  // The word comes in the singular and takes an S for every count but 1: 3 and BLDG give "3 BLDGS
  // SKIPPED".
  return std::to_string(buildings) + " " + word + (buildings == 1 ? "" : "S") + " SKIPPED";
}

}  // namespace

std::string run_summary(const ScanTally& tally, bool updates, int records_written, const std::string& after_counts,
                        const std::optional<history::OfferTiming>& timing) {
  const std::string tenants = std::to_string(tally.tenants_printed);
  const std::string pages = std::to_string(tally.pages);
  const std::string records = std::to_string(records_written);
  std::string full = "LAST RUN: " + tenants + " TENANTS PRINTED, " + pages + " PAGES";
  if (updates) full += ", " + records + " TENANT RECORDS REWRITTEN";
  if (tally.buildings_skipped > 0) full += ", " + skipped_text(tally.buildings_skipped, "BUILDING");
  full += after_counts;
  std::string shortened = "LAST RUN: " + tenants + " PRINTED, " + pages + " PAGES";
  if (updates) shortened += ", " + records + " REWRITTEN";
  if (tally.buildings_skipped > 0) shortened += ", " + skipped_text(tally.buildings_skipped, "BLDG");
  shortened += after_counts;
  // Strictly less: a line exactly as wide as the screen counts as too long.
  const auto fits = [](const std::string& line) { return line.size() < platform::screen_columns; };
  // Without a window to tell of, the shortened counts are the last resort, returned even when they
  // are too long as well.
  if (!timing || !timing->window) return fits(full) ? full : shortened;
  std::string line;
  for (const OfferDaysForm form :
       {OfferDaysForm::full, OfferDaysForm::shorter, OfferDaysForm::short_, OfferDaysForm::least}) {
    // Both counts are tried before the next form, so the counts lose words before the offer days
    // do.
    for (const std::string* counts : {&full, &shortened}) {
      line = *counts + ", " + offer_days_line(*timing, form);
      if (fits(line)) return line;
    }
  }
  // Nothing fitted: line still holds the last try, the shortened counts with the least form, and
  // is returned too long.
  return line;
}

std::string check_summary(const ScanTally& tally) {
  return "CHECK RUN: " + std::to_string(tally.tenants_printed) + " TENANTS, " + std::to_string(tally.pages) +
         " PAGES, NOTHING PRINTED, NO RECORD WRITTEN";
}

std::optional<std::string> failed_job(const LastRun& record, const std::optional<ask::Failure>& failure,
                                      printer::Resend resend) {
  // The failure is tested for presence before its code is read.
  if (!record.started || resend != printer::Resend::whole_job || !failure || !is_printer_error(failure->code)) {
    return std::nullopt;
  }
  return "PRINT JOB OF MODE " + std::to_string(record.mode) + ", BLDGS " + std::to_string(record.from) + "-" +
         std::to_string(record.thru) + " FAILED: NOTHING OF IT MAY HAVE PRINTED";
}

std::string how_far(const LastRun& record) {
  const std::optional<TenantPlace>& last = record.tally.last_printed;
  if (!last) return "RUN ENDED BEFORE ANY TENANT WAS PRINTED: START IT AGAIN AS BEFORE";
  std::string text = "LAST PRINTED: BLDG " + std::to_string(last->bldg) + " ACCT " + std::to_string(last->acct);
  // While accounts remain in the building, the run resumes one after the last printed: building
  // 12, account 14 gives FROM 12, RESTART Y, ACCOUNT 15.
  if (last->acct < data::last_account) {
    return text + ". GO ON WITH FROM " + std::to_string(last->bldg) + ", RESTART Y, ACCOUNT " +
           std::to_string(last->acct + 1);
  }
  // No account follows in this building, so the next one starts afresh: building 12 of a range to
  // 20 gives FROM 13, RESTART N.
  if (last->bldg < record.thru) return text + ". GO ON WITH FROM " + std::to_string(last->bldg + 1) + ", RESTART N";
  return text + ", THE END OF THE RANGE";
}

std::string not_in_history(const LastRun& record) {
  std::string text = "HISTORY FAILED: " + std::to_string(record.not_in_history) + " PRINTED NOT IN IT";
  if (record.first_not_rewritten && record.last_not_rewritten) {
    const auto place = [](const TenantPlace& p) { return std::to_string(p.bldg) + "-" + std::to_string(p.acct); };
    text += ", NO NEW RECORD: " + place(*record.first_not_rewritten);
    // A single tenant is named once; the second place is added when building or account differs,
    // as in "12-14 TO 13-10".
    if (!(record.last_not_rewritten->bldg == record.first_not_rewritten->bldg &&
          record.last_not_rewritten->acct == record.first_not_rewritten->acct)) {
      text += " TO " + place(*record.last_not_rewritten);
    }
  }
  return text;
}

}  // namespace renewals::run
