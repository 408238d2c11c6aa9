// What a tenant's letter or form is printed from.
#pragma once

#include "printer/printer.h"
#include "run/building.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::run {

/// The printer, and the run parameters, the building's values and the tenant as the scan left
/// them, with the tenant's record of the second per-building file on request: what a letter
/// or form of the selected tenant reads. Every amount a letter or form prints is laid out by
/// format::picture_in_full: one too wide for its picture is printed in full in the picture's
/// comma form, never with the "%" mark that the operator's screens show.
struct Letter {
  printer::Printer& out;
  const RunParameters& run;
  const BuildingValues& building;
  const SelectedTenant& tenant;
  const SecondFile& second;
};

}  // namespace renewals::run
