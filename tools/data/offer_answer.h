// A tenant's answer to a renewal offer, recorded in the history by `renewals-data answer`:
// which offer it answers, and the checks an answer must pass before it is recorded.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/database.h"
#include "history/due.h"

namespace renewals::datatool {

/// An answer as the command line gives it.
struct AnswerRequest {
  std::int16_t building = 0;
  std::int16_t account = 0;
  history::Response response = history::Response::accepted;
  std::optional<int> term;                                 ///< --term: accepted only, 1 or 2
  std::optional<std::chrono::year_month_day> on;           ///< --on: the day of the answer (default today)
  std::optional<history::Lease> lease;                     ///< --lease (default: that of the last offer)
  std::optional<std::int64_t> run;                         ///< --run: the offer of that run
  std::optional<std::chrono::year_month_day> signed_back;  ///< --signed-back: accepted only
};

/// The tenant "B-A" as --only names one (buildings 1-198, accounts 10-998, leading zeros
/// allowed); nothing for anything else.
std::optional<std::pair<std::int16_t, std::int16_t>> tenant_of(std::string_view text);

/// "accepted", "declined" or "withdrawn"; nothing for another word.
std::optional<history::Response> response_of(std::string_view text);

/// What answer recorded, or the one line that refused it (nothing recorded).
struct AnswerOutcome {
  std::optional<std::string> refused;
  history::OfferAnswer answer;                 ///< as recorded, its id given
  history::TenantRecord offer;                 ///< the offer it answers
  std::optional<history::OfferAnswer> before;  ///< the answer it replaces
};

/// Records request in database as answered by who (user and host) at recorded (the history's
/// time), today being today. The offer answered is the last printed for that tenant and lease
/// in a run that was no check run (or that of --run). Refused: a tenant or lease without an
/// offer on record, a run that does not exist or is a check run, accepted without a term or a
/// term the offer did not make (a 2-year answer to an offer with no 2-year rent), a term or a
/// signed-back day with another answer, a day before the offer's run or after today, a
/// signed-back day before the answer. When --on is not given and the offer's current answer
/// is an acceptance of the same term, its day is kept (only the signed-back day is added).
/// Throws OperationError when the history fails.
AnswerOutcome record_offer_answer(history::Database& database, const AnswerRequest& request,
                                  std::chrono::year_month_day today, const history::Session& who,
                                  const std::string& recorded);

/// What answer says it recorded, one line: "recorded: tenant 1-10, apartment lease: accepted,
/// 1 year, on 12/20/26, to the offer of run 2 of 12/22/26", with what it replaces.
std::string answer_said(const AnswerOutcome& outcome);

/// The windows a lease's status is reckoned with, of the modes' windows (mode n at n - 1):
/// those of the mode whose letter made its last offer; for a lease without one, those of the
/// mode whose offer window has the largest minimum (the earliest warning), none when no mode
/// has an offer window.
history::NoticeWindows windows_for(const history::DueLease& lease, const std::vector<history::NoticeWindows>& modes);

/// The statuses "S[,S...]" of due --status (the status names, in either case); nothing, and
/// the word that is none in error, for anything else.
std::optional<std::vector<history::DueStatus>> statuses_of(std::string_view text, std::string& error);

}  // namespace renewals::datatool
