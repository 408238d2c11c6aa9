#include "office.h"

#include <fstream>
#include <sstream>
#include <span>

#include "data/field.h"

namespace renewals::newyork::test {

namespace {

using Bytes = testing::MemoryFileSystem::Bytes;

constexpr const char* bldg_addr1 = "125 WEST 86TH STREET";
constexpr const char* bldg_addr2 = "NEW YORK, NY 10024";
constexpr const char* landlord_line1 = "WESTSIDE MGMT CORP";
constexpr const char* landlord_line2 = "250 BROADWAY";
constexpr const char* landlord_line3 = "NEW YORK, NY 10007";
constexpr const char* landlord_line4 = "212-555-0100";
constexpr const char* owner_name = "86TH STREET ASSOCIATES";
constexpr const char* alt_addr[5] = {"121 WEST 86TH STREET", "123 WEST 86TH STREET", "127 WEST 86TH STREET",
                                     "129 WEST 86TH STREET", "131 WEST 86TH STREET"};

std::string field(const char* text, std::size_t width) {
  std::string value(text);
  value.resize(width, ' ');
  return value;
}

void place(Bytes& file, int recno, const data::TenantFileRecord& record) {
  const std::size_t offset = static_cast<std::size_t>(recno - 1) * data::tenant_record_length;
  if (file.size() < offset + record.size()) file.resize(offset + record.size(), 0);
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes second_file(const std::vector<Tenant>& tenants) {
  Bytes bytes;
  for (const Tenant& tenant : tenants) place(bytes, tenant.acct, tenant.second_record());
  return bytes;
}

}  // namespace

run::BuildingValues building_values() {
  run::BuildingValues values;
  values.bldg_addr1 = field(bldg_addr1, 22);
  values.bldg_addr2 = field(bldg_addr2, 22);
  values.landlord_line1 = field(landlord_line1, 22);
  values.landlord_line2 = field(landlord_line2, 22);
  values.landlord_line3 = field(landlord_line3, 22);
  values.landlord_line4 = field(landlord_line4, 12);
  for (std::size_t n = 0; n < 5; ++n) values.alt_addr_[n] = field(alt_addr[n], 22);
  values.owner_name = field(owner_name, 22);
  return values;
}

data::TenantFileRecord Tenant::tenant_record() const {
  namespace t = data::tenant;
  data::TenantFileRecord record{};
  data::set(record, t::acct_no, acct);
  data::set(record, t::apt_no, apt_no);
  data::set(record, t::tenant_name, tenant_name);
  data::set(record, t::status_code, status_code);
  data::set(record, t::addr_code, addr_code);
  data::set(record, t::action_code, action_code);
  data::set(record, t::apt_rent, apt_rent);
  data::set(record, t::apt_lease_exp, apt_lease_exp);
  data::set(record, t::cur_sec, cur_sec);
  data::set(record, t::name2_flag, name2_flag);
  data::set(record, t::park_base_rent, park_base_rent);
  data::set(record, t::park_lease_exp, park_lease_exp);
  data::set(record, t::park_rent1, park_rent1);
  data::set(record, t::park_rent2, park_rent2);
  return record;
}

data::TenantFileRecord Tenant::second_record() const {
  namespace s = data::second;
  data::TenantFileRecord record{};
  data::set(record, s::name2, name2);
  data::set(record, s::mail_addr1, mail_addr1);
  data::set(record, s::mail_addr2, mail_addr2);
  data::set(record, s::rent_note, rent_note);
  return record;
}

void put_office(testing::MemoryFileSystem& files, const std::string& prefix, const std::vector<Tenant>& tenants) {
  Bytes table(5 * data::building_table::record_length, 0);
  std::span<std::uint8_t> table_header(table.data(), data::building_table::record_length);
  data::set(table_header, data::building_table::bldg_count, std::int16_t{1});
  data::set(table_header, data::building_table::letter_date, "12/15/26");
  files.put_file(prefix + "A-APT.TAB", table);

  const run::BuildingValues values = building_values();
  data::TenantFileRecord header1{};
  data::set(header1, data::header::bldg_no, std::int16_t{1});
  data::set(header1, data::header::bldg_addr1, values.bldg_addr1);
  data::set(header1, data::header::bldg_addr2, values.bldg_addr2);
  data::set(header1, data::header::landlord_line1, values.landlord_line1);
  data::set(header1, data::header::landlord_line2, values.landlord_line2);
  data::set(header1, data::header::landlord_line3, values.landlord_line3);
  data::set(header1, data::header::landlord_line4, values.landlord_line4);
  data::TenantFileRecord header2{};
  for (int n = 1; n <= 5; ++n) data::set(header2, data::header::alt_addr(n), values.alt_addr(n));
  data::set(header2, data::header::owner_name, values.owner_name);

  Bytes tenant_file;
  place(tenant_file, data::header::building_record, header1);
  place(tenant_file, data::header::second_record, header2);
  for (const Tenant& tenant : tenants) place(tenant_file, tenant.acct, tenant.tenant_record());
  files.put_file(prefix + "A-APT.1", tenant_file);
  files.put_file(prefix + "B-APT.1", second_file(tenants));
}

void select(testing::RunHarness& harness, testing::MemoryFileSystem& files, const Tenant& tenant) {
  harness.run.bldg = 1;
  harness.building = building_values();
  harness.tenant.acct = tenant.acct;
  harness.tenant.record = tenant.tenant_record();
  harness.tenant.cur_apt_rent = tenant.apt_rent;
  const float park = tenant.park_rent1 + tenant.park_rent2;
  harness.tenant.cur_park_rent = park;
  harness.tenant.cur_sec_amt = tenant.cur_sec;
  harness.open.second_file.reset();
  files.put_file("B-APT.1", second_file({tenant}));
  harness.open.second_file = files.open("B-APT.1", data::tenant_record_length, platform::OpenMode::shared_read);
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(RENEWALS_SOURCE_DIR) + "/tests/newyork/golden/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace renewals::newyork::test
