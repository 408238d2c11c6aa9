// What a run and an undo write into the history.
#include <sqlite3.h>

#include <array>
#include <span>
#include <string>

#include "history/database.h"
#include "history/statement.h"
#include "history/statements.h"

namespace renewals::history {

using namespace detail;

namespace {

// Keeps the order of all_offered and puts a blank only between names, so two flagged amounts give
// "first second" and none gives an empty string. The flag alone decides; the amount itself is not
// looked at.
std::string wider_columns(const OfferedAmounts& offered) {
  std::string wider;
  for (const Offered item : all_offered()) {
    if (!offered[static_cast<std::size_t>(item)].wider) continue;
    if (!wider.empty()) wider += ' ';
    wider += column_name(item);
  }
  return wider;
}

}  // namespace

// Stores the run's row and the answers typed for it through one transaction call. The number
// returned is the row's rowid, by which commit and end_run later refer to the run.
std::int64_t Database::begin_run(const RunStart& start) {
  const std::string office = office_of(start.session.data_prefix);
  std::int64_t run = 0;
  transaction("record the start of a run", [&] {
    Statement& insert = statements_->insert_run;
    // Parameter 2 stays empty here; begin_undo uses the same statement and puts the number of the
    // undone run there.
    insert.bind(1, std::string_view("letters"))
        .bind(2, std::optional<std::int64_t>())
        .bind(3, start.mode)
        .bind(4, std::string_view(start.mode_name))
        .bind(5, std::string_view(start.started))
        .bind(6, std::string_view(start.session.user))
        .bind(7, std::string_view(start.session.host))
        .bind(8, std::string_view(start.session.data_prefix))
        .bind(9, std::string_view(start.session.printer))
        .bind(10, start.updates ? 1 : 0)
        .bind(11, static_cast<int>(start.first_building))
        .bind(12, static_cast<int>(start.thru_building))
        .bind(13, static_cast<int>(start.start_account))
        .bind(14, std::string_view(start.expire_date))
        .bind(15, static_cast<int>(start.exp_code))
        .bind(16, start.check ? 1 : 0)
        .bind(17, std::string_view(office));
    // Both branches bind parameter 18, because the statement is shared with begin_undo and SQLite
    // itself keeps a bound value across a reset: a parameter left out could carry the value of an
    // earlier row.
    if (start.window) {
      insert.bind(18, window_verdict_name(*start.window));
    } else {
      insert.bind(18, std::optional<std::int64_t>());
    }
    insert.run();
    // Read before the answers go in: a later insert into a rowid table on this connection would
    // replace the value.
    run = sqlite3_last_insert_rowid(db_);
    int seq = 0;
    for (const std::string& answer : start.answers) {
      // The answers are numbered from 1 in the order given, so three answers get 1, 2 and 3.
      statements_->insert_answer.bind(1, run).bind(2, ++seq).bind(3, std::string_view(answer)).run();
    }
  });
  return run;
}

namespace {

/// wider keeps the text of the wider amounts' column names until the statement is run.
void bind_tenant(Statement& insert, int first, std::int64_t run, const TenantHandled& tenant, std::string& wider) {
  // Fills the thirty parameters first to first + 29, so a row with first = 1 takes 1 to 30. The
  // order must match the columns of both insert_tenant and insert_tenants.
  insert.bind(first, run)
      .bind(first + 1, tenant.seq)
      .bind(first + 2, static_cast<int>(tenant.building))
      .bind(first + 3, static_cast<int>(tenant.account))
      .bind(first + 4, std::string_view(tenant.apt_no))
      .bind(first + 5, std::string_view(tenant.tenant_name))
      .bind(first + 6, std::string_view(tenant.status_code))
      .bind(first + 7, std::string_view(tenant.action_code))
      .bind(first + 8, lease_name(tenant.lease))
      .bind(first + 9, static_cast<int>(tenant.apt_lease_exp))
      .bind(first + 10, static_cast<int>(tenant.park_lease_exp))
      .bind(first + 11, tenant.current_rent)
      .bind(first + 12, tenant.current_garage_rent)
      .bind(first + 13, tenant.current_security)
      .bind(first + 14, tenant.park_rent1)
      .bind(first + 15, tenant.park_rent2)
      .bind(first + 16, tenant.current_recurring);
  // The offered amounts take first + 17 to first + 24, which holds only while all_offered gives
  // eight items in column order. A ninth would land on first + 25 and be replaced by the recurring
  // name below.
  int at = first + 17;
  for (const Offered item : all_offered()) insert.bind(at++, tenant.offered[static_cast<std::size_t>(item)].amount);
  wider = wider_columns(tenant.offered);
  insert.bind(first + 25, std::string_view(tenant.recurring_name))
      .bind(first + 26, std::string_view(wider))
      .bind(first + 27, outcome_name(tenant.outcome))
      .bind(first + 28, passed_by_name(tenant.passed_by))
      .bind(first + 29, std::string_view(tenant.pdf_file));
}

// Fills five parameters from first, in the order in which begin_undo binds them to insert_image at
// 1 to 5.
void bind_images(Statement& insert, int first, std::int64_t run, const RecordImages& images) {
  insert.bind(first, run)
      .bind(first + 1, static_cast<int>(images.building))
      .bind(first + 2, static_cast<int>(images.account))
      .bind(first + 3, std::span<const std::uint8_t>(images.before))
      .bind(first + 4, std::span<const std::uint8_t>(images.after));
}

/// Inserts rows, rows_together at a time through many and the rest one by one through one;
/// bind(statement, first parameter, row, its place among the rows of one statement) binds a
/// row's parameters.
template <class Row, class Bind>
void insert_rows(Statement& one, Statement& many, int parameters, std::span<const Row> rows, Bind&& bind) {
  constexpr auto together = static_cast<std::size_t>(rows_together);
  // If rows_together were 8, 19 rows would take two runs of many and three of one. The statement
  // many runs only when every one of its rows is bound; an empty span runs neither.
  while (rows.size() >= together) {
    // Each row starts parameters further on: with 30 to a row, the rows start at 1, 31, 61 and so
    // on.
    for (std::size_t at = 0; at < together; ++at) bind(many, 1 + static_cast<int>(at) * parameters, rows[at], at);
    many.run();
    rows = rows.subspan(together);
  }
  for (const Row& row : rows) {
    // The place is 0 because one holds a single row and is run before the next row is bound.
    bind(one, 1, row, 0);
    one.run();
  }
}

}  // namespace

// Writes a batch through one transaction call. When the batch has images, the records they
// describe may be rewritten only after this has returned; an exception means that the images
// cannot be counted on.
void Database::commit(std::int64_t run, const Batch& batch) {
  const bool write_ahead = !batch.images.empty();
  // Images go to the disk before the records they describe are written: the commit waits
  // for the disk (in WAL mode the others need not, the rows of a building being expendable).
  if (write_ahead && journal_ == Journal::wal)
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  // The switch to FULL stands before the transaction because SQLite does not let synchronous
  // change inside one.
  try {
    // A batch with both tenants and images goes under the description of the images.
    transaction(write_ahead ? "record the images of records to be rewritten" : "record the tenants handled", [&] {
      // One string for each row of insert_tenants: its rows are all bound before it runs, so a
      // single shared string would be overwritten by the next tenant while the earlier row still
      // needs it.
      std::array<std::string, rows_together> wider;
      insert_rows(statements_->insert_tenant, statements_->insert_tenants, tenant_parameters,
                  std::span<const TenantHandled>(batch.tenants),
                  [&](Statement& insert, int first, const TenantHandled& tenant, std::size_t at) {
                    bind_tenant(insert, first, run, tenant, wider[at]);
                  });
      // Comes after the tenants because the PDF is matched by run and seq, and its tenant's row
      // may be in this same batch.
      for (const TenantPdf& pdf : batch.pdfs) {
        statements_->set_pdf_file.bind(1, run).bind(2, pdf.seq).bind(3, std::string_view(pdf.file)).run();
      }
      for (const SkippedBuilding& skipped : batch.skipped) {
        statements_->insert_skipped.bind(1, run)
            .bind(2, static_cast<int>(skipped.building))
            .bind(3, skip_reason_name(skipped.reason))
            .run();
      }
      // The place among the rows is ignored here, since bind_images builds no text that has to
      // last until the run.
      insert_rows(statements_->insert_image, statements_->insert_images, image_parameters,
                  std::span<const RecordImages>(batch.images),
                  [&](Statement& insert, int first, const RecordImages& images, std::size_t) {
                    bind_images(insert, first, run, images);
                  });
    });
  } catch (...) {
    // The setting belongs to the connection, not to the transaction, so a failure must put it back
    // too; otherwise later commits without images would go on waiting for the disk.
    if (write_ahead && journal_ == Journal::wal) {
      sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    throw;
  }
  if (write_ahead && journal_ == Journal::wal)
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

namespace {

/// Binds a run's end to the statement that records it, and runs it.
void record_end(Statement& end_run, std::int64_t run, const RunEnd& end) {
  end_run.bind(1, run).bind(2, std::string_view(end.ended));
  // An interrupted run gets its end time and counts but an empty outcome; the other outcomes are
  // stored by name.
  if (end.outcome == RunOutcome::interrupted) {
    end_run.bind(3, std::optional<std::int64_t>());
  } else {
    end_run.bind(3, run_outcome_name(end.outcome));
  }
  end_run.bind(4, end.counts.tenants_printed)
      .bind(5, static_cast<std::int64_t>(end.counts.pages))
      .bind(6, end.counts.records_rewritten)
      .run();
}

}  // namespace

// Takes the number that begin_run returned.
void Database::end_run(std::int64_t run, const RunEnd& end) {
  transaction("record the end of a run", [&] { record_end(statements_->end_run, run, end); });
}

// Stores an undo as a run of its own, with the images of the records it is to write, and returns
// its number for end_undo. The mode, mode name, updates, start account, check, window and answers
// of start are not read; fixed or empty values stand in their places.
std::int64_t Database::begin_undo(std::int64_t undone, const RunStart& start, const std::vector<RecordImages>& writes) {
  const std::string office = office_of(start.session.data_prefix);
  std::int64_t undo = 0;
  transaction("record the start of an undo", [&] {
    Statement& insert = statements_->insert_run;
    insert.bind(1, std::string_view("undo"))
        .bind(2, std::optional<std::int64_t>(undone))
        .bind(3, 0)
        .bind(4, std::string_view("UNDO"))
        .bind(5, std::string_view(start.started))
        .bind(6, std::string_view(start.session.user))
        .bind(7, std::string_view(start.session.host))
        .bind(8, std::string_view(start.session.data_prefix))
        .bind(9, std::string_view(start.session.printer))
        .bind(10, 1)
        .bind(11, static_cast<int>(start.first_building))
        .bind(12, static_cast<int>(start.thru_building))
        .bind(13, 0)
        .bind(14, std::string_view(start.expire_date))
        .bind(15, static_cast<int>(start.exp_code))
        .bind(16, 0)
        .bind(17, std::string_view(office))
        .bind(18, std::optional<std::int64_t>())
        .run();
    // Needed before the loop, as each image row carries the undo's number.
    undo = sqlite3_last_insert_rowid(db_);
    for (const RecordImages& images : writes) {
      statements_->insert_image.bind(1, undo)
          .bind(2, static_cast<int>(images.building))
          .bind(3, static_cast<int>(images.account))
          .bind(4, std::span<const std::uint8_t>(images.before))
          .bind(5, std::span<const std::uint8_t>(images.after))
          .run();
    }
  });
  return undo;
}

// Stores what became of each record together with the undo's end, through one transaction call, so
// the end is not recorded apart from the results.
void Database::end_undo(std::int64_t undo, const RunEnd& end, const std::vector<UndoneRecord>& results) {
  transaction("record the end of an undo", [&] {
    for (const UndoneRecord& result : results) {
      statements_->insert_undone.bind(1, undo)
          .bind(2, static_cast<int>(result.building))
          .bind(3, static_cast<int>(result.account))
          .bind(4, undo_result_name(result.result))
          .run();
    }
    // An undo is a row of the same table as a run, so its end goes through the same statement.
    record_end(statements_->end_run, undo, end);
  });
}

// Returns the rowid of the new answer. The statement is prepared anew for each call instead of
// being kept in statements_.
std::int64_t Database::record_answer(const OfferAnswer& answer) {
  std::int64_t id = 0;
  transaction("record a tenant's answer", [&] {
    Statement insert(db_, path_,
                     "INSERT INTO offer_answers (run, seq, lease, response, term, answered, signed_back, user, host, "
                     "recorded) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // The numbers, not the order of the calls, decide the column: 7 is bound last, once it is
    // known whether there is a signed-back date.
    insert.bind(1, answer.run)
        .bind(2, answer.seq)
        .bind(3, lease_name(answer.lease))
        .bind(4, response_name(answer.response))
        .bind(5, answer.term ? std::optional<std::int64_t>(*answer.term) : std::nullopt)
        .bind(6, std::string_view(answer.answered))
        .bind(8, std::string_view(answer.user))
        .bind(9, std::string_view(answer.host))
        .bind(10, std::string_view(answer.recorded));
    if (answer.signed_back) {
      insert.bind(7, std::string_view(*answer.signed_back));
    } else {
      insert.bind(7, std::optional<std::int64_t>());
    }
    insert.run();
    id = sqlite3_last_insert_rowid(db_);
  });
  return id;
}

}  // namespace renewals::history
