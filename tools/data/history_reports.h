// The data tool's reports of the renewal history: the runs, the tenants handled, the leases
// that are due and an undo, as a table of 80 columns, as CSV (RFC 4180, UTF-8, a header row)
// or as JSON.
//
// Texts of the history reach no terminal as controls: the tables and undo's lines escape C0
// controls, DEL, C1 controls and bytes that are not UTF-8 as the program's messages do
// (); CSV likewise, except the tab and the line breaks that its quoting keeps; JSON keeps
// every character with its own escapes and writes a byte that is not UTF-8 as "ÿ". A CSV
// text cell that begins with "=", "+", "-", "@", a tab or a carriage return gets a leading
// "'" (no spreadsheet formula); numbers are untouched. Amounts: CSV writes every digit with
// two decimals, JSON the number itself (rounded to cents below 1e15; an infinity as null);
// a table column shows an amount or count too wide for it in exponent form ("1.23e+08").
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/database.h"
#include "history/due.h"
#include "history/undo.h"

namespace renewals::datatool {

enum class ReportFormat { table, csv, json };

/// "table", "csv" or "json"; nothing for anything else.
std::optional<ReportFormat> report_format(std::string_view name);

/// One line per run, as given (newest first). CSV and JSON fields: run, kind ("letters" or
/// "undo"), undoes, mode, mode_name, started, ended, outcome ("completed", "ended",
/// "end_of_input", "interrupted" for a run without an end), user, host, data_prefix,
/// printer, updates, check (1 for a check run, which printed nothing and wrote no record;
/// the table shows CHECK after its mode's number, its counts in parentheses, what it would
/// have printed, its records as "-", and a line under the table that says so),
/// first_building, thru_building, start_account, expire_date, notice_window (the run's offers
/// against its mode's window: "in window", "late", "early", "no window"; empty, null, for a
/// run recorded before the history kept it), tenants_printed, pages, records_rewritten.
std::string runs_report(const std::vector<history::RunRecord>& runs, ReportFormat format);

/// One line per tenant handled. CSV and JSON fields: run, mode, started, building, account,
/// apt_no, tenant_name, status_code, action_code, lease, lease_expires (the run's expiry
/// month, "2027-01"), apt_lease_exp, park_lease_exp, current_rent, current_garage_rent,
/// current_security, park_rent1, park_rent2, current_recurring, one field for every offered
/// amount (history::column_name), recurring_name, wider (the offered amounts printed wider
/// than their picture), outcome, passed_by, pdf_file (the tenant's own PDF written with
/// --pdf-dir, empty when none). Amounts with two decimals; empty (null) where none.
std::string history_report(const std::vector<history::TenantRecord>& tenants, ReportFormat format);

/// A lease due with its status on the day asked about.
struct DueRow {
  DueRow(history::DueLease due_lease, history::LeaseStatus lease_status = {})
      : lease(std::move(due_lease)), status(lease_status) {}
  history::DueLease lease;
  history::LeaseStatus status;
};

/// One line per lease due, as given. The table: STATUS, LEFT (the days left of what the status
/// waits for, below 0 when they passed), EXPIRES, BLDG-ACCT, APT, TENANT, LSE and the RUN and
/// day of the last offer. CSV and JSON fields: status, status_days_left, expires (the lease's
/// last day, "2027-01-31"), days_left (to it), building, account, apt_no, tenant_name, lease,
/// offer_run, offer_started, offer_mode, offer_outcome and the offered amounts of the last
/// offer (empty, null, for "no offer"), offered (the day of its run), answer_due, response,
/// term, answered, signed_back_due, signed_back (days "2026-12-01").
std::string due_report(const std::vector<DueRow>& due, ReportFormat format);

/// A tenant's answer with the offer it answers (none when the history lost its row).
struct AnswerRow {
  history::OfferAnswer answer;
  std::optional<history::TenantRecord> offer;
  bool replaced = false;  ///< a later answer to the same offer replaces it
};

/// One line per answer, as given (oldest first). The table: RUN, BLDG-ACCT, APT, TENANT, LSE,
/// ANSWER ("*" after one that a later answer replaced, and a line under the table that says
/// so), T (the term accepted), ANSWERED, SIGNED (the day the signed lease went back) and BY
/// (who recorded it). CSV and JSON fields: id, run, seq, building, account, apt_no,
/// tenant_name, lease, response, term, answered, signed_back, user, host, recorded, replaced
/// (1 when a later answer replaces it).
std::string answers_report(const std::vector<AnswerRow>& answers, ReportFormat format);

/// What an undo did, or would do with dry_run: each record left as it is, and the counts.
std::string undo_report(const history::UndoReport& report, bool dry_run);

/// The exit statuses of undo besides 0 (every record holds what it held before the run) and
/// 1 (an error before anything was written).
inline constexpr int undo_some_left = 3;
inline constexpr int undo_none_restored = 4;
/// The exit status of an undo, from what is in the tenant files after it, whatever failed
/// after its first write: 0, undo_some_left or undo_none_restored.
int undo_status(const history::UndoReport& report);
/// What went wrong after the undo's first write, one line each for standard error: a write
/// that stopped it, an end that could not be recorded. "" when nothing did.
std::string undo_problems(const history::UndoReport& report);

/// "12/22/26 12:33" for a time recorded as "2026-12-22T12:33:37+00:00".
std::string short_time(std::string_view recorded);

}  // namespace renewals::datatool
