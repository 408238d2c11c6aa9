/*
 * Gives the history's enums the column names and words it is stored with, and joins batches of
 * rows. The readers compare stored text with the same words, and the CHECK lists of the schema
 * repeat them, so a word changed here no longer fits rows already written. Each name function
 * switches over all its enumerators, and the "" after the switch is reached only by a value
 * outside the enum. window_verdict_of goes the other way by trying each name in turn.
 */
#include "history/records.h"

#include <iterator>

namespace renewals::history {

std::string_view column_name(Offered item) {
  switch (item) {
    case Offered::rent_1yr: return "rent_1yr";
    case Offered::rent_2yr: return "rent_2yr";
    case Offered::garage_rent_1yr: return "garage_rent_1yr";
    case Offered::garage_rent_2yr: return "garage_rent_2yr";
    case Offered::garage_tax: return "garage_tax";
    case Offered::security_1yr: return "security_1yr";
    case Offered::security_2yr: return "security_2yr";
    case Offered::recurring_charge: return "recurring_charge";
  }
  return "";
}

// The order has to be that of the enumerators and of the columns, because tenant_of walks the
// columns by this list. If offered_count grew without a new entry here, the last place would
// silently hold rent_1yr, the enumerator with value 0.
std::array<Offered, offered_count> all_offered() {
  return {Offered::rent_1yr,   Offered::rent_2yr,     Offered::garage_rent_1yr, Offered::garage_rent_2yr,
          Offered::garage_tax, Offered::security_1yr, Offered::security_2yr,    Offered::recurring_charge};
}

std::string_view lease_name(Lease lease) {
  switch (lease) {
    case Lease::apartment: return "apartment";
    case Lease::garage: return "garage";
  }
  return "";
}

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::printed: return "printed";
    case Outcome::passed: return "passed";
    case Outcome::rewritten: return "rewritten";
  }
  return "";
}

std::string_view passed_by_name(PassedBy passed_by) {
  switch (passed_by) {
    // Here the empty text is a stored value, one the CHECK on passed_by allows.
    case PassedBy::none: return "";
    case PassedBy::action_letter: return "action_letter";
    case PassedBy::typed_99: return "typed_99";
    case PassedBy::nothing_to_offer: return "nothing_to_offer";
  }
  return "";
}

std::string_view skip_reason_name(SkipReason reason) {
  switch (reason) {
    case SkipReason::missing: return "missing";
    case SkipReason::empty: return "empty";
    case SkipReason::foreign: return "foreign";
  }
  return "";
}

std::string_view run_outcome_name(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::completed: return "completed";
    case RunOutcome::ended: return "ended";
    case RunOutcome::end_of_input: return "end_of_input";
    case RunOutcome::interrupted: return "interrupted";
  }
  return "";
}

std::string_view window_verdict_name(WindowVerdict verdict) {
  switch (verdict) {
    case WindowVerdict::in_window: return "in window";
    case WindowVerdict::late: return "late";
    case WindowVerdict::early: return "early";
    case WindowVerdict::no_window: return "no window";
  }
  return "";
}

// The match is exact: "in window" is found, while "in_window" gives nullopt.
std::optional<WindowVerdict> window_verdict_of(std::string_view name) {
  for (const WindowVerdict verdict :
       {WindowVerdict::in_window, WindowVerdict::late, WindowVerdict::early, WindowVerdict::no_window}) {
    if (window_verdict_name(verdict) == name) return verdict;
  }
  return std::nullopt;
}

std::string_view response_name(Response response) {
  switch (response) {
    case Response::accepted: return "accepted";
    case Response::declined: return "declined";
    case Response::withdrawn: return "withdrawn";
  }
  return "";
}

// Each list keeps its order. The rows with strings are moved and the plain number rows copied;
// other is not cleared, so its lists keep their sizes and its moved rows should not be read again.
void Batch::append(Batch&& other) {
  tenants.insert(tenants.end(), std::make_move_iterator(other.tenants.begin()),
                 std::make_move_iterator(other.tenants.end()));
  skipped.insert(skipped.end(), other.skipped.begin(), other.skipped.end());
  images.insert(images.end(), other.images.begin(), other.images.end());
  pdfs.insert(pdfs.end(), std::make_move_iterator(other.pdfs.begin()), std::make_move_iterator(other.pdfs.end()));
}

}  // namespace renewals::history
