/*
 * Builds the data files of an invented office in memory, as pairs of file name and bytes. Most
 * records start as non-zero filler that depends on file name and record number, and the known
 * fields are then written over it, so bytes outside those fields never look like cleared space.
 * demo_office returns a small hand-written set with special cases, while full_office_file
 * generates one file of a larger office by its index in full_office_names. The larger office takes
 * its tenants from the hand-written ones, so a change to those changes both.
 */
#include "demo_office.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/codec.h"
#include "data/field.h"
#include "data/file_names.h"
#include "data/layouts.h"

namespace renewals::datatool {

namespace {

namespace d = renewals::data;
using Bytes = std::vector<std::uint8_t>;

// ---- varied non-zero filler -------------------------------------------------------------
std::uint32_t filler_start(std::string_view name, int recno) {
  // FNV-1a over the name, with the record number mixed in as one more step. The result depends on
  // nothing else, so a record gets the same filler in every run.
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  h = (h ^ static_cast<std::uint32_t>(recno)) * 16777619u;
  // The generator in filled() maps 0 to 0 and would never leave it, so a zero hash is replaced by
  // 1.
  return h == 0 ? 1 : h;
}

// A 32-bit xorshift sequence, one step per byte. The remainder of 255 plus 1 lies in 1 to 255, so
// no filler byte is 0: x = 254 gives 255 and x = 255 gives 1.
Bytes filled(std::size_t length, std::string_view file, int recno) {
  Bytes out(length);
  std::uint32_t x = filler_start(file, recno);
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(1 + x % 255);
  }
  return out;
}

void text(Bytes& r, d::TextField f, std::string_view value) {
  // A text wider than its field is a mistake in the demo data itself, so it stops the build of the
  // files instead of being cut.
  if (value.size() > f.width) throw std::logic_error("demo text too long: " + std::string(value));
  d::set(r, f, value);
}
// The cast does not check the range, so callers have to keep values within -32768 to 32767. Date
// codes in the form MMYY fit, as the largest month gives 12YY.
void int16(Bytes& r, d::Int16Field f, int value) { d::set(r, f, static_cast<std::int16_t>(value)); }
void single(Bytes& r, d::SingleField f, float value) { d::set(r, f, value); }
void dbl(Bytes& r, d::DoubleField f, double value) { d::set(r, f, value); }

// The files have no separators or index: the nth record appended is record n. Every record, even
// one that is pure filler, must therefore be appended in its turn.
void append(Bytes& file, const Bytes& record) { file.insert(file.end(), record.begin(), record.end()); }

// ---- building table ---------------------------------------------------------------------
FileImage building_table(int building_count, std::string_view letter_date = demo::letter_date) {
  // The file name also seeds the filler, so a renamed table would get other bytes in all places
  // that no field covers.
  const std::string name = d::building_table_own_name();
  const std::size_t len = d::building_table::record_length;
  Bytes file;
  Bytes r1 = filled(len, name, 1);
  int16(r1, d::building_table::bldg_count, building_count);
  text(r1, d::building_table::letter_date, letter_date);
  text(r1, d::TextField{14, 18}, "OFFICE SUITE V4.2");  // TABLE-FIELD-5, not interpreted
  append(file, r1);
  append(file, filled(len, name, 2));  // record 2 is never read
  // Charge codes: entry L (A = 1) holds 2 characters then the 12-character description.
  std::array<std::string, 28> entries{};
  for (auto& e : entries) e = "";
  auto entry = [&](char letter, std::string_view description) {
    // The index is the letter's place in the alphabet, so index 0 stays unused. 'L' goes to entry
    // 12 as "L1LOCKER". Letters without a call below keep an empty text, which is still written
    // over the filler.
    entries[static_cast<std::size_t>(letter - 'A' + 1)] = std::string(1, letter) + "1" + std::string(description);
  };
  entry('A', "PARKING");
  entry('C', "AIR COND");
  entry('K', "KEY DEPOSIT");
  entry('L', "LOCKER");
  entry('P', "PET FEE");
  entry('S', "STORAGE");
  entry('T', "TV/CABLE");
  entry('W', "WASHER/DRYER");
  entries[27] = "ZZ END OF LIST";  // entry 27: not interpreted
  for (int r = d::charge_codes::first_record; r <= d::charge_codes::last_record; ++r) {
    Bytes rec = filled(len, name, r);  // bytes 126-127 stay filler
    for (int j = 1; j <= d::charge_codes::entries_per_record; ++j) {
      // Nine consecutive entries go into each record, starting with entry 1 in record 3. Record 4
      // with j = 3 takes entry 9 * 1 + 3 = 12, the letter L. The 28 elements of the array cover
      // three such records, up to entry 27.
      text(rec, d::charge_codes::entry(j), entries[static_cast<std::size_t>(9 * (r - 3) + j)]);
    }
    append(file, rec);
  }
  return {name, file};
}

// ---- tenants ----------------------------------------------------------------------------
struct Tenant {
  // The text members only point to their characters and own nothing. In the hand-written buildings
  // they point to string literals, which outlive every copy of a Tenant; in the full office apt
  // points into FullBuilding::texts.
  const char* apt = "";
  const char* name = "";
  const char* status = "A";
  const char* addr = "0";
  const char* action = " ";
  double rent = 0;
  // Dates are MMYY codes kept as plain numbers, so the leading zero of the month is lost: 226 is
  // February 2026 and 1225 is December 2025. 0 means no date. Codes do not sort by time;
  // month_index gives a value that does.
  int lease_start = 0;
  int lease_exp = 0;
  double sec = 0;
  float add_sec = 0;
  const char* name2 = nullptr;       // printed under the name unless the flag is "N"
  const char* name2_flag = nullptr;  // default: "Y" with a NAME2, "N" without
  // A recurring charge is a code letter with its amount. The letters used by the demo tenants, A,
  // S and W, all have an entry in building_table.
  const char* recur1 = " ";
  float amt1 = 0;
  const char* recur2 = " ";
  float amt2 = 0;
  float park_base = 0;
  int park_exp = 0;  // -1: two blank characters (no garage lease date)
  int spot = 0;
  float park1 = 0;
  float park2 = 0;
  const char* mail1 = "";
  const char* mail2 = "";
  const char* rent_note = "";
  int acct_no = -1;  // -1: the record number; else the ACCT-NO stored (end of the accounts)
};

// One building with the contents of its two files. The position of a tenant in the list decides
// its record number, the first one being stored at d::first_account, so inserting a tenant moves
// all later ones.
struct Building {
  // Selects the names of both files; the number stored inside is header_no, and the two may
  // differ.
  int number;
  int header_no;  // BLDG-NO stored in header record 1
  const char* addr1;
  const char* addr2;
  std::array<const char*, 4> landlord;
  const char* block_lot;  // HDR-FIELD-10, not interpreted
  std::array<const char*, 5> alt;
  const char* owner;
  std::vector<Tenant> tenants;
  std::size_t second_trailing = 0;  // bytes of a partial record at the end of the second file
};

const std::array<const char*, 4> riverside_landlord = {"RIVERSIDE MGMT. CORP.", "250 WEST 57TH STREET",
                                                       "NEW YORK, NY 10107", "212-555-0100 X 12"};

// clang-format off
std::vector<Building> buildings() {
  // Each call builds a new list. The designated initializers below must follow the order of the
  // members in Tenant, and members left out take the defaults given there. tenant_kinds copies
  // from the first three buildings, so their order and tenants also shape the full office.
  std::vector<Building> b;
  // Twelve tenants covering the combinations of the fields: a second name with the flag "N" (4A)
  // or blank (PH1), a blank garage date (4B), an apartment and a garage expiring in different
  // months (PH1, 2A), garage tenants without a rent (G-14, G-15), and a lease that ends in
  // December (3C).
  b.push_back(Building{
      1, 1, "100 RIVERSIDE DRIVE", "NEW YORK, NY 10024", riverside_landlord, "BLOCK 1187 LOT 0023",
      {"102 RIVERSIDE DRIVE", "104 RIVERSIDE DRIVE", "310 WEST 83RD STREET", "312 WEST 83RD STREET",
       "316 WEST 83RD STREET"},
      "RIVERSIDE OWNERS LLC",
      {
          Tenant{.apt = "4A", .name = "GARCIA, MARIA", .rent = 1250.75, .lease_start = 226, .lease_exp = 127,
                 .sec = 1200.00, .name2 = "FORMER ROOMMATE (NO)", .name2_flag = "N",
                 .mail1 = "OLD ADDRESS - NOT USED", .mail2 = "NOT USED", .rent_note = "RENT STABILIZED"},
          Tenant{.apt = "4B", .name = "CHEN, DAVID", .rent = 1875.00, .lease_start = 225, .lease_exp = 127,
                 .sec = 2000.00, .name2 = "CHEN, LI", .recur1 = "W", .amt1 = 35.00f, .park_exp = -1},
          Tenant{.apt = "5C", .name = "O'BRIEN, PATRICK", .status = "B", .addr = "9", .rent = 980.50,
                 .lease_start = 226, .lease_exp = 127, .sec = 900.00, .park_base = 40.00f, .park_exp = 127,
                 .spot = 12, .park1 = 150.00f, .mail1 = "PO BOX 4411", .mail2 = "HOBOKEN, NJ 07030",
                 .rent_note = "SM    12.50"},
          Tenant{.apt = "6D", .name = "WASHINGTON, GEORGE", .addr = "2", .rent = 1500.00, .lease_start = 226,
                 .lease_exp = 227, .sec = 1500.00},
          Tenant{.apt = "7E", .name = "KOWALSKI, ANNA", .status = " ", .action = "X", .rent = 1125.25,
                 .lease_start = 226, .lease_exp = 127, .sec = 1125.25},
          Tenant{.apt = "8F", .name = "NGUYEN, THANH", .action = "Y", .rent = 2250.00, .lease_start = 225,
                 .lease_exp = 127, .sec = 2500.00, .name2 = "NGUYEN, MAI", .recur1 = "A", .amt1 = 25.00f,
                 .recur2 = "S", .amt2 = 15.00f, .park_exp = 127, .spot = 31, .park1 = 125.00f, .park2 = 95.50f},
          Tenant{.apt = "PH1", .name = "STERN, ROBERT", .addr = "1", .rent = 3450.00, .lease_start = 125,
                 .lease_exp = 127, .sec = 3450.00, .name2 = "STERN, JUDITH", .name2_flag = " ", .park_exp = 227,
                 .spot = 2, .park1 = 200.00f},
          Tenant{.apt = "2A", .name = "LEE, SUNG", .status = "B", .rent = 1333.33, .lease_start = 226,
                 .lease_exp = 327, .sec = 1300.00, .park_exp = 127, .spot = 7, .park1 = 175.00f},
          Tenant{.apt = "G-14", .name = "MARTINEZ, LUIS", .status = "G", .addr = "9", .park_exp = 127, .spot = 14,
                 .park1 = 185.00f, .mail1 = "22 ELM STREET", .mail2 = "FORT LEE, NJ 07024"},
          Tenant{.apt = "G-15", .name = "O'NEILL, KATHLEEN", .status = "G", .park_exp = 127, .spot = 15},
          Tenant{.apt = "3C", .name = "ABRAMS, HELEN", .rent = 1010.00, .lease_start = 1225, .lease_exp = 1226,
                 .sec = 1000.00, .recur1 = "W", .amt1 = 30.00f},
          Tenant{.apt = "9A", .name = "SINGH, ARJUN", .addr = "4", .rent = 1399.99, .lease_start = 226,
                 .lease_exp = 127, .sec = 1300.00, .add_sec = 50.00f, .recur1 = "S", .amt1 = 20.00f,
                 .recur2 = "W", .amt2 = 35.00f, .rent_note = "SMOKE FREE UNIT"},
      }});
  // The sixth tenant stores account number 0 in place of its record number, which ends the
  // accounts, so the seventh is present in the file but lies behind that end. The last argument
  // adds 100 bytes of an incomplete record to the second file.
  b.push_back(Building{
      2, 2, "45 PARK PLACE", "BROOKLYN, NY 11217", riverside_landlord, "BLOCK 0931 LOT 0007",
      {"47 PARK PLACE", "49 PARK PLACE", "51 PARK PLACE", "120 FIFTH AVENUE", "122 FIFTH AVENUE"},
      "PARK PLACE ASSOCIATES",
      {
          Tenant{.apt = "1", .name = "JOHNSON, KEISHA", .addr = "3", .rent = 1450.00, .lease_start = 226,
                 .lease_exp = 127, .sec = 1400.00},
          Tenant{.apt = "2", .name = "SMITH, JOHN", .status = "B", .addr = "5", .rent = 2100.25, .lease_start = 226,
                 .lease_exp = 127, .sec = 2200.00, .recur1 = "S", .amt1 = 20.00f},
          Tenant{.apt = "3", .name = "ROSSI, MARCO", .rent = 1600.00, .lease_start = 226, .lease_exp = 227,
                 .sec = 1600.00},
          Tenant{.apt = "4", .name = "PATEL, PRIYA", .addr = "9", .action = "X", .rent = 1725.50, .lease_start = 226,
                 .lease_exp = 127, .sec = 1700.00, .name2 = "PATEL, RAJ", .mail1 = "1 LIBERTY PLAZA APT 5",
                 .mail2 = "JERSEY CITY, NJ 07302"},
          Tenant{.apt = "5", .name = "BROWN, EMILY", .status = "G", .lease_start = 226, .lease_exp = 127,
                 .park_exp = 0, .spot = 5, .park1 = 160.00f},
          Tenant{.apt = "6", .name = "DELETED ACCOUNT", .rent = 999.00, .lease_start = 226, .lease_exp = 127,
                 .sec = 999.00, .acct_no = 0},
          Tenant{.apt = "7", .name = "FOSTER, JAMES (UNUSED)", .rent = 1500.00, .lease_start = 226, .lease_exp = 127,
                 .sec = 1500.00},
      },
      100});
  // Mostly garage tenants, whose only lease date is park_exp. Tenant 12B has an apartment and a
  // garage together.
  b.push_back(Building{
      3, 3, "320 EAST 21ST STREET", "NEW YORK, NY 10010", riverside_landlord, "BLOCK 0902 LOT 0041",
      {"GARAGE ENTRANCE 2ND AV", "322 EAST 21ST STREET", "324 EAST 21ST STREET", "PO BOX 21", "OFFICE AT 326 E 21ST"},
      "GRAMERCY GARAGE CORP.",
      {
          Tenant{.apt = "G-01", .name = "FISCHER, KARL", .status = "G", .park_exp = 127, .spot = 1, .park1 = 225.00f},
          Tenant{.apt = "G-02", .name = "YAMAMOTO, KEN", .status = "G", .addr = "9", .park_exp = 127, .spot = 2,
                 .park1 = 225.00f, .park2 = 210.00f, .mail1 = "88 HUDSON STREET", .mail2 = "HOBOKEN, NJ 07030"},
          Tenant{.apt = "G-03", .name = "HANSEN, ERIK", .status = "G", .park_exp = 227, .spot = 3, .park1 = 240.00f},
          Tenant{.apt = "G-04", .name = "COHEN, SARAH", .status = "G", .action = "Y", .park_base = 40.00f,
                 .park_exp = 127, .spot = 4, .park1 = 195.00f, .rent_note = "SM    15.00"},
          Tenant{.apt = "12B", .name = "DUBOIS, CLAIRE", .rent = 1800.00, .lease_start = 226, .lease_exp = 127,
                 .sec = 1750.00, .park_exp = 127, .spot = 6, .park1 = 140.00f},
          Tenant{.apt = "G-06", .name = "RIVERA, ANA", .status = "G", .action = "X", .name2 = "RIVERA, JOSE",
                 .park_exp = 127, .spot = 16, .park1 = 230.00f},
      }});
  // The files are named for building 4 while the header stores 7, so name and content disagree.
  // tenant_kinds leaves this building out.
  b.push_back(Building{
      4, 7, "FOREIGN FILE COPY", "DO NOT PRINT", riverside_landlord, "BLOCK 9999 LOT 9999",
      {"FOREIGN ALT 1", "FOREIGN ALT 2", "FOREIGN ALT 3", "FOREIGN ALT 4", "FOREIGN ALT 5"},
      "FOREIGN OWNER",
      {
          Tenant{.apt = "1A", .name = "FOREIGN, TENANT ONE", .rent = 1000.00, .lease_start = 226, .lease_exp = 127,
                 .sec = 1000.00},
          Tenant{.apt = "G-1", .name = "FOREIGN, GARAGE", .status = "G", .park_exp = 127, .spot = 1, .park1 = 100.00f},
      }});
  return b;
}
// clang-format on

Bytes tenant_record(const Tenant& t, const std::string& file, int recno) {
  namespace tn = d::tenant;
  // The whole record is filler first and the fields are set afterwards; the other way round the
  // filler would wipe them out. A field that is not set below keeps arbitrary non-zero bytes, not
  // blanks or zeros.
  Bytes r = filled(d::tenant_record_length, file, recno);
  // A live account holds its own record number here. Only a tenant with acct_no of 0 or more
  // breaks that, as "DELETED ACCOUNT" does with 0.
  int16(r, tn::acct_no, t.acct_no < 0 ? recno : t.acct_no);
  text(r, tn::apt_no, t.apt);
  text(r, tn::tenant_name, t.name);
  text(r, tn::status_code, t.status);
  text(r, tn::addr_code, t.addr);
  text(r, tn::action_code, t.action);
  dbl(r, tn::apt_rent, t.rent);
  int16(r, tn::apt_lease_start, t.lease_start);
  int16(r, tn::apt_lease_exp, t.lease_exp);
  dbl(r, tn::cur_sec, t.sec);
  single(r, tn::add_sec, t.add_sec);
  // An explicit flag wins over the default. Tenant 4A has a second name but stores "N", PH1 stores
  // a blank, and 4B, with a name and no flag, gets "Y". The name itself goes into the second file.
  text(r, tn::name2_flag, t.name2_flag ? t.name2_flag : (t.name2 ? "Y" : "N"));
  text(r, tn::recur_code1, t.recur1);
  text(r, tn::recur_code2, t.recur2);
  single(r, tn::recur_amt1, t.amt1);
  single(r, tn::recur_amt2, t.amt2);
  single(r, tn::park_base_rent, t.park_base);
  // The amounts of the last renewal, as the tenant update left them.
  int16(r, tn::new_apt_rent_start, t.rent != 0 ? t.lease_start : 0);
  dbl(r, tn::new_apt_rent, t.rent);
  // A negative date writes two space characters over the two bytes of the integer field. Read back
  // as a number they are 0x2020, or 8224, which is neither a date code nor the 0 of a missing
  // date.
  if (t.park_exp < 0) {
    text(r, d::TextField{tn::park_lease_exp.offset, 2}, "  ");
  } else {
    int16(r, tn::park_lease_exp, t.park_exp);
  }
  int16(r, tn::park_spot, t.spot);
  single(r, tn::park_rent1, t.park1);
  // The start date goes with the amount: without a first garage rent it is 0. Tenant 8F stores 225
  // beside 125.00. The second rent below follows the same rule with its own amount.
  int16(r, tn::new_park_rent1_start, t.park1 != 0 ? t.lease_start : 0);
  single(r, tn::new_park_rent1, t.park1);
  single(r, tn::park_rent2, t.park2);
  int16(r, tn::new_park_rent2_start, t.park2 != 0 ? t.lease_start : 0);
  single(r, tn::new_park_rent2, t.park2);
  return r;
}

// The part of a tenant kept in the second file. It must be built with the same record number as
// tenant_record, because the position is what joins the two halves.
Bytes second_record(const Tenant& t, const std::string& file, int recno) {
  Bytes r = filled(d::tenant_record_length, file, recno);
  // name2 may be null, and a string_view must not be made from a null pointer, so the empty text
  // stands in for it.
  text(r, d::second::name2, t.name2 ? t.name2 : "");
  text(r, d::second::mail_addr1, t.mail1);
  text(r, d::second::mail_addr2, t.mail2);
  text(r, d::second::rent_note, t.rent_note);
  return r;
}

// Writes both files side by side, so that record n of one and record n of the other belong to the
// same tenant. It appends the tenant file first and the second file after it; full_office_file
// picks its result by that order.
void building_files(const Building& b, std::vector<FileImage>& out) {
  const std::string a_name = d::tenant_file_own_name(b.number);
  const std::string b_name = d::second_file_own_name(b.number);
  Bytes a, s;
  // The records before d::first_account count as well: two headers and filler in the tenant file,
  // filler alone in the second file.
  const std::size_t records = static_cast<std::size_t>(d::first_account - 1) + b.tenants.size();
  a.reserve(records * d::tenant_record_length);
  s.reserve(records * d::tenant_record_length + b.second_trailing);
  Bytes h1 = filled(d::tenant_record_length, a_name, 1);
  int16(h1, d::header::bldg_no, b.header_no);
  text(h1, d::header::bldg_addr1, b.addr1);
  text(h1, d::header::bldg_addr2, b.addr2);
  text(h1, d::header::landlord_line1, b.landlord[0]);
  text(h1, d::header::landlord_line2, b.landlord[1]);
  text(h1, d::header::landlord_line3, b.landlord[2]);
  text(h1, d::header::landlord_line4, b.landlord[3]);
  text(h1, d::TextField{146, 22}, b.block_lot);          // HDR-FIELD-10, not interpreted
  text(h1, d::header::owner_name, "SEE SECOND HEADER");  // not interpreted in record 1
  append(a, h1);
  Bytes h2 = filled(d::tenant_record_length, a_name, 2);  // BLDG-NO not interpreted here
  for (int n = 1; n <= 5; ++n) text(h2, d::header::alt_addr(n), b.alt[static_cast<std::size_t>(n - 1)]);
  text(h2, d::header::owner_name, b.owner);
  append(a, h2);
  // Records 1 and 2 are already in place, so the tenant file is filled up from record 3, while the
  // second file has no headers and starts at record 1. Both then continue at d::first_account,
  // which keeps the tenants aligned.
  for (int r = 3; r < d::first_account; ++r) append(a, filled(d::tenant_record_length, a_name, r));
  for (int r = 1; r < d::first_account; ++r) append(s, filled(d::tenant_record_length, b_name, r));
  int recno = d::first_account;
  for (const auto& t : b.tenants) {
    append(a, tenant_record(t, a_name, recno));
    append(s, second_record(t, b_name, recno));
    ++recno;
  }
  // recno is now one past the last tenant, so the partial record gets the filler of the record
  // that would come next. It is shorter than a full record, and the file length is then no
  // multiple of the record length.
  if (b.second_trailing != 0) {
    Bytes part = filled(b.second_trailing, b_name, recno);
    append(s, part);
  }
  out.push_back({a_name, a});
  out.push_back({b_name, s});
}

// ---- letter texts -----------------------------------------------------------------------
std::string columns(std::initializer_list<std::pair<std::size_t, const char*>> items) {
  // Puts each text at its column, counted from 0. resize pads the line with blanks up to the
  // column, but it would also cut a line that is already longer, so the items must be in ascending
  // order and must not overlap. "NEW RENT" at 27 ends before column 35, which leaves room for
  // "GARAGE" at 38.
  std::string line;
  for (const auto& [at, s] : items) {
    line.resize(at, ' ');
    line += s;
  }
  return line;
}

FileImage letter_text(const std::string& name, const std::vector<std::string>& lines) {
  // Without this check, surplus lines would be dropped silently, since the loops below visit a
  // fixed number of positions.
  if (lines.size() > static_cast<std::size_t>(d::letter_text::line_count)) throw std::logic_error("too many lines");
  Bytes file;
  for (int r = 1; r <= d::letter_text::record_count; ++r) {
    // Letter records start as blanks, unlike the filler used in the other files.
    Bytes rec(d::letter_text::record_length, ' ');
    for (int k = 1; k <= d::letter_text::lines_per_record; ++k) {
      // Lines run on from record to record, seven in each: record 2 with k = 1 takes index 7, the
      // eighth line. Positions past the end of the list are written as empty lines, so a short
      // letter still fills all its records.
      const std::size_t index = static_cast<std::size_t>(7 * (r - 1) + k - 1);
      text(rec, d::letter_text::line(k), index < lines.size() ? lines[index] : "");
    }
    // Set in every record, not just in the last one, and after the text lines so that none of them
    // can overwrite it. The index needs a record of at least 512 bytes.
    rec[511] = 0x1A;
    append(file, rec);
  }
  return {name, file};
}

// Mode 2: printed from column 3; lines 1-9 precede the option lines, 10-46 follow them.
std::vector<std::string> automatic_letter() {
  return {
      "",                                                                           // 1
      "Dear Tenant:",                                                               // 2
      "",                                                                           // 3
      "Your present lease expires on the date shown above. We are pleased to",      // 4
      "offer you a renewal of your lease at the monthly rent shown below for the",  // 5
      "term of your choice. Where a garage space is rented with the apartment,",    // 6
      "its new rent and any additional security deposit required are shown too.",   // 7
      "",                                                                           // 8
      // Column heading above the option lines (text column 1 is printer column 3).
      columns({{0, "TERM"}, {20, "%"}, {27, "NEW RENT"}, {38, "GARAGE"}, {50, "ADD'L SEC."}, {63, "INITIALS"}}),  // 9
      "",                                                                                                         // 10
      "To accept, initial the term of your choice, sign both copies of the",                                      // 11
      "enclosed renewal lease and return them to this office, together with any",                                 // 12
      "additional security deposit, no later than 30 days before your present",                                   // 13
      "lease expires. A fully executed copy will be returned to you.",                                            // 14
      "",                                                                                                         // 15
      "If you do not intend to renew, please notify us in writing at least 30",                                   // 16
      "days before your lease expires so that we may arrange an inspection of",                                   // 17
      "the apartment and the return of your security deposit.",                                                   // 18
      "",                                                                                                         // 19
      "All other terms and conditions of your present lease remain unchanged.",                                   // 20
      "",                                                                                                         // 21
      "Should you have any questions, please call the management office between",                                 // 22
      "9 A.M. and 5 P.M., Monday through Friday.",                                                                // 23
      "",                                                                                                         // 24
      "Very truly yours,",                                                                                        // 25
      "",                                                                                                         // 26
      "",                                                                                                         // 27
      "MANAGING AGENT",                                                                                           // 28
      "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",               // 29-43
      "",                                                                       // 44
      "I/WE ACCEPT THE RENEWAL TERM INITIALLED ABOVE.",                         // 45
      "TENANT SIGNATURE: ______________________________   DATE: ____________",  // 46
  };
}

// Mode 3: printed from column 1; lines 1-12 precede the new-amounts line, 13-46 follow it.
std::vector<std::string> non_automatic_letter() {
  // The two leading blanks are part of the text: printing starts at column 1 here, so they bring
  // the words to column 3, where the other letter begins. Only 29 lines are listed; letter_text
  // supplies the rest as empty lines.
  return {
      "",                                                                          // 1
      "  Dear Tenant:",                                                            // 2
      "",                                                                          // 3
      "  Your present lease expires on the date shown above. We are pleased to",   // 4
      "  offer you a renewal of your lease for one year. The renewal lease is",    // 5
      "  enclosed in duplicate.",                                                  // 6
      "",                                                                          // 7
      "  Beginning with the first month of the renewal term, your new monthly",    // 8
      "  charges and any additional security deposit due will be as follows",      // 9
      "  (charges not shown remain unchanged):",                                   // 10
      "",                                                                          // 11
      "",                                                                          // 12
      "",                                                                          // 13
      "  Please sign both copies of the renewal lease and return them to this",    // 14
      "  office with your check for any additional security deposit within 30",    // 15
      "  days of the date of this letter. A fully executed copy will be",          // 16
      "  returned to you for your records.",                                       // 17
      "",                                                                          // 18
      "  If you do not wish to renew, please let us know in writing at least 30",  // 19
      "  days before your present lease expires.",                                 // 20
      "",                                                                          // 21
      "  All other terms and conditions of your present lease remain unchanged.",  // 22
      "",                                                                          // 23
      "  Thank you for your cooperation.",                                         // 24
      "",                                                                          // 25
      "  Very truly yours,",                                                       // 26
      "",                                                                          // 27
      "",                                                                          // 28
      "  MANAGING AGENT",                                                          // 29
  };
}

// ---- the full office --------------------------------------------------------------------
// The tenant kinds of the full office: every tenant of demo buildings 1 to 3 that the scan
// reaches (up to the first record holding another ACCT-NO).
std::vector<Tenant> tenant_kinds() {
  std::vector<Tenant> kinds;
  const auto all = buildings();
  for (std::size_t i = 0; i < 3; ++i) {
    for (const auto& t : all[i].tenants) {
      // Leaves only the inner loop, so the next building is still read. Building 2 gives five
      // tenants this way, and the total is 12 + 5 + 6 = 23 kinds.
      if (t.acct_no >= 0) break;
      kinds.push_back(t);
    }
  }
  return kinds;
}

// Months counted from January of year 00 for a date code MMYY.
int month_index(int code) { return code % 100 * 12 + code / 100 - 1; }

// A date code MMYY moved by `months` months; 0 (no date) and the blank marker stay.
int shifted(int code, int months) {
  // Testing for 0 and -1 first keeps both markers out of the month arithmetic, which would turn
  // them into dates.
  if (code <= 0) return code;
  const int index = month_index(code) + months;
  // The inverse of month_index. For 1226 moved by one month, the index is 26 * 12 + 11 = 323, then
  // 324; 324 % 12 is 0, so the month is 1, and 324 / 12 is 27, which gives 127.
  return (index % 12 + 1) * 100 + index / 12;
}

// The lease that makes a tenant of this kind due for renewal: the apartment lease, or for a
// tenant without one the garage lease.
int primary_expiry(const Tenant& t) { return t.lease_exp > 0 ? t.lease_exp : t.park_exp; }

// The text storage of one generated building: Building and Tenant point into it.
struct FullBuilding {
  // Copying a FullBuilding would leave the copy's building pointing at the strings of the
  // original, so it is filled in place through a reference.
  std::vector<std::string> texts;  // reserved up front: pointers into it stay valid
  Building building;
};

// Building n of the full office. Tenant k of the office (counting from 0 over every building
// in turn) is of kind k mod 23 and its primary lease expires in month k mod 12 + 1 of 2027;
// its other dates keep their distance to that one. So every month holds every kind and a
// twelfth of the office.
void full_building(int n, const std::vector<Tenant>& kinds, FullBuilding& out) {
  const auto demo_buildings = buildings();
  // The three models take turns: buildings 1, 4 and 7 follow demo building 1. The model supplies
  // the landlord, lot, alternate addresses and owner, while the tenants come from kinds.
  const Building& model = demo_buildings[static_cast<std::size_t>((n - 1) % 3)];
  auto& texts = out.texts;
  texts.clear();
  // Exactly two address lines and one apartment number per tenant. Any further text needs a larger
  // reserve: a reallocation moves the strings, and short ones hold their characters inside the
  // string object, so pointers taken earlier would dangle.
  texts.reserve(2 + full::tenants_per_building);
  // Replaces the house number by n and keeps what follows the first blank: building 4 becomes "4
  // RIVERSIDE DRIVE".
  texts.push_back(std::to_string(n) + " " + std::string(model.addr1).substr(std::string(model.addr1).find(' ') + 1));
  texts.push_back(model.addr2);
  Building& b = out.building;
  b = model;
  b.number = n;
  b.header_no = n;
  b.addr1 = texts[0].c_str();
  b.addr2 = texts[1].c_str();
  b.second_trailing = 0;
  b.tenants.clear();
  b.tenants.reserve(full::tenants_per_building);
  for (int i = 0; i < full::tenants_per_building; ++i) {
    const int acct = d::first_account + i;
    // Numbering runs on across buildings, so one building can be generated alone and still get the
    // tenants it has in the whole office. As 23 and 12 have no common factor, any 276 tenants in a
    // row pair each kind with each month once.
    const long k = static_cast<long>(n - 1) * full::tenants_per_building + i;
    Tenant t = kinds[static_cast<std::size_t>(k % static_cast<long>(kinds.size()))];
    const int target = full::expiry_year * 12 + static_cast<int>(k % 12);
    // The distance may be negative. Tenant k = 5 is of kind 5, apartment 8F, due in June: 127
    // moves by 5 months to 627, and its start moves from 225 to 725. Every kind needs an apartment
    // or garage expiry above 0, or there is no date to measure from.
    const int months = target - month_index(primary_expiry(t));
    t.lease_start = shifted(t.lease_start, months);
    t.lease_exp = shifted(t.lease_exp, months);
    t.park_exp = shifted(t.park_exp, months);
    // Adds 0 to 112.50 by the last digit of the record number, so that tenants of one kind differ
    // in rent. A rent of 0 stays 0, which keeps garage tenants without an apartment rent.
    if (t.rent != 0) t.rent += (acct % 10) * 12.5;
    // Must be read before t.apt is replaced below, as the prefix of the model's number decides the
    // form of the new one. Others get eight letters to a floor from floor 2 up: i = 10 gives "3C".
    const bool garage = std::string_view(t.apt).starts_with("G-");
    texts.push_back(garage ? "G-" + std::to_string(acct) : std::to_string(2 + i / 8) + static_cast<char>('A' + i % 8));
    t.apt = texts.back().c_str();
    // The record number serves as the garage space, which makes it unique within the building; 0
    // still means no space.
    if (t.spot != 0) t.spot = acct;
    b.tenants.push_back(t);
  }
}
}  // namespace

// The building table alone, with a letter date of the caller's choice. A date wider than its field
// throws std::logic_error.
FileImage demo_building_table(std::string_view letter_date) {
  return building_table(demo::building_count, letter_date);
}

std::vector<FileImage> demo_office() {
  std::vector<FileImage> out;
  out.push_back(building_table(demo::building_count));
  for (const auto& b : buildings()) building_files(b, out);
  // Building 5 has both files, but they are empty, without even the header records.
  out.push_back({d::tenant_file_own_name(5), {}});
  out.push_back({d::second_file_own_name(5), {}});
  out.push_back(letter_text(d::letter_text_own_name(2), automatic_letter()));
  out.push_back(letter_text(d::letter_text_own_name(3), non_automatic_letter()));
  return out;
}

}  // namespace renewals::datatool

namespace renewals::datatool {

// The order is a contract with full_office_file, which takes an index into this list. For two
// buildings there are seven names: the table at 0, the pairs at 1-2 and 3-4, and the letters at 5
// and 6.
std::vector<std::string> full_office_names(int buildings) {
  if (buildings < 1 || buildings > full::max_buildings) throw std::invalid_argument("buildings out of range");
  std::vector<std::string> names{d::building_table_own_name()};
  for (int n = 1; n <= buildings; ++n) {
    names.push_back(d::tenant_file_own_name(n));
    names.push_back(d::second_file_own_name(n));
  }
  names.push_back(d::letter_text_own_name(2));
  names.push_back(d::letter_text_own_name(3));
  return names;
}

std::vector<std::uint8_t> full_office_file(int buildings, std::size_t index) {
  // This call also checks the range of buildings, so a bad number throws before any file is built.
  const std::size_t count = full_office_names(buildings).size();
  if (index >= count) throw std::invalid_argument("no such file of the full office");
  if (index == 0) return building_table(buildings).bytes;
  if (index == count - 2) return letter_text(d::letter_text_own_name(2), automatic_letter()).bytes;
  if (index == count - 1) return letter_text(d::letter_text_own_name(3), non_automatic_letter()).bytes;
  // The table and the letters are dealt with above, so the index now falls within the pairs. Index
  // 3 gives n = 2 and position 0, the tenant file of building 2; index 4 gives n = 2 and position
  // 1, its second file.
  const int n = static_cast<int>((index - 1) / 2) + 1;
  FullBuilding generated;
  full_building(n, tenant_kinds(), generated);
  std::vector<FileImage> pair;
  building_files(generated.building, pair);
  // Both files were built and the other one is discarded. The explicit move avoids a copy, since
  // an element of a vector is not moved by a plain return.
  return std::move(pair[(index - 1) % 2].bytes);
}

}  // namespace renewals::datatool
