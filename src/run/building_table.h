// Start-up: the values of the building table that every run uses.
#pragma once

#include <string_view>

#include "ask/recovery.h"
#include "platform/record_file.h"
#include "run/parameters.h"

namespace renewals::run {

/// Start-up: reads LETTER-DATE, BLDG-COUNT and the charge-code list from the building table
/// behind prefix, which is open only while it is read. Failures go through the recovery; a
/// record 1 that is missing or cut, or a record 3 to 5 that the end of the file cuts, fails
/// with device_io (57) at read_building_table, and "R" reads it again. Records 3 to 5 wholly
/// beyond the end give an empty charge-code list. Nothing is set unless every read succeeds.
void read_building_table(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                         RunParameters& run);

}  // namespace renewals::run
