// Start-up, the mode menu and the run dialogue common to all modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ask/recovery.h"
#include "platform/record_file.h"
#include "run/context.h"
#include "run/modes.h"
#include "run/parameters.h"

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

/// Start-up: reads LETTER-DATE, BLDG-COUNT and the charge-code list from the building table
/// behind prefix, which is open only while it is read. Failures go through the recovery; a
/// record 1 that is missing or cut, or a record 3 to 5 that the end of the file cuts, fails
/// with device_io (57) at read_building_table, and "R" reads it again. Records 3 to 5 wholly
/// beyond the end give an empty charge-code list. Nothing is set unless every read succeeds.
void read_building_table(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                         RunParameters& run);

enum class MenuExit {
  exit,          ///< "E" at the mode prompt: start the menu program
  end_of_input,  ///< standard input ended at the mode prompt
};

/// The mode menu and every run and edit started from it, until the operator exits. The menu
/// lists the table's modes in order; the mode prompt takes a mode's number, "C" followed by
/// the number of a mode that has a letter text editor, or "E". The context's open files
/// belong to each run; every run's files are closed when it ends. Throws ask::EndOfInput when
/// the input ends anywhere but at the mode prompt.
MenuExit mode_menu(RunContext& context, const ModeTable& table);

/// "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):" for the table's modes: their range and
/// the modes whose letter text can be changed ("MODE #(1-n, E=EXIT):" when none can).
std::string mode_prompt(const ModeTable& table);

}  // namespace renewals::run
