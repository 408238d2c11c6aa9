#include "laser_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/record_file.h"

namespace renewals::laser::testing {

namespace {

namespace header = data::header;

using Record = std::vector<std::uint8_t>;

Record building_header() {
  Record r(data::tenant_record_length, 0);
  data::set(r, header::bldg_no, std::int16_t{1});
  data::set(r, header::bldg_addr1, "100 RIVERSIDE DRIVE");
  data::set(r, header::bldg_addr2, "NEW YORK, NY 10024");
  data::set(r, header::landlord_line1, "RIVERSIDE MGMT. CORP.");
  data::set(r, header::landlord_line2, "250 WEST 57TH STREET");
  data::set(r, header::landlord_line3, "NEW YORK, NY 10107");
  data::set(r, header::landlord_line4, "212-555-0100 X 12");
  return r;
}

Record second_header() {
  Record r(data::tenant_record_length, 0);
  const char* alt[5] = {"102 RIVERSIDE DRIVE", "104 RIVERSIDE DRIVE", "310 WEST 83RD STREET",
                        "312 WEST 83RD STREET", "316 WEST 83RD STREET"};
  for (int n = 1; n <= 5; ++n) data::set(r, header::alt_addr(n), alt[n - 1]);
  data::set(r, header::owner_name, "RIVERSIDE OWNERS LLC");
  return r;
}

void put_record(Record& file, int recno, const Record& record) {
  const std::size_t offset = static_cast<std::size_t>(recno - 1) * data::tenant_record_length;
  if (file.size() < offset + record.size()) file.resize(offset + record.size(), 0);
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      return lines;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
}

void expect_golden(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(RENEWALS_SOURCE_DIR) + "/tests/laser/golden/" + name + ".prn";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream golden;
  golden << in.rdbuf();
  if (in && golden.str() == bytes) return;
  std::ofstream(name + ".prn.actual", std::ios::binary) << bytes;
  const auto want = printed_lines(golden.str());
  const auto got = printed_lines(bytes);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  ADD_FAILURE() << name << ".prn differs from the printed bytes from line " << line + 1 << ":\n  golden: "
                << (line < want.size() ? want[line] : "(end)") << "\n  printed: " << (line < got.size() ? got[line] : "(end)")
                << "\n(the printed bytes are in " << name << ".prn.actual)";
}

LaserFixture::LaserFixture() {
  Record tenant_file;
  put_record(tenant_file, header::building_record, building_header());
  put_record(tenant_file, header::second_record, second_header());
  memory.put_file("office/A-APT.1", tenant_file);
  memory.put_file("office/B-APT.1", Record(data::first_account * data::tenant_record_length, 0));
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

  const Record h1 = building_header();
  const Record h2 = second_header();
  run::BuildingValues& building = harness->building;
  building.bldg_addr1 = data::get(h1, header::bldg_addr1);
  building.bldg_addr2 = data::get(h1, header::bldg_addr2);
  building.landlord_line1 = data::get(h1, header::landlord_line1);
  building.landlord_line2 = data::get(h1, header::landlord_line2);
  building.landlord_line3 = data::get(h1, header::landlord_line3);
  building.landlord_line4 = data::get(h1, header::landlord_line4).substr(0, 12);
  for (int n = 1; n <= 5; ++n) building.alt_addr_[static_cast<std::size_t>(n - 1)] = data::get(h2, header::alt_addr(n));
  building.owner_name = data::get(h2, header::owner_name);
}

void LaserFixture::select(const TenantFields& tenant) {
  Record record(data::tenant_record_length, 0);
  data::set(record, data::tenant::acct_no, tenant.acct);
  data::set(record, data::tenant::apt_no, tenant.apt_no);
  data::set(record, data::tenant::tenant_name, tenant.tenant_name);
  data::set(record, data::tenant::status_code, tenant.status_code);
  data::set(record, data::tenant::addr_code, tenant.addr_code);
  data::set(record, data::tenant::name2_flag, tenant.name2_flag);
  data::set(record, data::tenant::action_code, " ");
  data::set(record, data::tenant::apt_rent, tenant.apt_rent);
  data::set(record, data::tenant::apt_lease_exp, std::int16_t{127});
  data::set(record, data::tenant::cur_sec, tenant.cur_sec);
  data::set(record, data::tenant::park_base_rent, tenant.park_base_rent);
  data::set(record, data::tenant::park_lease_exp, std::int16_t{127});
  data::set(record, data::tenant::park_spot, tenant.park_spot);
  data::set(record, data::tenant::park_rent1, tenant.park_rent1);
  data::set(record, data::tenant::park_rent2, tenant.park_rent2);
  Record second(data::tenant_record_length, 0);
  data::set(second, data::second::name2, tenant.name2);
  data::set(second, data::second::mail_addr1, tenant.mail_addr1);
  data::set(second, data::second::mail_addr2, tenant.mail_addr2);
  data::set(second, data::second::rent_note, tenant.rent_note);

  Record tenant_file = memory.contents("office/A-APT.1");
  put_record(tenant_file, tenant.acct, record);
  memory.put_file("office/A-APT.1", tenant_file);
  Record second_file = memory.contents("office/B-APT.1");
  put_record(second_file, tenant.acct, second);
  memory.put_file("office/B-APT.1", second_file);

  run::OpenFiles& open = harness->open;
  open.tenant_file.reset();
  open.second_file.reset();
  open.tenant_file = files.open("office/A-APT.1", data::tenant_record_length, platform::OpenMode::shared_read);
  open.second_file = files.open("office/B-APT.1", data::tenant_record_length, platform::OpenMode::shared_read);

  run::SelectedTenant& selected = harness->tenant;
  selected.acct = tenant.acct;
  open.tenant_file->read(tenant.acct, selected.record);
  selected.cur_apt_rent = data::get(selected.record, data::tenant::apt_rent);
  const float park = data::get(selected.record, data::tenant::park_rent1) + data::get(selected.record, data::tenant::park_rent2);
  selected.cur_park_rent = park;
  selected.cur_sec_amt = data::get(selected.record, data::tenant::cur_sec);
}

}  // namespace renewals::laser::testing
