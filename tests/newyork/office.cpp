/*
 * Builds the records that the letter tests start from, one tenant and one building joined into an
 * office, each call returning a fresh value that a test can alter for itself, and lays out
 * expected printer lines by column.
 */
#include "office.h"

namespace renewals::newyork::test {

testing::TenantEntry tenant() {
  testing::TenantEntry tenant;
  tenant.acct = 10;
  tenant.apt_no = "4B";
  tenant.tenant_name = "JOHN SMITH";
  tenant.status_code = "A";
  tenant.addr_code = "0";
  tenant.action_code = " ";
  tenant.apt_rent = 1000;
  tenant.apt_lease_exp = 127;  // January 2027
  tenant.cur_sec = 950;
  // name2 below is filled all the same, so a test gets the second name by setting this flag to "Y"
  // alone.
  tenant.name2_flag = "N";
  tenant.name2 = "MARY SMITH";
  tenant.mail_addr1 = "PO BOX 1234";
  tenant.mail_addr2 = "BROOKLYN, NY 11201";
  return tenant;
}

testing::BuildingEntry building() {
  testing::BuildingEntry building;
  building.bldg = 1;
  building.bldg_addr1 = "125 WEST 86TH STREET";
  building.bldg_addr2 = "NEW YORK, NY 10024";
  building.landlord_line1 = "WESTSIDE MGMT CORP";
  building.landlord_line2 = "250 BROADWAY";
  building.landlord_line3 = "NEW YORK, NY 10007";
  building.landlord_line4 = "212-555-0100";
  building.alt_addr = {"121 WEST 86TH STREET", "123 WEST 86TH STREET", "127 WEST 86TH STREET", "129 WEST 86TH STREET",
                       "131 WEST 86TH STREET"};
  building.owner_name = "86TH STREET ASSOCIATES";
  return building;
}

testing::OfficeEntry office(const std::vector<testing::TenantEntry>& tenants) {
  testing::OfficeEntry office;
  office.letter_date = "12/15/26";
  office.buildings = {building()};
  office.buildings.front().tenants = tenants;
  return office;
}

std::string at_columns(std::initializer_list<std::pair<int, const char*>> items) {
  std::string text;
  for (const auto& [column, item] : items) {
    // resize pads up to the column but also cuts longer text, so the items must come in rising
    // column order. {20, "4.00"} and {27, " 40.00"} give 19 blanks, the 4.00, 3 blanks and the
    // amount.
    text.resize(static_cast<std::size_t>(column - 1), ' ');
    text += item;
  }
  return text;
}

}  // namespace renewals::newyork::test
