// A seventh mode that exists only in the tests: a one-line rent notice on the regular printer
// for each tenant whose apartment lease expires, with one question of its own. It is built
// from the same pieces as the program's modes and added as one row to the mode table, to show
// that run control takes a new mode without knowing it.
#pragma once

#include <string>

#include "run/mode_table.h"

namespace renewals::seventh {

/// What the notice run keeps: the answer to its own question.
struct NoticeState {
  std::string notice_date;  // "NOTICE DATE (MM/DD/YY):" as typed
};

/// The row "  7=RENT NOTICE": status and action letters, the apartment lease only, the
/// regular printer. Its question: "NOTICE DATE (MM/DD/YY):" (a line answer). Its tenant step:
/// one line, TENANT-NAME from column 1, APT-NO from column 30 and "NOTICE OF " and the date
/// from column 40, then a form feed and a line end. state must outlive the table.
run::Mode notice_mode(NoticeState& state);

}  // namespace renewals::seventh
