// Every record layout of the shared files, with every field, also those this system does not
// interpret, so that a record is always read and written whole. Offsets count from 0. Each
// layout is one table of fields; the typed fields the program reads and writes are looked up
// in it by name when the program is compiled, and each table is checked to cover its record.
#pragma once

#include <array>
#include <cstdint>

#include "data/field.h"

namespace renewals::data {

// clang-format off

// ---------------------------------------------------------------------------------------
// Building table "A-APT.TAB": records of 128 bytes; record 1 the table header, records 3 to
// 5 the charge-code list. Record 2 is not read.
namespace building_table {
inline constexpr std::size_t record_length = 128;
using Record = std::array<std::uint8_t, record_length>;

inline constexpr FieldInfo fields[] = {
    {"BLDG-COUNT", 0, 2, Encoding::int16},
    {"LETTER-DATE", 2, 8, Encoding::text},
    {"TABLE-FIELD-3", 10, 2, Encoding::raw},
    {"TABLE-FIELD-4", 12, 2, Encoding::int16},
    {"TABLE-FIELD-5", 14, 18, Encoding::text},
    {"TABLE-FIELD-6", 32, 40, Encoding::raw},
    {"TABLE-FIELD-7", 72, 12, Encoding::raw},
    {"TABLE-FIELD-8", 84, 2, Encoding::raw},
    {"TABLE-FIELD-9", 86, 26, Encoding::raw},
    {"TABLE-FIELD-10", 112, 2, Encoding::raw},
    {"TABLE-FIELD-11", 114, 2, Encoding::raw},
    {"TABLE-FIELD-12", 116, 5, Encoding::raw},
    {"UNDEFINED-121", 121, 7, Encoding::raw},
};
static_assert(covers_record(fields, record_length));

inline constexpr Int16Field bldg_count = int16_field(fields, "BLDG-COUNT");
inline constexpr TextField letter_date = text_field(fields, "LETTER-DATE");
}  // namespace building_table

// Building table records 3, 4 and 5: nine 14-character entries each, bytes 126-127 unused.
// Entry j of record r is CHARGE-CODE-ENTRY(9 * (r - 3) + j); entries 1 to 26 belong to the
// charge-code letters "A" to "Z", and the last 12 characters of an entry are its description.
namespace charge_codes {
inline constexpr int first_record = 3;
inline constexpr int last_record = 5;
inline constexpr int entries_per_record = 9;
inline constexpr int entry_count = 27;
inline constexpr std::size_t entry_width = 14;
constexpr TextField entry(int j) { return TextField{static_cast<std::size_t>(j - 1) * entry_width, entry_width}; }

inline constexpr FieldInfo fields[] = {
    {"CHARGE-CODE-ENTRY-1", 0, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-2", 14, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-3", 28, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-4", 42, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-5", 56, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-6", 70, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-7", 84, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-8", 98, 14, Encoding::text},
    {"CHARGE-CODE-ENTRY-9", 112, 14, Encoding::text},
    {"UNDEFINED-126", 126, 2, Encoding::raw},
};
static_assert(covers_record(fields, building_table::record_length));
static_assert(entry(1).offset == text_field(fields, "CHARGE-CODE-ENTRY-1").offset &&
              entry(9).offset == text_field(fields, "CHARGE-CODE-ENTRY-9").offset &&
              entry(9).width == text_field(fields, "CHARGE-CODE-ENTRY-9").width);
}  // namespace charge_codes

// ---------------------------------------------------------------------------------------
// Tenant file "A-APT.n": records of 256 bytes. Records 1 and 2 are the building header
// record and the second header record (one layout, some meanings differ); records 10 to 998
// are the tenant records, record number = account number. Records 3 to 9 are not read.
inline constexpr std::size_t tenant_record_length = 256;
using TenantFileRecord = std::array<std::uint8_t, tenant_record_length>;
inline constexpr int first_account = 10;
inline constexpr int last_account = 998;
/// The buildings an office may have: A-APT.1 to A-APT.198.
inline constexpr int first_building = 1;
inline constexpr int last_building = 198;

namespace header {
inline constexpr int building_record = 1;
inline constexpr int second_record = 2;

inline constexpr FieldInfo fields[] = {
    {"BLDG-NO", 0, 2, Encoding::int16},
    {"BLDG-ADDR1", 2, 22, Encoding::text},
    {"BLDG-ADDR2", 24, 22, Encoding::text},
    {"LANDLORD-LINE1", 46, 22, Encoding::text},
    {"LANDLORD-LINE2", 68, 22, Encoding::text},
    {"LANDLORD-LINE3", 90, 22, Encoding::text},
    {"LANDLORD-LINE4", 112, 18, Encoding::text},
    {"HDR-FIELD-8", 130, 2, Encoding::raw},
    {"HDR-FIELD-9", 132, 14, Encoding::raw},
    {"HDR-FIELD-10", 146, 22, Encoding::text},
    {"HDR-FIELD-11", 168, 22, Encoding::raw},
    {"OWNER-NAME", 190, 22, Encoding::text},
    {"UNDEFINED-212", 212, 44, Encoding::raw},
};
static_assert(covers_record(fields, tenant_record_length));

inline constexpr Int16Field bldg_no = int16_field(fields, "BLDG-NO");
// Record 1.
inline constexpr TextField bldg_addr1 = text_field(fields, "BLDG-ADDR1");
inline constexpr TextField bldg_addr2 = text_field(fields, "BLDG-ADDR2");
inline constexpr TextField landlord_line1 = text_field(fields, "LANDLORD-LINE1");
inline constexpr TextField landlord_line2 = text_field(fields, "LANDLORD-LINE2");
inline constexpr TextField landlord_line3 = text_field(fields, "LANDLORD-LINE3");
inline constexpr TextField landlord_line4 = text_field(fields, "LANDLORD-LINE4");
// Record 2: ALT-ADDR(1..5) at the places of BLDG-ADDR1 .. LANDLORD-LINE3.
constexpr TextField alt_addr(int n) {
  return TextField{bldg_addr1.offset + static_cast<std::size_t>(n - 1) * bldg_addr1.width, bldg_addr1.width};
}
static_assert(alt_addr(5).offset == landlord_line3.offset && alt_addr(5).width == landlord_line3.width);
inline constexpr TextField owner_name = text_field(fields, "OWNER-NAME");
}  // namespace header

namespace tenant {
inline constexpr FieldInfo fields[] = {
    {"ACCT-NO", 0, 2, Encoding::int16},
    {"APT-NO", 2, 6, Encoding::text},
    {"TENANT-NAME", 8, 24, Encoding::text},
    {"STATUS-CODE", 32, 1, Encoding::text},
    {"TENANT-FIELD-5", 33, 4, Encoding::raw},
    {"TENANT-FIELD-6", 37, 8, Encoding::raw},
    {"TENANT-FIELD-7", 45, 11, Encoding::raw},
    {"ADDR-CODE", 56, 1, Encoding::text},
    {"TENANT-FIELD-9", 57, 1, Encoding::raw},
    {"TENANT-FIELD-10", 58, 8, Encoding::raw},
    {"TENANT-FIELD-11", 66, 8, Encoding::raw},
    {"TENANT-FIELD-12", 74, 8, Encoding::raw},
    {"TENANT-FIELD-13", 82, 8, Encoding::raw},
    {"TENANT-FIELD-14", 90, 8, Encoding::raw},
    {"TENANT-FIELD-15", 98, 8, Encoding::raw},
    {"TENANT-FIELD-16", 106, 4, Encoding::raw},
    {"TENANT-FIELD-17", 110, 4, Encoding::raw},
    {"ACTION-CODE", 114, 1, Encoding::text},
    {"TENANT-FIELD-19", 115, 2, Encoding::raw},
    {"TENANT-FIELD-20", 117, 2, Encoding::raw},
    {"APT-RENT", 119, 8, Encoding::mbf_double},
    {"TENANT-FIELD-22", 127, 8, Encoding::raw},
    {"TENANT-FIELD-23", 135, 8, Encoding::raw},
    {"APT-LEASE-START", 143, 2, Encoding::int16},
    {"APT-LEASE-EXP", 145, 2, Encoding::int16},
    {"TENANT-FIELD-26", 147, 2, Encoding::raw},
    {"CUR-SEC", 149, 8, Encoding::mbf_double},
    {"ADD-SEC", 157, 4, Encoding::mbf_single},
    {"NAME2-FLAG", 161, 1, Encoding::text},
    {"TENANT-FIELD-30", 162, 2, Encoding::raw},
    {"TENANT-FIELD-31", 164, 1, Encoding::raw},
    {"TENANT-FIELD-32", 165, 8, Encoding::raw},
    {"RECUR-CODE1", 173, 1, Encoding::text},
    {"RECUR-CODE2", 174, 1, Encoding::text},
    {"RECUR-AMT1", 175, 4, Encoding::mbf_single},
    {"RECUR-AMT2", 179, 4, Encoding::mbf_single},
    {"TENANT-FIELD-37", 183, 1, Encoding::raw},
    {"TENANT-FIELD-38", 184, 1, Encoding::raw},
    {"TENANT-FIELD-39", 185, 2, Encoding::raw},
    {"PARK-BASE-RENT", 187, 4, Encoding::mbf_single},
    {"TENANT-FIELD-41", 191, 2, Encoding::raw},
    {"TENANT-FIELD-42", 193, 4, Encoding::raw},
    {"NEW-APT-RENT-START", 197, 2, Encoding::int16},
    {"NEW-APT-RENT", 199, 8, Encoding::mbf_double},
    {"TENANT-FIELD-45", 207, 2, Encoding::raw},
    {"TENANT-FIELD-46", 209, 8, Encoding::raw},
    {"TENANT-FIELD-47", 217, 2, Encoding::raw},
    {"TENANT-FIELD-48", 219, 1, Encoding::raw},
    {"TENANT-FIELD-49", 220, 2, Encoding::raw},
    {"TENANT-FIELD-50", 222, 8, Encoding::raw},
    {"PARK-LEASE-EXP", 230, 2, Encoding::int16},
    {"PARK-SPOT", 232, 2, Encoding::int16},
    {"PARK-RENT1", 234, 4, Encoding::mbf_single},
    {"NEW-PARK-RENT1-START", 238, 2, Encoding::int16},
    {"NEW-PARK-RENT1", 240, 4, Encoding::mbf_single},
    {"TENANT-FIELD-56", 244, 2, Encoding::raw},
    {"PARK-RENT2", 246, 4, Encoding::mbf_single},
    {"NEW-PARK-RENT2-START", 250, 2, Encoding::int16},
    {"NEW-PARK-RENT2", 252, 4, Encoding::mbf_single},
};
static_assert(covers_record(fields, tenant_record_length));

inline constexpr Int16Field acct_no = int16_field(fields, "ACCT-NO");
inline constexpr TextField apt_no = text_field(fields, "APT-NO");
inline constexpr TextField tenant_name = text_field(fields, "TENANT-NAME");
inline constexpr TextField status_code = text_field(fields, "STATUS-CODE");
inline constexpr TextField addr_code = text_field(fields, "ADDR-CODE");
inline constexpr TextField action_code = text_field(fields, "ACTION-CODE");
inline constexpr DoubleField apt_rent = double_field(fields, "APT-RENT");
inline constexpr Int16Field apt_lease_start = int16_field(fields, "APT-LEASE-START");
inline constexpr Int16Field apt_lease_exp = int16_field(fields, "APT-LEASE-EXP");
inline constexpr DoubleField cur_sec = double_field(fields, "CUR-SEC");
inline constexpr SingleField add_sec = single_field(fields, "ADD-SEC");
inline constexpr TextField name2_flag = text_field(fields, "NAME2-FLAG");
inline constexpr TextField recur_code1 = text_field(fields, "RECUR-CODE1");
inline constexpr TextField recur_code2 = text_field(fields, "RECUR-CODE2");
inline constexpr SingleField recur_amt1 = single_field(fields, "RECUR-AMT1");
inline constexpr SingleField recur_amt2 = single_field(fields, "RECUR-AMT2");
inline constexpr SingleField park_base_rent = single_field(fields, "PARK-BASE-RENT");
inline constexpr Int16Field new_apt_rent_start = int16_field(fields, "NEW-APT-RENT-START");
inline constexpr DoubleField new_apt_rent = double_field(fields, "NEW-APT-RENT");
inline constexpr Int16Field park_lease_exp = int16_field(fields, "PARK-LEASE-EXP");
inline constexpr Int16Field park_spot = int16_field(fields, "PARK-SPOT");
inline constexpr SingleField park_rent1 = single_field(fields, "PARK-RENT1");
inline constexpr Int16Field new_park_rent1_start = int16_field(fields, "NEW-PARK-RENT1-START");
inline constexpr SingleField new_park_rent1 = single_field(fields, "NEW-PARK-RENT1");
inline constexpr SingleField park_rent2 = single_field(fields, "PARK-RENT2");
inline constexpr Int16Field new_park_rent2_start = int16_field(fields, "NEW-PARK-RENT2-START");
inline constexpr SingleField new_park_rent2 = single_field(fields, "NEW-PARK-RENT2");
}  // namespace tenant

// ---------------------------------------------------------------------------------------
// Second per-building file "B-APT.n": records of 256 bytes, record number = account number.
namespace second {
inline constexpr FieldInfo fields[] = {
    {"UNDEFINED-0", 0, 128, Encoding::raw},
    {"NAME2", 128, 24, Encoding::text},
    {"MAIL-ADDR1", 152, 24, Encoding::text},
    {"MAIL-ADDR2", 176, 24, Encoding::text},
    {"B-FIELD-5", 200, 8, Encoding::raw},
    {"RENT-NOTE", 208, 24, Encoding::text},
    {"UNDEFINED-232", 232, 24, Encoding::raw},
};
static_assert(covers_record(fields, tenant_record_length));

inline constexpr TextField name2 = text_field(fields, "NAME2");
inline constexpr TextField mail_addr1 = text_field(fields, "MAIL-ADDR1");
inline constexpr TextField mail_addr2 = text_field(fields, "MAIL-ADDR2");
inline constexpr TextField rent_note = text_field(fields, "RENT-NOTE");
}  // namespace second

// ---------------------------------------------------------------------------------------
// Letter text files "B-APT.LS2" and "B-APT.LSE": 7 records of 512 bytes, seven lines of 73
// characters each; byte 511 is not used and is kept when a record is rewritten.
namespace letter_text {
inline constexpr std::size_t record_length = 512;
using Record = std::array<std::uint8_t, record_length>;
inline constexpr int record_count = 7;
inline constexpr int lines_per_record = 7;
inline constexpr int line_count = 49;
inline constexpr std::size_t line_width = 73;
/// Line k (1 to 7) of a record.
constexpr TextField line(int k) { return TextField{static_cast<std::size_t>(k - 1) * line_width, line_width}; }

inline constexpr FieldInfo fields[] = {
    {"LINE-1", 0, 73, Encoding::text},
    {"LINE-2", 73, 73, Encoding::text},
    {"LINE-3", 146, 73, Encoding::text},
    {"LINE-4", 219, 73, Encoding::text},
    {"LINE-5", 292, 73, Encoding::text},
    {"LINE-6", 365, 73, Encoding::text},
    {"LINE-7", 438, 73, Encoding::text},
    {"UNUSED-511", 511, 1, Encoding::raw},
};
static_assert(covers_record(fields, record_length));
static_assert(line(7).offset == text_field(fields, "LINE-7").offset &&
              line(7).width == text_field(fields, "LINE-7").width);
}  // namespace letter_text

// clang-format on

}  // namespace renewals::data
