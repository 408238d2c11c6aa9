// Start-up, the mode menu and the run dialogue common to all modes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/context.h"
#include "run/modes.h"

namespace renewals::run {

/// The codes of an accepted expiry date answer.
struct ExpiryCodes {
  std::int16_t exp_code;          // EXP-CODE
  std::int16_t renew_exp_code;    // RENEW-EXP-CODE
  std::int16_t next_month;        // NEXT-MONTH
  std::int16_t next_year;         // NEXT-YEAR
  std::int16_t renew_start_code;  // RENEW-START-CODE
};

/// The answer to "LEASES EXPIRE (MM/DD/YY):" is accepted when its third and sixth characters
/// are "/" and its first two characters give a month from 1 to 12. 12/31/88 gives 1288, 1289,
/// 1, 89, 189; 12/31/99 gives 1299, 1200, 1, 0, 100. The day is not looked at.
std::optional<ExpiryCodes> expiry_codes(std::string_view expire_date);

/// COMMENCE-DATE from NEXT-MONTH and NEXT-YEAR: " 7/01/89", "12/01/00".
std::string commence_date(std::int16_t next_month, std::int16_t next_year);

/// Start-up: reads LETTER-DATE, BLDG-COUNT and the charge-code list from the building table,
/// which is open only while it is read. Failures go through the recovery.
void read_building_table(RunContext& context);

enum class MenuExit {
  exit,          ///< "E" at the mode prompt: start the menu program
  end_of_input,  ///< standard input ended at the mode prompt
};

/// The mode menu and every run and edit started from it, until the operator exits. The
/// context's open files belong to each run; every run's files are closed when it ends.
/// Throws EndOfInput when the input ends anywhere but at the mode prompt.
MenuExit mode_menu(RunContext& context, const ModeTable& table);

/// Steps 9 to 11 of the run dialogue (modes 1, 2 and 6): the two percentages, in mode 1 the
/// minimum-rent override and its two amounts, then renewal_options (the mode's renewal
/// options questions), then "IS ABOVE CORRECT (Y-N):"; "N" asks all of them again.
void percentages_and_confirmation(RunContext& context, const std::function<void()>& renewal_options);

/// Steps 12 to 14 of the run dialogue (mode 1): the printer choice, for the laser printer the
/// copies question followed by laser_top_margin (which returns false when the operator ends
/// the run), for the regular printer the alignment question and pattern. Returns false when
/// the run ends here.
bool mode1_printer(RunContext& context, const std::function<bool()>& laser_top_margin);

/// The alignment pattern of the regular printer: LETTER-DATE at column 59, four lines of 37
/// "X" in columns 3 to 39, then empty lines to 84 lines in all.
void print_alignment_pattern(RunContext& context);

}  // namespace renewals::run
