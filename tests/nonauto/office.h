// A small office for the tests of modes 2 and 3: a building table, tenant files and second
// per-building files built tenant by tenant, and the two letter text files, as bytes to put
// into memory or onto the disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/layouts.h"

namespace renewals::nonauto::test {

using Bytes = std::vector<std::uint8_t>;

/// One tenant record. The fields this system does not interpret are filled with bytes that
/// differ from each other (offset-dependent), so that a record rewritten shows whether each
/// byte was kept.
struct TenantEntry {
  std::int16_t acct = 10;
  std::string apt_no = "1A";
  std::string tenant_name = "JOHN SMITH";
  std::string status_code = "A";
  std::string addr_code = "0";
  std::string action_code = " ";
  double apt_rent = 1000.0;
  std::int16_t apt_lease_start = 126;
  std::int16_t apt_lease_exp = 127;
  double cur_sec = 1000.0;
  float add_sec = 0;
  std::string name2_flag = "N";
  std::string recur_code1 = " ";
  std::string recur_code2 = " ";
  float recur_amt1 = 0;
  float recur_amt2 = 0;
  std::int16_t park_lease_exp = 0;
  float park_rent1 = 0;
  float park_rent2 = 0;
  // Second per-building record.
  std::string name2;
  std::string mail_addr1;
  std::string mail_addr2;
};

/// The record bytes of a tenant: its fields over the distinct filler bytes.
data::TenantFileRecord tenant_record(const TenantEntry& entry);

/// The byte the filler puts at an offset of a tenant record.
std::uint8_t filler_byte(std::size_t offset);

struct BuildingEntry {
  std::int16_t bldg = 1;
  std::string bldg_addr1 = "100 MAIN STREET";
  std::string bldg_addr2 = "NEW YORK NY 10001";
  std::string landlord_line1 = "MAIN STREET REALTY";
  std::string landlord_line2 = "100 MAIN STREET";
  std::string landlord_line3 = "NEW YORK NY 10001";
  std::string landlord_line4 = "212-555-0100  XXXXX";
  std::vector<std::string> alt_addr = {"1 ALT ONE", "2 ALT TWO", "3 ALT THREE", "4 ALT FOUR", "5 ALT FIVE"};
  std::vector<TenantEntry> tenants;
};

/// The tenant file "A-APT.n": header records 1 and 2, records 3 to 9 zero, the tenants from
/// record 10 on (in the order given, each at its ACCT).
Bytes tenant_file(const BuildingEntry& building);
/// The second per-building file "B-APT.n".
Bytes second_file(const BuildingEntry& building);

/// The building table: BLDG-COUNT, LETTER-DATE and the charge-code list; entry j of the list
/// is "  " followed by the description given for letter "A" + j - 1 (blank when none).
Bytes building_table(std::int16_t bldg_count, const std::string& letter_date,
                     const std::map<char, std::string>& charge_descriptions);

/// A letter text file: line n reads "<style>-LINE nn" followed by blanks, and byte 511 of
/// record r is 0xA0 + r.
Bytes letter_text_file(const std::string& style);

/// The text of line n in letter_text_file(style), 73 characters.
std::string letter_line(const std::string& style, int n);

/// The files of an office under prefix, by path.
std::map<std::string, Bytes> office_files(const std::string& prefix, std::int16_t bldg_count,
                                          const std::vector<BuildingEntry>& buildings,
                                          const std::map<char, std::string>& charge_descriptions = {{'B', "STORAGE ROOM"}});

/// A temporary folder holding an office's files on the disk, removed with the object.
/// prefix() ends with "/".
class TempOffice {
 public:
  explicit TempOffice(const std::map<std::string, Bytes>& files_by_name);
  ~TempOffice();
  TempOffice(const TempOffice&) = delete;
  TempOffice& operator=(const TempOffice&) = delete;

  const std::string& prefix() const { return prefix_; }
  /// The whole content of the file of that name (after the prefix).
  Bytes read(const std::string& name) const;

 private:
  std::string prefix_;
};

/// The files of office_files() by name without a prefix, for TempOffice.
std::map<std::string, Bytes> office_files_by_name(std::int16_t bldg_count, const std::vector<BuildingEntry>& buildings,
                                                  const std::map<char, std::string>& charge_descriptions = {{'B', "STORAGE ROOM"}});

}  // namespace renewals::nonauto::test
