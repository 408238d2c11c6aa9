// Private to the history: the statements a database open for writing keeps prepared.
#pragma once

#include <string>

#include "history/database.h"
#include "history/schema.h"
#include "history/statement.h"

namespace renewals::history {

/// The rows of a batch are inserted this many to a statement: the statement's own work (its
/// start and end, its table opened) is done once for all of them.
constexpr int rows_together = 16;
constexpr int tenant_parameters = 30;
constexpr const char* image_columns = "run, building, account, before, after";
constexpr int image_parameters = 5;

struct Database::Statements {
  detail::Statement insert_run;
  detail::Statement insert_answer;
  detail::Statement insert_tenant;
  detail::Statement insert_tenants;  ///< rows_together tenants
  detail::Statement set_pdf_file;
  detail::Statement insert_skipped;
  detail::Statement insert_image;
  detail::Statement insert_images;  ///< rows_together images
  detail::Statement end_run;
  detail::Statement insert_undone;

  Statements(sqlite3* db, const std::string& path)
      : insert_run(db, path,
                   std::string("INSERT INTO runs (kind, undoes, mode, mode_name, started, user, host, "
                               "data_prefix, printer, updates, first_building, thru_building, start_account, "
                               "expire_date, exp_code, check_run, office, notice_window) VALUES (?1, ?2, ?3, ?4, "
                               "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)")),
        insert_answer(db, path, "INSERT INTO answers (run, seq, answer) VALUES (?1, ?2, ?3)"),
        insert_tenant(db, path, detail::insert_of("tenants", detail::tenant_columns, tenant_parameters, 1)),
        insert_tenants(db, path,
                       detail::insert_of("tenants", detail::tenant_columns, tenant_parameters, rows_together)),
        set_pdf_file(db, path, "UPDATE tenants SET pdf_file = ?3 WHERE run = ?1 AND seq = ?2"),
        insert_skipped(db, path, "INSERT INTO skipped_buildings (run, building, reason) VALUES (?1, ?2, ?3)"),
        insert_image(db, path, detail::insert_of("rewrites", image_columns, image_parameters, 1)),
        insert_images(db, path, detail::insert_of("rewrites", image_columns, image_parameters, rows_together)),
        end_run(db, path,
                "UPDATE runs SET ended = ?2, outcome = ?3, tenants_printed = ?4, pages = ?5, records_rewritten = ?6 "
                "WHERE run = ?1"),
        insert_undone(db, path, "INSERT INTO undone (undo, building, account, result) VALUES (?1, ?2, ?3, ?4)") {}
};

}  // namespace renewals::history
