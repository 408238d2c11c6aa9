// The run parameters fixed by start-up and the run dialogue. They keep their values from one
// run to the next unless a prompt of the new run sets them.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

#include "data/layouts.h"
#include "run/only.h"

namespace renewals::run {

/// PRINTER: the printer the operator chose for a run that asks ("R" regular, "L" laser),
/// none before the first such run.
enum class PrinterChoice { none, regular, laser };

struct RunParameters {
  // Start-up: the building table.
  std::string letter_date;                                                     // LETTER-DATE, "MM/DD/YY"
  std::int16_t bldg_count = 0;                                                 // BLDG-COUNT
  std::array<std::string, data::charge_codes::entry_count> charge_code_entry;  // CHARGE-CODE-ENTRY(1..27)

  // The mode prompt and the common run dialogue.
  std::int16_t mode = 0;              // MODE: the mode's row in the mode table, from 1 (0 before the first run)
  std::int16_t bldg = 0;              // BLDG: first building; the scan advances it
  std::int16_t thru_bldg = 0;         // THRU-BLDG
  std::int16_t start_acct = 0;        // START-ACCT, 0 = none
  std::string status_letters;         // STATUS-LETTERS
  std::string pass_letters;           // PASS-LETTERS
  std::string expire_date;            // EXPIRE-DATE as typed, "MM/DD/YY"
  std::int16_t exp_code = 0;          // EXP-CODE: month * 100 + two-digit year
  std::int16_t next_month = 0;        // NEXT-MONTH
  std::int16_t next_year = 0;         // NEXT-YEAR
  std::int16_t renew_exp_code = 0;    // RENEW-EXP-CODE
  std::int16_t renew_start_code = 0;  // RENEW-START-CODE
  std::string commence_date;          // COMMENCE-DATE, built with the expiry codes

  // The percentages of the renewal terms, the minimum-rent override and the minimum dollar
  // increases, where a mode asks them.
  float pct_1yr = 0;                          // PCT-1YR
  float pct_2yr = 0;                          // PCT-2YR
  float min_rent_override = 0;                // MIN-RENT-OVERRIDE, 0 = none
  std::array<float, 2> year_override_amt_{};  // YEAR-OVERRIDE-AMT(1..2); use year_override_amt()
  bool min_amt_flag = false;                  // MIN-AMT-FLAG is "Y"

  // Chosen on the command line for the whole session.
  bool check = false;  // check runs: nothing reaches the printer, no tenant record is written
  TenantList only;     // the scan takes only these tenants; empty: every tenant

  // The printer of a run that asks for it.
  PrinterChoice printer = PrinterChoice::none;  // PRINTER
  std::string copies_cmd;                       // COPIES-CMD
  std::string copies_chosen;                    // COPIES-CHOSEN
  std::int16_t column_shift = 0;                // COLUMN-SHIFT: 0 from the mode menu on

  /// YEAR-OVERRIDE-AMT(term), term 1 or 2.
  float& year_override_amt(int term) {
    assert(term >= 1 && term <= 2 && "term out of range");
    return year_override_amt_[static_cast<std::size_t>(term - 1)];
  }
  float year_override_amt(int term) const {
    assert(term >= 1 && term <= 2 && "term out of range");
    return year_override_amt_[static_cast<std::size_t>(term - 1)];
  }
};

}  // namespace renewals::run
