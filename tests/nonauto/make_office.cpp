// Writes an office of one building with many tenants, for the tests that run the program
// itself: nonauto_make_office PREFIX COUNT (PREFIX is a folder ending with "/").
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "nonauto/office.h"

int main(int argc, char** argv) {
  using namespace renewals::nonauto::test;
  if (argc != 3) {
    std::cerr << "usage: nonauto_make_office PREFIX COUNT\n";
    return 2;
  }
  const std::string prefix = argv[1];
  const int count = std::atoi(argv[2]);
  if (count < 1 || count > 989) {
    std::cerr << "nonauto_make_office: COUNT must be 1 to 989\n";
    return 2;
  }
  BuildingEntry building = renewals::nonauto::test::building();
  building.bldg = 1;
  for (int i = 0; i < count; ++i) {
    TenantEntry entry = tenant();
    entry.acct = static_cast<std::int16_t>(10 + i);
    entry.apt_no = std::to_string(100 + i);
    entry.tenant_name = "TENANT " + std::to_string(10 + i);
    entry.apt_rent = 900.0 + i * 1.25;
    entry.cur_sec = 900.0;
    if (i % 3 == 0) {
      entry.park_rent1 = 75.0f;
      entry.park_lease_exp = 127;
    }
    building.tenants.push_back(entry);
  }
  try {
    renewals::testing::write_disk_files(renewals::testing::office_files(prefix, office(1, {building})));
  } catch (const std::exception& error) {
    std::cerr << "nonauto_make_office: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
