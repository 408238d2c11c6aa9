// The New York State form (mode 6): a pre-printed state renewal form filled in on the laser
// printer, one sheet per copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ask/answers.h"
#include "newyork/dates.h"
#include "newyork/options.h"
#include "newyork/term.h"
#include "printer/pcl.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::laser {

/// The run parameters of a New York State run.
/// The parts of the form that are the same for every tenant of a run (the expiry date, the
/// renewal dates and the attachments, between their position commands), laid out by the
/// run's first sheet and copied into the others; the dialogue starts each run with none.
struct FormLines {
  std::optional<printer::Printer::LaidOut> expiry;       // at position 990, up to the security
  std::optional<printer::Printer::LaidOut> lease_start;  // below position 1350
  std::optional<printer::Printer::LaidOut> lease_ends;   // at position 1750
  std::optional<printer::Printer::LaidOut> attachments;  // at position 1830, to the sheet's end
};

struct Mode6State {
  float nys_copies = 1;             // NYS-COPIES, 1 to 3, not necessarily whole
  std::int16_t nys_copy_count = 0;  // NYS-COPY-COUNT: sheets printed for the tenant, 0 between tenants
  newyork::MailingAddress mail_or_building =
      newyork::MailingAddress::lines_without_apartment;  // MAIL-OR-BUILDING: "M" or "B"
  newyork::RenewalDates dates;                           // LEASE-START-DATE, END-DATE-1YR, END-DATE-2YR
  printer::LaserState laser;                             // POS-X and POS-Y last sent
  FormLines form_lines;                                  // the run's lines the same for every tenant
  newyork::TermPercentages percentages;                  // the rows' percentages as the run prints them
};

/// The renewal options of a New York State run: the minimum dollar increase, the apartment
/// security ("A" allowed) and the attachment counts.
void state_form_renewal_options(ask::Answers& answers, run::RunParameters& run, newyork::RenewalOptions& options);

/// The questions of the run: the percentages, the renewal options of mode 6 and "IS ABOVE
/// CORRECT (Y-N):" (the run dialogue's), then after an empty line "LASER ON - # OF COPIES
/// (1-3):" (below 1 or above 3 asked again with its empty line; 2.5 is accepted) and
/// "(M)AILING OR (B)UILDING ADDRESS:" (anything but "M" or "B" asked again). Sends the laser
/// form set-up and builds the renewal dates from EXPIRE-DATE. Always returns true (the scan
/// follows). Sets NYS-COPIES, MAIL-OR-BUILDING, the dates, the run's percentages and options.
bool state_form_dialogue(ask::Answers& answers, printer::Printer& out, run::RunParameters& run, Mode6State& state,
                         newyork::RenewalOptions& options);

/// For the tenant the scan selected: NYS-COPIES sheets, each sent to the printer when it is
/// complete (while NYS-COPY-COUNT is below NYS-COPIES another sheet follows: 2.5 gives three).
/// Each sheet runs the address routine with MAIL-OR-BUILDING and reads the second per-building
/// file again for a second name. Reads the tenant record, the building values, LETTER-DATE,
/// EXPIRE-DATE, PCT-1YR, PCT-2YR, MIN-AMT-FLAG, YEAR-OVERRIDE-AMT(1..2), APT-SEC-ANSWER,
/// LAWFUL-PROVISIONS, WRITTEN-AGREEMENTS and the dates; with APT-SEC-ANSWER "A" sets
/// APT-SEC-MULT for each row (2 when CUR-SEC-AMT + 1 is more than CUR-APT-RENT, else 1).
/// Leaves NYS-COPY-COUNT at 0. Each row's new rent and additional security go into offer as
/// printed (the first row's as the one-year term's).
void state_form_tenant_step(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, Mode6State& state,
                            newyork::RenewalOptions& options, run::Offer* offer = nullptr);

/// "19" when the value of the expiry year (the last two characters of EXPIRE-DATE) is 96 or
/// more, otherwise "20".
std::string state_form_century(std::string_view expire_date);

}  // namespace renewals::laser
