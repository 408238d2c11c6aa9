/*
 * Builds the one-building office that the laser page tests run against, and the tenants they
 * select in it. The constructor writes the office files to memory, opens a run harness over them
 * and then sets the run values by hand, as no run dialogue takes place. The mailing and garage
 * tenants start from the plain one and change what differs. A test selects a tenant before it
 * prints, since the constructor selects none.
 */
#include "laser_fixture.h"

namespace renewals::laser::testing {

namespace {

/// Building 1 at 100 Riverside Drive, without tenants.
renewals::testing::BuildingEntry riverside_drive() {
  renewals::testing::BuildingEntry building;
  building.bldg = 1;
  building.bldg_addr1 = "100 RIVERSIDE DRIVE";
  building.bldg_addr2 = "NEW YORK, NY 10024";
  building.landlord_line1 = "RIVERSIDE MGMT. CORP.";
  building.landlord_line2 = "250 WEST 57TH STREET";
  building.landlord_line3 = "NEW YORK, NY 10107";
  building.landlord_line4 = "212-555-0100 X 12";
  building.alt_addr = {"102 RIVERSIDE DRIVE", "104 RIVERSIDE DRIVE", "310 WEST 83RD STREET", "312 WEST 83RD STREET",
                       "316 WEST 83RD STREET"};
  building.owner_name = "RIVERSIDE OWNERS LLC";
  return building;
}

}  // namespace

TenantEntry plain_tenant() {
  TenantEntry tenant;
  tenant.acct = 10;
  tenant.apt_no = "4A";
  tenant.tenant_name = "GARCIA, MARIA";
  tenant.status_code = "A";
  tenant.addr_code = "0";
  tenant.name2_flag = "N";
  tenant.action_code = " ";
  tenant.apt_rent = 1234.50;
  // The same code as run.exp_code in the fixture, so the tenant's lease expires in the month the
  // run is for.
  tenant.apt_lease_exp = 127;
  tenant.cur_sec = 1200.00;
  tenant.park_lease_exp = 127;
  return tenant;
}

TenantEntry mailing_tenant() {
  TenantEntry tenant = plain_tenant();
  tenant.acct = 12;
  tenant.apt_no = "5C";
  tenant.tenant_name = "O'BRIEN, PATRICK";
  tenant.addr_code = "9";
  tenant.name2_flag = "Y";
  tenant.name2 = "O'BRIEN, MARY";
  tenant.mail_addr1 = "PO BOX 4411";
  tenant.mail_addr2 = "HOBOKEN, NJ 07030";
  return tenant;
}

TenantEntry garage_tenant() {
  TenantEntry tenant = plain_tenant();
  tenant.acct = 18;
  tenant.apt_no = "G-14";
  tenant.tenant_name = "MARTINEZ, LUIS";
  tenant.status_code = "G";
  tenant.apt_rent = 0;
  tenant.cur_sec = 0;
  tenant.park_rent1 = 185.00f;
  tenant.park_spot = 14;
  return tenant;
}

LaserFixture::LaserFixture() : building(riverside_drive()) {
  renewals::testing::OfficeEntry office;
  office.letter_date = "11/15/26";
  office.buildings = {building};
  // The office is written straight to memory, while the harness reads through the fault layer over
  // it, so the files must be in place before the harness is built.
  renewals::testing::put_files(memory, renewals::testing::office_files("office/", office));
  harness = std::make_unique<renewals::testing::RunHarness>("office/", files);
  context = &harness->context;

  run::RunParameters& run = harness->run;
  run.letter_date = "11/15/26";
  run.bldg_count = 1;
  run.bldg = 1;
  run.thru_bldg = 1;
  run.expire_date = "01/31/27";
  run.exp_code = 127;
  run.next_month = 2;
  run.next_year = 27;
  run.commence_date = " 2/01/27";
  harness->building = renewals::testing::building_values(building);
}

void LaserFixture::select(const TenantEntry& tenant) {
  // The building passed is the fixture's own entry, the one the office files were written from, so
  // the tenant's records and the building agree.
  renewals::testing::select_tenant(*harness, memory, building, tenant);
}

}  // namespace renewals::laser::testing
