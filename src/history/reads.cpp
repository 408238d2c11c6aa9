// What the reports and the undo read from the history.
#include <sqlite3.h>

#include <string>

#include "history/database.h"
#include "history/schema.h"
#include "history/statement.h"

namespace renewals::history {

using namespace detail;

namespace {

// Compares the stored word with the names run_outcome_name gives. interrupted is left out because
// it is stored as NULL, so the word "interrupted" gives nullopt like an unknown one.
std::optional<RunOutcome> run_outcome_of(const std::string& name) {
  for (const RunOutcome outcome : {RunOutcome::completed, RunOutcome::ended, RunOutcome::end_of_input}) {
    if (run_outcome_name(outcome) == name) return outcome;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Reads the row by position and so depends on the column order of run_select: 0 to 20 come from
// run_columns, 21 is the check flag, 22 the office and 23 the notice window. The dialogue's
// answers are not in the row; start.answers stays empty, and Database::answers reads them.
RunRecord run_of(const Statement& row) {
  RunRecord record;
  record.run = row.integer(0);
  record.undo = row.text(1) == "undo";
  record.undoes = row.maybe_integer(2);
  RunStart& start = record.start;
  start.mode = static_cast<int>(row.integer(3));
  start.mode_name = row.text(4);
  start.started = row.text(5);
  start.session.user = row.text(8);
  start.session.host = row.text(9);
  start.session.data_prefix = row.text(10);
  start.session.printer = row.text(11);
  start.updates = row.integer(12) != 0;
  start.first_building = static_cast<std::int16_t>(row.integer(13));
  start.thru_building = static_cast<std::int16_t>(row.integer(14));
  start.start_account = static_cast<std::int16_t>(row.integer(15));
  start.expire_date = row.text(16);
  start.exp_code = static_cast<std::int16_t>(row.integer(17));
  start.check = row.integer(21) != 0;
  if (!row.null(22)) record.office = row.text(22);
  // The window stays without a value both for NULL and for a word window_verdict_of does not know.
  if (!row.null(23)) start.window = window_verdict_of(row.text(23));
  // Without an ending time the record gets no end at all, and the outcome and the counts in the
  // row are not looked at.
  if (!row.null(6)) {
    RunEnd end;
    end.ended = row.text(6);
    // Given an ending time, a NULL outcome means interrupted. An unknown word counts as completed,
    // so it does not stop the reading.
    end.outcome = row.null(7) ? RunOutcome::interrupted : run_outcome_of(row.text(7)).value_or(RunOutcome::completed);
    end.counts.tenants_printed = static_cast<int>(row.integer(18));
    end.counts.pages = static_cast<std::size_t>(row.integer(19));
    end.counts.records_rewritten = static_cast<int>(row.integer(20));
    record.end = end;
  }
  return record;
}

// Takes 29 consecutive columns, with seq at index first. Each read advances at, so these
// statements must keep the order of tenant_columns from seq on. With first at 4, the offered
// amounts fall on 20 to 27 and pdf_file on 32.
TenantHandled tenant_of(const Statement& row, int first) {
  TenantHandled tenant;
  int at = first;
  tenant.seq = static_cast<int>(row.integer(at++));
  tenant.building = static_cast<std::int16_t>(row.integer(at++));
  tenant.account = static_cast<std::int16_t>(row.integer(at++));
  tenant.apt_no = row.text(at++);
  tenant.tenant_name = row.text(at++);
  tenant.status_code = row.text(at++);
  tenant.action_code = row.text(at++);
  tenant.lease = row.text(at++) == "garage" ? Lease::garage : Lease::apartment;
  tenant.apt_lease_exp = static_cast<std::int16_t>(row.integer(at++));
  tenant.park_lease_exp = static_cast<std::int16_t>(row.integer(at++));
  tenant.current_rent = row.maybe_real(at++);
  tenant.current_garage_rent = row.maybe_real(at++);
  tenant.current_security = row.maybe_real(at++);
  tenant.park_rent1 = row.maybe_real(at++);
  tenant.park_rent2 = row.maybe_real(at++);
  tenant.current_recurring = row.maybe_real(at++);
  // The columns must stand in the order of all_offered, or an amount would land under another
  // item.
  for (const Offered item : all_offered()) tenant.offered[static_cast<std::size_t>(item)].amount = row.maybe_real(at++);
  tenant.recurring_name = row.text(at++);
  // The column holds names parted by blanks. A blank on both sides makes the search match whole
  // names; without it "rent_1yr" would also be found inside "garage_rent_1yr".
  const std::string wider = " " + row.text(at++) + " ";
  for (const Offered item : all_offered()) {
    tenant.offered[static_cast<std::size_t>(item)].wider =
        wider.find(" " + std::string(column_name(item)) + " ") != std::string::npos;
  }
  const std::string outcome = row.text(at++);
  tenant.outcome = outcome == "passed"      ? Outcome::passed
                   : outcome == "rewritten" ? Outcome::rewritten
                                            : Outcome::printed;
  const std::string passed_by = row.text(at++);
  // The empty text of a tenant that was not passed falls through to none, as does a word not
  // listed here.
  tenant.passed_by = passed_by == "action_letter"      ? PassedBy::action_letter
                     : passed_by == "typed_99"         ? PassedBy::typed_99
                     : passed_by == "nothing_to_offer" ? PassedBy::nothing_to_offer
                                                       : PassedBy::none;
  tenant.pdf_file = row.text(at++);
  return tenant;
}

}  // namespace

// Keeps the positions run_of counts on for every age of history. A file without the check column
// gets a literal 0 in its place, and one before version 2 gets two NULLs, since naming a column
// the table lacks would make the statement fail.
std::string Database::run_select() const {
  return std::string(run_columns) + ", " + (check_column_ ? check_column : "0") +
         (version_ >= 2 ? ", office, notice_window" : ", NULL, NULL");
}

// Newest run first. With empty_ set no statement is made and the result is empty; every reader
// below tests this first.
std::vector<RunRecord> Database::runs() const {
  std::vector<RunRecord> runs;
  if (empty_) return runs;
  Statement select(db_, path_, "SELECT " + run_select() + " FROM runs ORDER BY run DESC");
  while (select.step()) runs.push_back(run_of(select));
  return runs;
}

// run is the primary key, so a single step finds the row or shows that there is none. nullopt
// stands for an unknown run and for an empty history alike.
std::optional<RunRecord> Database::run(std::int64_t run) const {
  if (empty_) return std::nullopt;
  Statement select(db_, path_, "SELECT " + run_select() + " FROM runs WHERE run = ?1");
  select.bind(1, run);
  if (!select.step()) return std::nullopt;
  RunRecord record = run_of(select);
  select.reset();
  return record;
}

// Sorted by seq, the place of each answer in the dialogue. An unknown run gives an empty list,
// just as a run without answers does.
std::vector<std::string> Database::answers(std::int64_t run) const {
  std::vector<std::string> answers;
  if (empty_) return answers;
  Statement select(db_, path_, "SELECT answer FROM answers WHERE run = ?1 ORDER BY seq");
  select.bind(1, run);
  while (select.step()) answers.push_back(select.text(0));
  return answers;
}

std::vector<SkippedBuilding> Database::skipped(std::int64_t run) const {
  std::vector<SkippedBuilding> skipped;
  if (empty_) return skipped;
  Statement select(db_, path_, "SELECT building, reason FROM skipped_buildings WHERE run = ?1 ORDER BY building");
  select.bind(1, run);
  while (select.step()) {
    const std::string reason = select.text(1);
    skipped.push_back({static_cast<std::int16_t>(select.integer(0)), reason == "empty"     ? SkipReason::empty
                                                                     : reason == "foreign" ? SkipReason::foreign
                                                                                           : SkipReason::missing});
  }
  return skipped;
}

// Builds the statement from the filter fields that are set; the conditions narrow each other, and
// with none set the tenants of all runs come back. offers_only drops passed tenants and, where the
// check column exists, the tenants of check runs, whose letters were not printed.
std::vector<TenantRecord> Database::tenants(const TenantFilter& filter) const {
  std::vector<TenantRecord> tenants;
  if (empty_) return tenants;
  const std::string_view columns = tenant_columns;
  // Cutting tenant_columns at "seq" drops what stands before it, as t.run is selected already. The
  // four columns put in front are the reason tenant_of starts at 4.
  std::string sql =
      "SELECT t.run, r.mode, r.started, r.exp_code, " + prefixed(columns.substr(columns.find("seq")), "t.");
  // WHERE 1 holds for every row, which lets each condition below begin with AND.
  sql += " FROM tenants t JOIN runs r ON r.run = t.run WHERE 1";
  if (filter.run) sql += " AND t.run = ?1";
  if (filter.building) sql += " AND t.building = ?2";
  if (filter.account) sql += " AND t.account = ?3";
  if (filter.offers_only) sql += " AND t.outcome != 'passed'";
  if (filter.offers_only && check_column_) sql += std::string(" AND r.") + check_column + " = 0";
  sql += " ORDER BY t.run, t.seq";
  Statement select(db_, path_, sql);
  // The parameters are numbered, so a value keeps its number when an earlier condition is left
  // out: a filter by account alone still binds 3. These tests must match the ones that added the
  // conditions.
  if (filter.run) select.bind(1, *filter.run);
  if (filter.building) select.bind(2, static_cast<int>(*filter.building));
  if (filter.account) select.bind(3, static_cast<int>(*filter.account));
  while (select.step()) {
    TenantRecord record;
    record.run = select.integer(0);
    record.mode = static_cast<int>(select.integer(1));
    record.started = select.text(2);
    record.exp_code = static_cast<std::int16_t>(select.integer(3));
    record.tenant = tenant_of(select, 4);
    tenants.push_back(std::move(record));
  }
  return tenants;
}

// Folds the rows of one record into a single pair of images. Sorting by rowid within building and
// account puts them side by side in the order written, so comparing with the last entry is enough:
// a row A to B followed by B to C becomes A to C.
std::vector<RecordImages> Database::rewrites(std::int64_t run) const {
  std::vector<RecordImages> images;
  if (empty_) return images;
  Statement select(db_, path_,
                   "SELECT building, account, before, after FROM rewrites WHERE run = ?1 "
                   "ORDER BY building, account, rowid");
  select.bind(1, run);
  while (select.step()) {
    RecordImages image{static_cast<std::int16_t>(select.integer(0)), static_cast<std::int16_t>(select.integer(1)),
                       select.image(2), select.image(3)};
    // A record written twice in one run: what it held before the first, what the last put there.
    if (!images.empty() && images.back().building == image.building && images.back().account == image.account) {
      images.back().after = image.after;
    } else {
      images.push_back(std::move(image));
    }
  }
  return images;
}

// Gives the rows as they are stored, without the folding of rewrites: a record written twice
// appears twice. The stored lengths come along so that a caller can compare them with
// record_image_length.
std::vector<StoredImages> Database::stored_images(std::int64_t run) const {
  std::vector<StoredImages> images;
  if (empty_) return images;
  // For a text value, length() counts characters up to the first NUL; the cast to BLOB makes it
  // count all the bytes.
  Statement select(db_, path_,
                   "SELECT building, account, before, after, length(CAST(before AS BLOB)), "
                   "length(CAST(after AS BLOB)) FROM rewrites WHERE run = ?1 ORDER BY building, account, rowid");
  select.bind(1, run);
  while (select.step()) {
    StoredImages stored;
    stored.building = select.integer(0);
    stored.account = select.integer(1);
    stored.before_length = static_cast<std::size_t>(select.integer(4));
    stored.after_length = static_cast<std::size_t>(select.integer(5));
    stored.images = {static_cast<std::int16_t>(stored.building), static_cast<std::int16_t>(stored.account),
                     select.image(2), select.image(3)};
    images.push_back(std::move(stored));
  }
  return images;
}

// Oldest answer first, so of several answers to one offer the last in the list is the one that
// counts. The table exists only from version 2 on, and an older history returns before a statement
// could name it.
std::vector<OfferAnswer> Database::offer_answers(std::optional<std::int64_t> run) const {
  std::vector<OfferAnswer> answers;
  if (empty_ || version_ < 2) return answers;
  std::string sql = std::string("SELECT ") + answer_columns + " FROM offer_answers";
  if (run) sql += " WHERE run = ?1";
  sql += " ORDER BY id";
  Statement select(db_, path_, sql);
  if (run) select.bind(1, *run);
  while (select.step()) {
    OfferAnswer answer;
    answer.id = select.integer(0);
    answer.run = select.integer(1);
    answer.seq = static_cast<int>(select.integer(2));
    answer.lease = select.text(3) == "garage" ? Lease::garage : Lease::apartment;
    const std::string response = select.text(4);
    answer.response = response == "declined"    ? Response::declined
                      : response == "withdrawn" ? Response::withdrawn
                                                : Response::accepted;
    // term and signed_back stay unset on NULL; the table allows either of them only with an
    // accepted answer.
    if (!select.null(5)) answer.term = static_cast<int>(select.integer(5));
    answer.answered = select.text(6);
    if (!select.null(7)) answer.signed_back = select.text(7);
    answer.user = select.text(8);
    answer.host = select.text(9);
    answer.recorded = select.text(10);
    answers.push_back(std::move(answer));
  }
  return answers;
}

// An undo is itself a row of runs that points back through undoes. Several undos of one run come
// oldest first, the reverse of runs().
std::vector<RunRecord> Database::undos_of(std::int64_t run) const {
  std::vector<RunRecord> undos;
  if (empty_) return undos;
  Statement select(db_, path_,
                   "SELECT " + run_select() + " FROM runs WHERE kind = 'undo' AND undoes = ?1 ORDER BY run");
  select.bind(1, run);
  while (select.step()) undos.push_back(run_of(select));
  return undos;
}

// Takes the number of the undo's own run, as undos_of returns it in RunRecord::run, not the number
// of the run that was undone.
std::vector<UndoneRecord> Database::undone(std::int64_t undo) const {
  std::vector<UndoneRecord> results;
  if (empty_) return results;
  Statement select(db_, path_,
                   "SELECT building, account, result FROM undone WHERE undo = ?1 ORDER BY building, account");
  select.bind(1, undo);
  while (select.step()) {
    const std::string result = select.text(2);
    results.push_back({static_cast<std::int16_t>(select.integer(0)), static_cast<std::int16_t>(select.integer(1)),
                       result == "already"   ? UndoResult::already
                       : result == "changed" ? UndoResult::changed
                       : result == "missing" ? UndoResult::missing
                                             : UndoResult::restored});
  }
  return results;
}

}  // namespace renewals::history
