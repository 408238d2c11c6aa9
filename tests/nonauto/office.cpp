/*
 * Returns fresh default entries by value, so a test can alter its copy, push tenants into a
 * building and pass buildings to the office without affecting another test.
 */
#include "nonauto/office.h"

namespace renewals::nonauto::test {

TenantEntry tenant() {
  TenantEntry entry;
  entry.filler = testing::Filler::distinct;
  entry.acct = 10;
  entry.apt_no = "1A";
  entry.tenant_name = "JOHN SMITH";
  entry.status_code = "A";
  entry.addr_code = "0";
  entry.action_code = " ";
  entry.apt_rent = 1000.0;
  // Lease dates are month times 100 plus two-digit year: 126 is January 2026, and 1226 would be
  // December 2026.
  entry.apt_lease_start = 126;
  entry.apt_lease_exp = 127;
  entry.cur_sec = 1000.0;
  entry.name2_flag = "N";
  entry.recur_code1 = " ";
  entry.recur_code2 = " ";
  return entry;
}

BuildingEntry building() {
  BuildingEntry building;
  building.bldg = 1;
  building.bldg_addr1 = "100 MAIN STREET";
  building.bldg_addr2 = "NEW YORK NY 10001";
  building.landlord_line1 = "MAIN STREET REALTY";
  building.landlord_line2 = "100 MAIN STREET";
  building.landlord_line3 = "NEW YORK NY 10001";
  building.landlord_line4 = "212-555-0100  XXXXX";
  building.alt_addr = {"1 ALT ONE", "2 ALT TWO", "3 ALT THREE", "4 ALT FOUR", "5 ALT FIVE"};
  building.owner_name = "OWNER CORP";
  return building;
}

OfficeEntry office(std::int16_t bldg_count, const std::vector<BuildingEntry>& buildings,
                   const std::map<char, std::string>& charge_descriptions) {
  OfficeEntry office;
  // Not taken from the size of buildings, which may be smaller: the run tests pass 5 with building
  // 5 alone.
  office.bldg_count = bldg_count;
  office.letter_date = "11/15/26";
  office.charge_descriptions = charge_descriptions;
  office.letter_texts = true;
  office.buildings = buildings;
  return office;
}

}  // namespace renewals::nonauto::test
