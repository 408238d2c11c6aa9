/*
 * Builds the data files of an office as bytes from plain entries, for tests in memory or on disk.
 * The record builders fill one record each, the file builders place records by number, and
 * office_files gathers the files under their full paths. That map goes to put_files for the
 * in-memory file system or to write_disk_files, as TempOffice does with a folder of its own.
 * Record numbers count from 1, and bytes that nothing sets stay zero unless a tenant entry asks
 * for filler.
 */
#include "support/office_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "data/field.h"
#include "data/file_names.h"

namespace renewals::testing {

namespace tenant = data::tenant;
namespace header = data::header;

// Gives values from 128 to 224, so filler is never zero or ASCII text. As 97 is prime, any 97
// bytes in a row all differ: offsets 0, 1 and 14 give 128, 135 and 129.
std::uint8_t filler_byte(std::size_t offset) { return static_cast<std::uint8_t>(0x80 + (offset * 7) % 97); }

data::TenantFileRecord tenant_record(const TenantEntry& entry) {
  data::TenantFileRecord record{};
  // The filler must go in before the fields, which then overwrite their own bytes; what remains
  // shows a test whether bytes outside the fields are preserved.
  if (entry.filler == Filler::distinct) {
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = filler_byte(i);
  }
  data::set(record, tenant::acct_no, entry.acct);
  data::set(record, tenant::apt_no, entry.apt_no);
  data::set(record, tenant::tenant_name, entry.tenant_name);
  data::set(record, tenant::status_code, entry.status_code);
  data::set(record, tenant::addr_code, entry.addr_code);
  data::set(record, tenant::action_code, entry.action_code);
  data::set(record, tenant::apt_rent, entry.apt_rent);
  data::set(record, tenant::apt_lease_start, entry.apt_lease_start);
  data::set(record, tenant::apt_lease_exp, entry.apt_lease_exp);
  data::set(record, tenant::cur_sec, entry.cur_sec);
  data::set(record, tenant::add_sec, entry.add_sec);
  data::set(record, tenant::name2_flag, entry.name2_flag);
  // An optional field that is not given is left unset, so its bytes keep the filler or the zeros.
  if (entry.recur_code1) data::set(record, tenant::recur_code1, *entry.recur_code1);
  if (entry.recur_code2) data::set(record, tenant::recur_code2, *entry.recur_code2);
  data::set(record, tenant::recur_amt1, entry.recur_amt1);
  data::set(record, tenant::recur_amt2, entry.recur_amt2);
  if (entry.park_base_rent) data::set(record, tenant::park_base_rent, *entry.park_base_rent);
  data::set(record, tenant::park_lease_exp, entry.park_lease_exp);
  if (entry.park_spot) data::set(record, tenant::park_spot, *entry.park_spot);
  data::set(record, tenant::park_rent1, entry.park_rent1);
  data::set(record, tenant::park_rent2, entry.park_rent2);
  return record;
}

data::TenantFileRecord second_record(const TenantEntry& entry) {
  data::TenantFileRecord record{};
  data::set(record, data::second::name2, entry.name2);
  data::set(record, data::second::mail_addr1, entry.mail_addr1);
  data::set(record, data::second::mail_addr2, entry.mail_addr2);
  data::set(record, data::second::rent_note, entry.rent_note);
  return record;
}

data::TenantFileRecord building_record(const BuildingEntry& building) {
  data::TenantFileRecord record{};
  data::set(record, header::bldg_no, building.bldg);
  data::set(record, header::bldg_addr1, building.bldg_addr1);
  data::set(record, header::bldg_addr2, building.bldg_addr2);
  data::set(record, header::landlord_line1, building.landlord_line1);
  data::set(record, header::landlord_line2, building.landlord_line2);
  data::set(record, header::landlord_line3, building.landlord_line3);
  data::set(record, header::landlord_line4, building.landlord_line4);
  return record;
}

data::TenantFileRecord second_header_record(const BuildingEntry& building) {
  data::TenantFileRecord record{};
  // alt_addr numbers its fields from 1, while the entry's array starts at 0.
  for (int n = 1; n <= 5; ++n)
    data::set(record, header::alt_addr(n), building.alt_addr[static_cast<std::size_t>(n - 1)]);
  data::set(record, header::owner_name, building.owner_name);
  return record;
}

// The offset comes from the size of the record passed, so all records of one file must have the
// same length. Putting a number twice keeps the later record.
void put_record(Bytes& file, int recno, data::ConstBytes record) {
  const std::size_t offset = static_cast<std::size_t>(recno - 1) * record.size();
  // Record 3 put into an empty file makes it three records long, the first two all zeros.
  if (file.size() < offset + record.size()) file.resize(offset + record.size(), 0);
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes tenant_file(const BuildingEntry& building) {
  // Reserves every record before the first account, so a building without tenants still gives a
  // file of that size.
  Bytes bytes((data::first_account - 1) * data::tenant_record_length, 0);
  put_record(bytes, header::building_record, building_record(building));
  put_record(bytes, header::second_record, second_header_record(building));
  // The account number is the record number: gaps between accounts become zero records, and the
  // order of the entries matters only if two share an account.
  for (const TenantEntry& entry : building.tenants) put_record(bytes, entry.acct, tenant_record(entry));
  return bytes;
}

// Each second record has the same number as its tenant's account. Without tenants the file is
// empty.
Bytes second_file(const BuildingEntry& building) {
  Bytes bytes;
  for (const TenantEntry& entry : building.tenants) put_record(bytes, entry.acct, second_record(entry));
  return bytes;
}

namespace {

Bytes table_with_header(std::int16_t bldg_count, const std::string& letter_date) {
  // Five records, all zeros but for the two fields set below in the first.
  Bytes bytes(5 * data::building_table::record_length, 0);
  // A view into bytes, not a copy: setting a field through it changes the table itself.
  std::span<std::uint8_t> record1(bytes.data(), data::building_table::record_length);
  data::set(record1, data::building_table::bldg_count, bldg_count);
  data::set(record1, data::building_table::letter_date, letter_date);
  return bytes;
}

}  // namespace

Bytes building_table(std::int16_t bldg_count, const std::string& letter_date) {
  return table_with_header(bldg_count, letter_date);
}

// Unlike the overload without descriptions, which leaves the charge entries zero, this one writes
// every entry, even for an empty map.
Bytes building_table(std::int16_t bldg_count, const std::string& letter_date,
                     const std::map<char, std::string>& charge_descriptions) {
  const std::size_t length = data::building_table::record_length;
  Bytes bytes = table_with_header(bldg_count, letter_date);
  for (int index = 1; index <= data::charge_codes::entry_count; ++index) {
    // Finds the record and the place in it of entry index, both from 1. If a record held 10
    // entries, index 12 (letter L) would be entry 2 of record first_record + 1. The table does not
    // grow here, so r must stay within its five records.
    const int r = data::charge_codes::first_record + (index - 1) / data::charge_codes::entries_per_record;
    const int j = (index - 1) % data::charge_codes::entries_per_record + 1;
    std::span<std::uint8_t> record(bytes.data() + static_cast<std::size_t>(r - 1) * length, length);
    const auto found = charge_descriptions.find(static_cast<char>('A' + index - 1));
    // Each description follows two blanks; a letter missing from the map gets the blanks alone.
    data::set(record, data::charge_codes::entry(j), "  " + (found == charge_descriptions.end() ? "" : found->second));
  }
  return bytes;
}

std::string letter_line(const std::string& style, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s-LINE %02d", style.c_str(), n);
  std::string line(text);
  line.resize(data::letter_text::line_width, ' ');
  return line;
}

Bytes letter_text_file(const std::string& style) {
  Bytes bytes;
  for (int r = 1; r <= data::letter_text::record_count; ++r) {
    data::letter_text::Record record{};
    for (int k = 1; k <= data::letter_text::lines_per_record; ++k) {
      data::set(record, data::letter_text::line(k),
                letter_line(style, data::letter_text::lines_per_record * (r - 1) + k));
    }
    // A mark outside the numbered texts that differs by record, 0xA1 in the first; it is set last
    // so that no line can overwrite it.
    record[511] = static_cast<std::uint8_t>(0xA0 + r);
    put_record(bytes, r, record);
  }
  return bytes;
}

std::map<std::string, Bytes> building_files(const std::string& prefix, const BuildingEntry& building) {
  return {{data::tenant_file_name(prefix, building.bldg), tenant_file(building)},
          {data::second_file_name(prefix, building.bldg), second_file(building)}};
}

std::map<std::string, Bytes> office_files(const std::string& prefix, const OfficeEntry& office) {
  std::map<std::string, Bytes> files;
  files[data::building_table_name(prefix)] =
      office.charge_descriptions ? building_table(office.bldg_count, office.letter_date, *office.charge_descriptions)
                                 : building_table(office.bldg_count, office.letter_date);
  if (office.letter_texts) {
    files[data::letter_text_name(prefix, 2)] = letter_text_file("LS2");
    files[data::letter_text_name(prefix, 3)] = letter_text_file("LSE");
  }
  // merge keeps the file already there when a path comes twice, so of two buildings with the same
  // number the first one counts.
  for (const BuildingEntry& building : office.buildings) files.merge(building_files(prefix, building));
  return files;
}

void put_files(MemoryFileSystem& memory, const std::map<std::string, Bytes>& files_by_path) {
  for (const auto& [path, bytes] : files_by_path) memory.put_file(path, bytes);
}

// A file that cannot be opened reads as "", just like an empty one; a caller that must tell them
// apart checks first, as GoldenFiles::read does.
std::string read_disk_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string make_temporary_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "renewals-office-XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and pattern
  // then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  // The closing slash lets the result serve directly as the prefix of file names.
  return pattern + "/";
}

void write_disk_files(const std::map<std::string, Bytes>& files_by_path) {
  for (const auto& [path, bytes] : files_by_path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this test catches it along with a
    // failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
  }
}

TempOffice::TempOffice(const OfficeEntry& office) : prefix_(make_temporary_folder()) {
  write_disk_files(office_files(prefix_, office));
}

TempOffice::~TempOffice() {
  // With an error code remove_all reports a file-system failure instead of throwing, which in a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(prefix_, ignored);
}

// Takes the name without the folder. A missing file gives no bytes, as an empty one does.
Bytes TempOffice::read(const std::string& name) const {
  std::ifstream in(prefix_ + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace renewals::testing
