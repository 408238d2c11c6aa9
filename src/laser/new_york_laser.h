// The New York letter of mode 1 on the laser printer: one pre-printed sheet per tenant.
#pragma once

#include <string>
#include <string_view>

#include "newyork/dates.h"
#include "newyork/letter.h"
#include "newyork/options.h"
#include "printer/pcl.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::laser {

/// Prints the laser page of the New York letter for the selected tenant and sends it. Sets
/// COLUMN-SHIFT to 3 (the laser columns of the renewal term lines: 22, 30, 60 and 71) and
/// keeps it so until the mode menu. Runs the address routine and the renewal term routine for
/// term 1 and, when PCT-2YR is not 0, term 2; the security differences that are negative are
/// left empty (with no two-year term its difference is printed only for a security of 0).
/// Reads the tenant record, NAME2 for a second name, the building values, LETTER-DATE,
/// EXPIRE-DATE, INCLUDE-GARAGE, LAWFUL-PROVISIONS, WRITTEN-AGREEMENTS, the dates and
/// TOP-MARGIN. Ends with the form feed and the vertical position TOP-MARGIN and the horizontal
/// position 1 of the next page (no line end); sets POS-X and POS-Y. Each term's total, garage
/// column and additional security go into offer as printed. With run_lines, the lines that
/// are the same for every tenant of the run (the expiry date; the renewal dates, the
/// attachments and the form feed) are laid out once.
void laser_new_york_letter(printer::Printer& out, run::RunParameters& run, const run::BuildingValues& building,
                           const run::SelectedTenant& tenant, const run::SecondFile& second,
                           const newyork::RenewalOptions& options, const newyork::RenewalDates& dates,
                           printer::LaserState& laser, run::Offer* offer = nullptr,
                           newyork::RunLines* run_lines = nullptr);

}  // namespace renewals::laser
