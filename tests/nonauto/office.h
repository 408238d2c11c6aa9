// A small office for the tests of modes 2 and 3: a building table, tenant files and second
// per-building files built tenant by tenant, and the two letter text files, to put into
// memory or onto the disk with the office builder of tests/support; and the golden letters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/office_builder.h"

namespace renewals::nonauto::test {

using testing::building_table;
using testing::BuildingEntry;
using testing::Bytes;
using testing::letter_line;
using testing::letter_text_file;
using testing::OfficeEntry;
using testing::TempOffice;
using testing::tenant_file;
using testing::tenant_record;
using testing::TenantEntry;

/// The golden letters of tests/nonauto/golden.
inline constexpr testing::GoldenFiles golden{"nonauto"};

/// The plain tenant of these tests: account 10, apartment 1A, rent and security 1,000.00, the
/// lease from January 2026 to January 2027, no parking and no recurring charges. The fields
/// this system does not interpret hold bytes that differ from each other (Filler::distinct),
/// so that a record rewritten shows whether each byte was kept.
TenantEntry tenant();

/// Building 1 at 100 Main Street, without tenants.
BuildingEntry building();

/// The office of bldg_count buildings: the building table dated 11/15/26 with the charge-code
/// list, the letter texts LS2 and LSE, and the files of the buildings given.
OfficeEntry office(std::int16_t bldg_count, const std::vector<BuildingEntry>& buildings,
                   const std::map<char, std::string>& charge_descriptions = {{'B', "STORAGE ROOM"}});

}  // namespace renewals::nonauto::test
