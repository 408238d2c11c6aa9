/*
 * Gives tests a demo office on disk and a run context whose parts refer to one another. An office
 * object fills a temporary folder and removes it at the end, so its prefix can be handed to a
 * harness. The harness binds both of its contexts to its own members, so start-up, the menu and a
 * test that sets a member directly work on the same run parameters, building and tenant. Tests
 * over files in memory can put a tenant in place without running a scan.
 */
#include "support/run_harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/field.h"
#include "data/file_names.h"

namespace renewals::testing {

DemoOffice::DemoOffice() : prefix_(make_temporary_folder()) {
#ifdef RENEWALS_DATA_TOOL
  // The quotes keep a prefix with spaces one argument for the shell. Only standard output is
  // discarded, so what the tool says on standard error still shows.
  const std::string command = std::string("'") + RENEWALS_DATA_TOOL + "' demo '" + prefix_ + "' >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("the data tool could not write the demo office");
#endif
}

DemoOffice::~DemoOffice() {
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(prefix_, ignored);
}

std::string DemoOffice::read(const std::string& name) const { return read_disk_file(path(name)); }

void DemoOffice::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Members are initialised in the order they are declared: own_files_ before files, which refers to
// what it points to, and context before menu_context. The prefix is moved into context, so
// menu_context must take context.prefix and not the parameter.
RunHarness::RunHarness(std::string prefix)
    : own_files_(platform::posix_file_system()),
      files(*own_files_),
      context{screen, answers,  recovery, printer, files,   std::move(prefix),
              run,    building, tenant,   open,    history, offer},
      menu_context{screen, answers, recovery, printer, files, context.prefix, run, building, tenant, session_history} {}

// own_files_ stays null here: the caller owns file_system and must keep it alive as long as the
// harness.
RunHarness::RunHarness(std::string prefix, platform::FileSystem& file_system)
    : files(file_system),
      context{screen, answers,  recovery, printer, files,   std::move(prefix),
              run,    building, tenant,   open,    history, offer},
      menu_context{screen, answers, recovery, printer, files, context.prefix, run, building, tenant, session_history} {}

void RunHarness::start() { run::read_building_table(recovery, files, context.prefix, run); }

run::MenuExit RunHarness::menu(const run::ModeTable& table) { return run::mode_menu(menu_context, table); }

run::BuildingValues building_values(const BuildingEntry& building) {
  namespace header = data::header;
  // The values are read back from built header records, not copied from the entry, so they come
  // out as the record fields hold them.
  const data::TenantFileRecord record1 = building_record(building);
  const data::TenantFileRecord record2 = second_header_record(building);
  run::BuildingValues values;
  values.bldg_addr1 = data::get(record1, header::bldg_addr1);
  values.bldg_addr2 = data::get(record1, header::bldg_addr2);
  values.landlord_line1 = data::get(record1, header::landlord_line1);
  values.landlord_line2 = data::get(record1, header::landlord_line2);
  values.landlord_line3 = data::get(record1, header::landlord_line3);
  values.landlord_line4 = data::get(record1, header::landlord_line4).substr(0, 12);
  for (int n = 1; n <= 5; ++n)
    values.alt_addr_[static_cast<std::size_t>(n - 1)] = data::get(record2, header::alt_addr(n));
  values.owner_name = data::get(record2, header::owner_name);
  return values;
}

namespace {

/// Writes record recno of the file at path in memory, making the file when it is missing.
void put_into(MemoryFileSystem& memory, const std::string& path, int recno, data::ConstBytes record) {
  Bytes bytes = memory.exists(path) ? memory.contents(path) : Bytes{};
  put_record(bytes, recno, record);
  memory.put_file(path, std::move(bytes));
}

}  // namespace

void select_tenant(RunHarness& harness, MemoryFileSystem& memory, const BuildingEntry& building,
                   const TenantEntry& tenant) {
  harness.run.bldg = building.bldg;
  harness.building = building_values(building);
  const std::string tenant_path = data::tenant_file_name(harness.context.prefix, building.bldg);
  const std::string second_path = data::second_file_name(harness.context.prefix, building.bldg);
  run::OpenFiles& open = harness.open;
  // The old handles are let go before the files under them are replaced.
  open.tenant_file.reset();
  open.second_file.reset();
  // The account number is the record number in both files.
  put_into(memory, tenant_path, tenant.acct, tenant_record(tenant));
  put_into(memory, second_path, tenant.acct, second_record(tenant));
  // harness.files must be the same file system as memory, or these opens would not find the
  // records just written.
  open.tenant_file = harness.files.open(tenant_path, data::tenant_record_length, platform::OpenMode::shared_read);
  open.second_file = harness.files.open(second_path, data::tenant_record_length, platform::OpenMode::shared_read);

  run::SelectedTenant& selected = harness.tenant;
  selected.acct = tenant.acct;
  open.tenant_file->read(tenant.acct, selected.record);
  selected.cur_apt_rent = data::get(selected.record, data::tenant::apt_rent);
  const float park =
      data::get(selected.record, data::tenant::park_rent1) + data::get(selected.record, data::tenant::park_rent2);
  selected.cur_park_rent = park;
  selected.cur_sec_amt = data::get(selected.record, data::tenant::cur_sec);
}

}  // namespace renewals::testing
