// Small offices for the tests, built entry by entry: the bytes of the building table, the
// tenant files A-APT.n, the second per-building files B-APT.n and the letter text files,
// put into a MemoryFileSystem or onto the disk. The entries hold no suite's values: each
// suite keeps its own plain tenant, building and office as small factory functions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "support/memory_files.h"

namespace renewals::testing {

using Bytes = std::vector<std::uint8_t>;

/// What a tenant record holds under its fields before they are written.
enum class Filler {
  zero,      // every byte 0
  distinct,  // filler_byte(offset): a rewritten record shows whether each byte was kept
};

/// The byte Filler::distinct puts at an offset of a tenant record.
std::uint8_t filler_byte(std::size_t offset);

/// One tenant: the fields of its tenant record and of its record of the second per-building
/// file. A field left empty (std::nullopt) is not written: the filler stays there.
struct TenantEntry {
  Filler filler = Filler::zero;
  std::int16_t acct = data::first_account;
  std::string apt_no;
  std::string tenant_name;
  std::string status_code;
  std::string addr_code;
  std::string action_code;
  double apt_rent = 0;
  std::int16_t apt_lease_start = 0;
  std::int16_t apt_lease_exp = 0;
  double cur_sec = 0;
  float add_sec = 0;
  std::string name2_flag;
  std::optional<std::string> recur_code1;
  std::optional<std::string> recur_code2;
  float recur_amt1 = 0;
  float recur_amt2 = 0;
  std::optional<float> park_base_rent;
  std::int16_t park_lease_exp = 0;
  std::optional<std::int16_t> park_spot;
  float park_rent1 = 0;
  float park_rent2 = 0;
  // The second per-building record (zero under its fields).
  std::string name2;
  std::string mail_addr1;
  std::string mail_addr2;
  std::string rent_note;
};

/// The tenant record: the entry's fields over its filler.
data::TenantFileRecord tenant_record(const TenantEntry& entry);
/// The tenant's record of the second per-building file.
data::TenantFileRecord second_record(const TenantEntry& entry);

/// One building: the fields of header records 1 and 2 of its tenant file, and its tenants.
struct BuildingEntry {
  std::int16_t bldg = 1;
  std::string bldg_addr1;
  std::string bldg_addr2;
  std::string landlord_line1;
  std::string landlord_line2;
  std::string landlord_line3;
  std::string landlord_line4;
  std::array<std::string, 5> alt_addr;
  std::string owner_name;
  std::vector<TenantEntry> tenants;
};

/// Header record 1 (BLDG-NO, the building and landlord lines) and 2 (the alternate lines
/// and OWNER-NAME), zero under their fields.
data::TenantFileRecord building_record(const BuildingEntry& building);
data::TenantFileRecord second_header_record(const BuildingEntry& building);

/// Writes record recno (from 1) of a file of records of record.size() bytes, lengthening the
/// file with zero bytes where it is shorter.
void put_record(Bytes& file, int recno, data::ConstBytes record);

/// The tenant file "A-APT.n": header records 1 and 2, records 3 to 9 zero, each tenant at
/// its ACCT (in the order given).
Bytes tenant_file(const BuildingEntry& building);
/// The second per-building file "B-APT.n": each tenant's second record at its ACCT.
Bytes second_file(const BuildingEntry& building);

/// The building table of 5 records with BLDG-COUNT and LETTER-DATE, the charge-code list
/// left zero.
Bytes building_table(std::int16_t bldg_count, const std::string& letter_date);
/// The same with the charge-code list written: entry j is "  " followed by the description
/// given for letter "A" + j - 1 (blank when none).
Bytes building_table(std::int16_t bldg_count, const std::string& letter_date,
                     const std::map<char, std::string>& charge_descriptions);

/// A letter text file: line n reads "<style>-LINE nn" followed by blanks, and byte 511 of
/// record r is 0xA0 + r.
Bytes letter_text_file(const std::string& style);
/// The text of line n in letter_text_file(style), 73 characters.
std::string letter_line(const std::string& style, int n);

/// The files of one building under prefix, by path: its tenant file and second file.
std::map<std::string, Bytes> building_files(const std::string& prefix, const BuildingEntry& building);

/// A whole office: its building table, the letter texts when asked for, and the files of
/// each of its buildings.
struct OfficeEntry {
  std::int16_t bldg_count = 1;
  std::string letter_date;
  /// The descriptions of the charge-code list, by letter; std::nullopt leaves the list zero.
  std::optional<std::map<char, std::string>> charge_descriptions;
  /// Whether the office holds the letter texts B-APT.LS2 and B-APT.LSE, as
  /// letter_text_file("LS2") and letter_text_file("LSE").
  bool letter_texts = false;
  std::vector<BuildingEntry> buildings;
};

/// The files of the office under prefix, by path.
std::map<std::string, Bytes> office_files(const std::string& prefix, const OfficeEntry& office);

/// Creates or replaces every file of files_by_path in memory.
void put_files(MemoryFileSystem& memory, const std::map<std::string, Bytes>& files_by_path);

/// The whole content of a file on the disk (empty when it cannot be read).
std::string read_disk_file(const std::string& path);

/// A new empty folder in the system's temporary folder; the path ends with "/".
std::string make_temporary_folder();

/// Creates or replaces every file of files_by_path on the disk. Throws std::runtime_error
/// naming a file that cannot be written.
void write_disk_files(const std::map<std::string, Bytes>& files_by_path);

/// A temporary folder holding an office on the disk, removed with the object. prefix() ends
/// with "/".
class TempOffice {
 public:
  explicit TempOffice(const OfficeEntry& office);
  ~TempOffice();
  TempOffice(const TempOffice&) = delete;
  TempOffice& operator=(const TempOffice&) = delete;

  const std::string& prefix() const { return prefix_; }
  /// The whole content of the file of that name (after the prefix).
  Bytes read(const std::string& name) const;

 private:
  std::string prefix_;
};

}  // namespace renewals::testing
