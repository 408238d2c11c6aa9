/*
 * Turns the words of a command line into tenants, answers and statuses, and records a tenant's
 * answer to an offer in the renewal history. An answer passes from tenant_of and response_of into
 * a request, which record_offer_answer checks against the runs and offers on record before its
 * single write; answer_said then puts the outcome into one line. The parsers return an empty
 * optional for text they do not know, and a refused answer comes back as text in the outcome, so
 * the caller chooses the message and the exit status. For the list of due leases, windows_for
 * picks the notice windows a lease is measured with and statuses_of reads the filter.
 */
#include "offer_answer.h"

#include <map>

#include "history/due.h"
#include "history/windows.h"
#include "platform/printable.h"

namespace renewals::datatool {

namespace {

using namespace std::chrono;
using history::Lease;
using history::Offered;

// Takes decimal digits only: a sign, a blank or an empty text gives nothing, while leading zeros
// pass, so "010" is 10. The limit on the length also keeps value from overflowing: three digits
// are at most 999.
std::optional<int> digits_of(std::string_view text, int most_digits) {
  if (text.empty() || static_cast<int>(text.size()) > most_digits) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The form used in messages, with two digits for the year: January 31, 2027 is "01/31/27".
std::string day_text(year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()), static_cast<int>(day.year()) % 100);
  return text;
}

// The form in which days are stored in an answer, with the full year: "2027-01-31".
// history::iso_date reads it back.
std::string iso_text(year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

// The enumerator's value is the index, so the order of Offered and of the array offered must
// agree.
const history::OfferedAmount& offered(const history::TenantHandled& tenant, Offered item) {
  return tenant.offered[static_cast<std::size_t>(item)];
}

/// Whether the tenant's letter offered that lease: the apartment when the run took the tenant
/// for it, the garage when it took it for the garage or offered a garage rent beside.
bool offers_lease(const history::TenantHandled& tenant, Lease lease) {
  // Comes first, so that a tenant the run passed has no offer of either lease, whatever amounts
  // its record holds.
  if (tenant.outcome == history::Outcome::passed) return false;
  if (lease == Lease::apartment) return tenant.lease == Lease::apartment;
  return tenant.lease == Lease::garage || offered(tenant, Offered::garage_rent_1yr).amount ||
         offered(tenant, Offered::garage_rent_2yr).amount;
}

/// Whether the offer of lease made the term's rent.
bool offers_term(const history::TenantHandled& tenant, Lease lease, int term) {
  // Any term but 1 is read as 2. record_offer_answer has refused other terms before it asks.
  if (lease == Lease::garage) {
    return offered(tenant, term == 1 ? Offered::garage_rent_1yr : Offered::garage_rent_2yr).amount.has_value();
  }
  return offered(tenant, term == 1 ? Offered::rent_1yr : Offered::rent_2yr).amount.has_value();
}

std::string lease_words(Lease lease) { return lease == Lease::apartment ? "apartment lease" : "garage lease"; }

}  // namespace

// Splits at the first hyphen: "5-010" is building 5, account 10. A second hyphen ends up in the
// account's part and is refused there as no digit. The ranges tested here also make the narrowing
// to 16 bits lossless.
std::optional<std::pair<std::int16_t, std::int16_t>> tenant_of(std::string_view text) {
  const auto hyphen = text.find('-');
  if (hyphen == std::string_view::npos) return std::nullopt;
  const auto building = digits_of(text.substr(0, hyphen), 3);
  const auto account = digits_of(text.substr(hyphen + 1), 3);
  if (!building || !account || *building < 1 || *building > 198 || *account < 10 || *account > 998) return std::nullopt;
  return std::pair{static_cast<std::int16_t>(*building), static_cast<std::int16_t>(*account)};
}

// Compares with the names the history itself gives its responses, so the words are spelled in one
// place. The match is exact, upper and lower case included.
std::optional<history::Response> response_of(std::string_view text) {
  for (const auto response : {history::Response::accepted, history::Response::declined, history::Response::withdrawn}) {
    if (history::response_name(response) == text) return response;
  }
  return std::nullopt;
}

// Checks the request alone first, then finds the offer, then settles the days, and writes last.
// Each refusal returns before record_answer, so a refused request leaves the history as it was.
// today and recorded are passed in, so the function reads no clock.
AnswerOutcome record_offer_answer(history::Database& database, const AnswerRequest& request, year_month_day today,
                                  const history::Session& who, const std::string& recorded) {
  AnswerOutcome outcome;
  const std::string tenant = std::to_string(request.building) + "-" + std::to_string(request.account);
  const auto refuse = [&](std::string why) {
    outcome.refused = std::move(why);
    return outcome;
  };
  const bool accepted = request.response == history::Response::accepted;
  if (accepted && !request.term) return refuse("accepted needs --term 1 or --term 2: the term the tenant chose");
  if (!accepted && request.term) return refuse("--term goes only with accepted");
  if (!accepted && request.signed_back) return refuse("--signed-back goes only with accepted");
  if (request.term && *request.term != 1 && *request.term != 2) return refuse("--term is 1 or 2");

  // Maps each run to whether it was a check run. The loop over the tenants below looks runs up
  // here, since a tenant's record carries only the run's number.
  std::map<std::int64_t, bool> check_runs;
  for (const history::RunRecord& run : database.runs()) check_runs[run.run] = run.start.check;
  if (request.run) {
    const auto found = check_runs.find(*request.run);
    if (found == check_runs.end()) return refuse("there is no run " + std::to_string(*request.run) + " on record");
    if (found->second) {
      return refuse("run " + std::to_string(*request.run) + " was a check run: it printed no offer to answer");
    }
  }

  // The last offer of the tenant (and of the lease asked for), oldest run first in the history.
  history::TenantFilter filter;
  filter.run = request.run;
  filter.building = request.building;
  filter.account = request.account;
  std::optional<history::TenantRecord> offer;
  // The apartment is only a starting value: without a lease in the request, the loop below sets it
  // from the offer it finds.
  Lease lease = request.lease.value_or(Lease::apartment);
  // Each match overwrites the one before, so the newest offer remains. With offers in runs 4, 9
  // and 12, where 12 was a check run, the offer of run 9 is taken.
  for (history::TenantRecord& record : database.tenants(filter)) {
    if (check_runs[record.run]) continue;
    if (request.lease) {
      // A lease asked for by name may also be a garage offered beside an apartment. Without a name
      // only the lease the run took the tenant for counts.
      if (offers_lease(record.tenant, *request.lease)) offer = std::move(record);
    } else if (offers_lease(record.tenant, record.tenant.lease)) {
      // Read before the record is moved from on the next line.
      lease = record.tenant.lease;
      offer = std::move(record);
    }
  }
  if (!offer) {
    std::string where = request.run ? " in run " + std::to_string(*request.run) : std::string(" on record");
    return refuse("tenant " + tenant + " has no offer" + (request.lease ? " of its " + lease_words(lease) : "") +
                  where);
  }
  const std::string of_offer = "the offer of run " + std::to_string(offer->run);
  // An offer need not hold both rents: a 2-year term is refused when the letter carried no 2-year
  // amount for this lease.
  if (request.term && !offers_term(offer->tenant, lease, *request.term)) {
    return refuse(of_offer + " made tenant " + tenant + " no " + std::to_string(*request.term) + "-year term for its " +
                  lease_words(lease));
  }
  const auto offer_day = history::date_of_time(offer->started);
  if (!offer_day) return refuse(of_offer + " has no day on record");

  // The offer's current answer, which a new one replaces.
  for (history::OfferAnswer& answer : database.offer_answers(offer->run)) {
    // As with the offers, the last match stays, so before is the answer that stands now and not an
    // older one already replaced.
    if (answer.seq == offer->tenant.seq && answer.lease == lease) outcome.before = std::move(answer);
  }
  year_month_day on = request.on.value_or(today);
  // Lets the return of the signed lease be added later without moving the day of acceptance.
  // Accepted on 03/02/27 and now given --signed-back 03/20/27 alone, the answer keeps 03/02/27.
  // With today's date in its place, a signed-back day in the past would be refused below as
  // earlier than the answer.
  if (!request.on && request.signed_back && outcome.before && outcome.before->response == request.response &&
      outcome.before->term == request.term) {
    if (const auto kept = history::iso_date(outcome.before->answered)) on = *kept;
  }
  // The comparisons are by whole days and strict: an answer given today, or on the day of the
  // offer's run, is accepted.
  if (sys_days{on} > sys_days{today}) return refuse("the answer's day " + day_text(on) + " is in the future");
  if (sys_days{on} < sys_days{*offer_day}) {
    return refuse("the answer's day " + day_text(on) + " is before " + of_offer + " on " + day_text(*offer_day));
  }
  if (request.signed_back) {
    if (sys_days{*request.signed_back} > sys_days{today}) {
      return refuse("the signed-back day " + day_text(*request.signed_back) + " is in the future");
    }
    // Compared with the day settled above, which may be the one kept from the earlier answer. The
    // same day is allowed.
    if (sys_days{*request.signed_back} < sys_days{on}) {
      return refuse("the signed-back day " + day_text(*request.signed_back) + " is before the answer's day " +
                    day_text(on));
    }
  }

  history::OfferAnswer answer;
  answer.run = offer->run;
  answer.seq = offer->tenant.seq;
  answer.lease = lease;
  answer.response = request.response;
  answer.term = request.term;
  answer.answered = iso_text(on);
  if (request.signed_back) answer.signed_back = iso_text(*request.signed_back);
  answer.user = who.user;
  answer.host = who.host;
  answer.recorded = recorded;
  answer.id = database.record_answer(answer);
  outcome.answer = std::move(answer);
  // Moved out only here, after its last use; the refusals and the answer above still read from it.
  outcome.offer = std::move(*offer);
  return outcome;
}

std::string answer_said(const AnswerOutcome& outcome) {
  const history::OfferAnswer& answer = outcome.answer;
  // A stored day that cannot be read as a date is shown as it stands, so the line is still
  // complete.
  const auto day = [](const std::string& iso) {
    const auto date = history::iso_date(iso);
    return date ? day_text(*date) : iso;
  };
  // Serves the new answer and the one it replaces, so both read alike: "accepted, 2 years, on
  // 03/02/27, signed lease back 03/20/27".
  const auto words = [&](const history::OfferAnswer& a) {
    std::string text(history::response_name(a.response));
    if (a.term) text += ", " + std::to_string(*a.term) + (*a.term == 1 ? " year" : " years");
    text += ", on " + day(a.answered);
    if (a.signed_back) text += ", signed lease back " + day(*a.signed_back);
    return text;
  };
  std::string said = "recorded: tenant " + std::to_string(outcome.offer.tenant.building) + "-" +
                     std::to_string(outcome.offer.tenant.account) + ", " + lease_words(answer.lease) + ": " +
                     words(answer) + ", to the offer of run " + std::to_string(answer.run);
  if (const auto offered = history::date_of_time(outcome.offer.started)) said += " of " + day_text(*offered);
  if (outcome.before) said += "; replaces " + words(*outcome.before);
  // The line break is added after the escaping, which would otherwise be given it as a control
  // character.
  return platform::escape_controls(said) + "\n";
}

// A lease with an offer is measured with the windows of that offer's mode, counted from 1; a mode
// outside the list gives empty windows. Without an offer the mode whose offer window has the
// largest min_days is taken, so the lease is held to the earliest notice. The comparison is
// strict, so of 60, 90 and 90 the second is chosen. Modes without an offer window are skipped.
history::NoticeWindows windows_for(const history::DueLease& lease, const std::vector<history::NoticeWindows>& modes) {
  if (lease.last_offer) {
    const int mode = lease.last_offer->mode;
    if (mode >= 1 && static_cast<std::size_t>(mode) <= modes.size()) return modes[static_cast<std::size_t>(mode - 1)];
    return {};
  }
  const history::NoticeWindows* widest = nullptr;
  for (const history::NoticeWindows& windows : modes) {
    if (windows.offer && (widest == nullptr || windows.offer->min_days > widest->offer->min_days)) widest = &windows;
  }
  return widest ? *widest : history::NoticeWindows{};
}

// Stops at the first word that is no status and puts it in error; the statuses read before it are
// dropped. "LATE,OFFERED" gives two entries in the order typed. Blanks around a comma are not
// removed here but go to due_status_of with the word.
std::optional<std::vector<history::DueStatus>> statuses_of(std::string_view text, std::string& error) {
  std::vector<history::DueStatus> statuses;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    const std::string_view word =
        text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    const auto status = history::due_status_of(word);
    if (!status) {
      error = std::string(word);
      return std::nullopt;
    }
    statuses.push_back(*status);
    // The test comes after the last word has been handled. It also has to stand before the step to
    // the next word, because npos + 1 would wrap to 0 and start the text again.
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return statuses;
}

}  // namespace renewals::datatool
