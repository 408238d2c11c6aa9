// The demo office written by `renewals-data demo`: deterministic, the same bytes every run.
//
// Building table: BLDG-COUNT 6, LETTER-DATE "11/15/26", charge codes A PARKING, C AIR COND,
// K KEY DEPOSIT, L LOCKER, P PET FEE, S STORAGE, T TV/CABLE, W WASHER/DRYER.
//  - building 1, 100 RIVERSIDE DRIVE: accounts 10-21, every kind of tenant;
//  - building 2, 45 PARK PLACE: accounts 10-14; record 15 holds ACCT-NO 0 (end of the
//    accounts) and record 16 a tenant expiring in the demo month that is never reached;
//    B-APT.2 ends in a partial record;
//  - building 3, a garage: garage tenants (STATUS-CODE "G") and one apartment tenant;
//  - building 4: its tenant file's header holds building number 7 (foreign), so the scan
//    skips it although its tenants expire in the demo month;
//  - building 5: A-APT.5 and B-APT.5 are empty (zero bytes);
//  - building 6: no files (opening them fails with file not found, error 53).
// Letter texts B-APT.LS2 (mode 2) and B-APT.LSE (mode 3); byte 511 of each record is 0x1A.
// Fields this system does not interpret hold varied non-zero bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/layouts.h"
#include "office_json.h"

namespace renewals::datatool {

namespace demo {
/// The month for which every mode has tenants to print: leases expiring January 2027.
inline constexpr int expiry_code = 127;
/// The operator's answer to the expiry date prompt for that month.
inline constexpr const char* expiry_answer = "01/31/27";
inline constexpr int building_count = 6;
inline constexpr const char* letter_date = "11/15/26";
/// A letter date within New York's window for the demo month: 122 days before 01/31/27
/// (the demo's own, 11/15/26, is 77 days before: late).
inline constexpr const char* letter_date_in_window = "10/01/26";
}  // namespace demo

/// Every file of the demo office (names after the prefix), in the order written.
std::vector<FileImage> demo_office();

/// The demo office's building table with another LETTER-DATE (at most 8 characters), every
/// other byte as demo_office writes it.
FileImage demo_building_table(std::string_view letter_date);

// The full office written by `renewals-data demo --full`: the largest office the files allow,
// for measuring the program at its largest. The building table holds BLDG-COUNT buildings
// (198 unless asked for fewer) and the demo's charge codes and letter date; every building n
// has a valid header (the address of demo building 1, 2 or 3 with number n) and tenant
// records at every account 10 to 998, each a copy of one of the demo's tenants that the scan
// reaches, with its apartment number, garage spot and rent made its own and its dates moved
// to its month. The tenants' leases expire evenly over the twelve months of 2027 (expiry
// codes 127 to 1227, answers 01/31/27 to 12/31/27). The letter texts are the demo's.
namespace full {
inline constexpr int max_buildings = 198;
inline constexpr int tenants_per_building = data::last_account - data::first_account + 1;
inline constexpr int expiry_year = 27;
}  // namespace full

/// The names of the full office's files of `buildings` buildings (1 to 198), in the order
/// written: A-APT.TAB, A-APT.n and B-APT.n of every building, B-APT.LS2, B-APT.LSE.
std::vector<std::string> full_office_names(int buildings);
/// The bytes of file `index` of that list, made on demand (one file at a time keeps the
/// memory of the tool small).
std::vector<std::uint8_t> full_office_file(int buildings, std::size_t index);

}  // namespace renewals::datatool
