// A small office in memory for the tests of the New York letters: one building with its
// header records, tenants of every kind and their second per-building records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/layouts.h"
#include "run/building.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::newyork::test {

/// The building's lines, as the scan keeps them (22 characters each).
run::BuildingValues building_values();

/// One tenant: its tenant record and its record of the second per-building file.
struct Tenant {
  std::int16_t acct = 10;
  std::string apt_no = "4B";
  std::string tenant_name = "JOHN SMITH";
  std::string status_code = "A";
  std::string addr_code = "0";
  std::string action_code = " ";
  double apt_rent = 1000;
  std::int16_t apt_lease_exp = 127;  // January 2027
  double cur_sec = 950;
  std::string name2_flag = "N";
  float park_base_rent = 0;
  std::int16_t park_lease_exp = 0;
  float park_rent1 = 0;
  float park_rent2 = 0;

  std::string name2 = "MARY SMITH";
  std::string mail_addr1 = "PO BOX 1234";
  std::string mail_addr2 = "BROOKLYN, NY 11201";
  std::string rent_note;

  data::TenantFileRecord tenant_record() const;
  data::TenantFileRecord second_record() const;
};

/// The office under prefix: the building table (building 1 only, dated 12/15/26), the tenant
/// file A-APT.1 with its header records and the tenants, and B-APT.1 with their second
/// records.
void put_office(testing::MemoryFileSystem& files, const std::string& prefix, const std::vector<Tenant>& tenants);

/// Puts the tenant before the harness as the scan would select it in building 1: the
/// building values, the tenant record and its current amounts, and the second per-building
/// file (holding this tenant's record) open.
void select(testing::RunHarness& harness, testing::MemoryFileSystem& files, const Tenant& tenant);

/// Bytes of a golden file of tests/newyork/golden.
std::string golden(const std::string& name);

}  // namespace renewals::newyork::test
