#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/program_modes.h"
#include "cp437_bijective.h"
#include "data/codec.h"
#include "data/field.h"
#include "data/layouts.h"
#include "demo_office.h"
#include "office_files.h"
#include "platform/record_file.h"
#include "run/scan.h"
#include "support/shared_folder.h"

namespace renewals::datatool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string tool = RENEWALS_DATA_TOOL;

std::string quote(const std::string& s) { return "'" + s + "'"; }

// Runs the tool with the arguments; returns its exit status.
int run(const std::string& args, const std::string& redirect = "") {
  const std::string cmd = quote(tool) + " " + args + " " + redirect;
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::map<std::string, Bytes> files_in(const fs::path& dir) {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = slurp(e.path());
  return out;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "renewals-tool-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
    fs::create_directory(root_ / "a");
    fs::create_directory(root_ / "b");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string a() const { return (root_ / "a").string() + "/"; }
  std::string b() const { return (root_ / "b").string() + "/"; }
  std::string json() const { return (root_ / "dump.json").string(); }
  fs::path root_;
};

// ---- code page 437 ----------------------------------------------------------------------
TEST(Cp437Exact, IsABijectionOfAll256Bytes) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) seen.insert(cp437_char(static_cast<unsigned char>(b)));
  EXPECT_EQ(seen.size(), 256u);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp437_exact(cp437_to_utf8_exact(all)), all);
}

struct GlyphCase {
  unsigned char byte;
  const char* utf8;
};
class Cp437GlyphTest : public ::testing::TestWithParam<GlyphCase> {};
TEST_P(Cp437GlyphTest, Glyph) {
  const std::string one(1, static_cast<char>(GetParam().byte));
  EXPECT_EQ(cp437_to_utf8_exact(one), GetParam().utf8);
  EXPECT_EQ(utf8_to_cp437_exact(GetParam().utf8), one);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(DataTool, Cp437GlyphTest,
                         ::testing::Values(GlyphCase{0x00, "\u2400"}, GlyphCase{0x01, "\u263A"},
                                           GlyphCase{0x0A, "\u25D9"}, GlyphCase{0x1A, "\u2192"}, GlyphCase{0x20, " "},
                                           GlyphCase{0x41, "A"}, GlyphCase{0x7F, "\u2302"}, GlyphCase{0x80, "\u00C7"},
                                           GlyphCase{0xB3, "\u2502"}, GlyphCase{0xE1, "\u00DF"},
                                           GlyphCase{0xFE, "\u25A0"}, GlyphCase{0xFF, "\u00A0"}));
// clang-format on

TEST(Cp437Exact, ControlCharactersAreAcceptedForTheirBytes) {
  EXPECT_EQ(utf8_to_cp437_exact(std::string("A\nB\x1A", 4)), std::string("A\nB\x1A", 4));
  EXPECT_EQ(utf8_to_cp437_exact(std::string("\0\x7F", 2)), std::string("\0\x7F", 2));
}

TEST(Cp437Exact, RefusesWhatTheCodePageLacks) {
  EXPECT_THROW(utf8_to_cp437_exact("\u20AC"), InvalidInput);  // euro sign
  EXPECT_THROW(utf8_to_cp437_exact("\xC3"), InvalidInput);    // cut UTF-8
  EXPECT_THROW(utf8_to_cp437_exact("\xFF"), InvalidInput);
}

// ---- JSON form ----------------------------------------------------------------------------
TEST(JsonForm, RandomRecordsOfEveryKindRoundTrip) {
  std::mt19937 rng(12345);
  const char* names[] = {"A-APT.TAB", "A-APT.7", "B-APT.198", "B-APT.LS2", "B-APT.LSE"};
  for (const char* name : names) {
    const std::size_t len = record_length_of(*kind_of(name));
    for (std::size_t size : {std::size_t{0}, len - 1, len, 12 * len, 12 * len + 3}) {
      FileImage f{name, Bytes(size)};
      for (auto& byte : f.bytes) byte = static_cast<std::uint8_t>(rng());
      const auto back = file_from_json(Json::parse(file_to_json(f).dump()));
      ASSERT_EQ(back, f) << name << " size " << size;
    }
  }
}

TEST(JsonForm, OddNumberPatternsKeepTheirBytes) {
  Bytes rec(256, 0x20);
  auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
    std::copy(b.begin(), b.end(), rec.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(119, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x00});  // APT-RENT: E = 0 with bytes
  put(149, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81});  // CUR-SEC: dropped bits 001
  put(199, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF});  // NEW-APT-RENT: rounds past E 255
  put(157, {0x11, 0x22, 0x33, 0x01});                          // ADD-SEC: E = 1
  put(175, {0x11, 0x22, 0xB3, 0x02});                          // RECUR-AMT1: E = 2
  put(179, {0x00, 0x00, 0x80, 0x00});                          // RECUR-AMT2: sign only
  put(187, {0x00, 0x00, 0x48, 0x87});                          // PARK-BASE-RENT: 100
  put(0, {10, 0});
  put(8, {0x00, 0x0A, 0x0D, 0x1A, 0xFF, 0x7F, 0xE1, 0x22, 0x5C});  // TENANT-NAME: control bytes, quote, backslash
  Bytes file(256 * 10, 0);
  std::copy(rec.begin(), rec.end(), file.begin() + 256 * 9);
  const FileImage f{"A-APT.3", file};
  const Json j = file_to_json(f);
  const Json& r10 = j["records"][9];
  EXPECT_TRUE(r10["APT-RENT"].is_object());
  EXPECT_EQ(r10["APT-RENT"]["value"], 0.0);
  EXPECT_EQ(r10["APT-RENT"]["hex"], "123456789abcde00");
  EXPECT_TRUE(r10["CUR-SEC"].is_object());
  EXPECT_TRUE(r10["NEW-APT-RENT"].is_object());
  EXPECT_TRUE(r10["ADD-SEC"].is_object());
  EXPECT_TRUE(r10["RECUR-AMT1"].is_object());
  EXPECT_TRUE(r10["RECUR-AMT2"].is_object());
  EXPECT_EQ(r10["PARK-BASE-RENT"], 100.0);
  EXPECT_EQ(j["records"][2]["zero"], true);
  EXPECT_EQ(file_from_json(Json::parse(j.dump())), f);
}

TEST(JsonForm, HandWrittenRecordsAreFilledAndChecked) {
  const Json ok = Json::parse(R"({"name": "A-APT.2", "record_count": 10, "records": [
      {"record": 10, "ACCT-NO": 10, "APT-NO": "4B", "APT-RENT": 1250.75, "PARK-RENT1": 100}]})");
  const FileImage f = file_from_json(ok);
  ASSERT_EQ(f.bytes.size(), 2560u);
  const std::span<const std::uint8_t> rec(f.bytes.data() + 9 * 256, 256);
  EXPECT_EQ(data::get(rec, data::tenant::acct_no), 10);
  EXPECT_EQ(data::get(rec, data::tenant::apt_no), "4B    ");
  EXPECT_EQ(data::get(rec, data::tenant::apt_rent), 1250.75);
  EXPECT_EQ(data::get(rec, data::tenant::park_rent1), 100.0f);
  EXPECT_EQ(rec[2 + 6], 0);  // a field not given is zero bytes
  const char* bad[] = {
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "NO-SUCH-FIELD": 1}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "APT-NO": "1234567"}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "ACCT-NO": 40000}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "ACCT-NO": 1.5}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "PARK-RENT1": 1e39}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "APT-RENT": 1e300}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "TENANT-FIELD-5": "0102"}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "TENANT-FIELD-5": "0102030g"}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 11}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 3, "hex": "00"}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 1}, {"record": 1}]})",
      R"({"name": "A-APT.2", "record_count": 1, "trailing": "0"})",
      R"({"name": "A-APT.2", "record_count": 1, "record_length": 128})",
      R"({"name": "../A-APT.2", "record_count": 1})",
      R"({"name": "A-APT.02", "record_count": 1})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "APT-RENT": {"value": 1}}]})",
      R"({"name": "A-APT.2", "record_count": 10, "records": [{"record": 10, "APT-NO": "\u20ac"}]})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(file_from_json(Json::parse(text)), InvalidInput) << text;
  }
  // Trailing bytes are fewer than a record.
  const std::string whole = R"({"name": "A-APT.2", "record_count": 1, "trailing": ")" + std::string(512, '0') + "\"}";
  EXPECT_THROW(file_from_json(Json::parse(whole)), InvalidInput);
  const std::string part = R"({"name": "A-APT.2", "record_count": 1, "trailing": ")" + std::string(510, '0') + "\"}";
  EXPECT_EQ(file_from_json(Json::parse(part)).bytes.size(), 256u + 255u);
}

TEST(JsonForm, FileKinds) {
  EXPECT_EQ(kind_of("A-APT.TAB"), FileKind::building_table);
  EXPECT_EQ(kind_of("A-APT.198"), FileKind::tenant_file);
  EXPECT_EQ(kind_of("B-APT.7"), FileKind::second_file);
  EXPECT_EQ(kind_of("B-APT.LSE"), FileKind::letter_text);
  EXPECT_EQ(kind_of("B-APT.LS2"), FileKind::letter_text);
  EXPECT_FALSE(kind_of("C-APT.1"));
  EXPECT_FALSE(kind_of("A-APT.0"));
  EXPECT_FALSE(kind_of("A-APT."));
  EXPECT_FALSE(kind_of("A-APT.1/x"));
}

// ---- the demo office ----------------------------------------------------------------------
std::map<std::string, Bytes> demo_files() {
  std::map<std::string, Bytes> m;
  for (auto& f : demo_office()) m[f.name] = f.bytes;
  return m;
}

TEST(DemoOffice, IsDeterministic) { EXPECT_EQ(demo_office(), demo_office()); }

TEST(DemoOffice, HoldsTheBuildingsAsDescribed) {
  const auto files = demo_files();
  ASSERT_TRUE(files.count("A-APT.TAB"));
  const auto& table = files.at("A-APT.TAB");
  ASSERT_EQ(table.size(), 5u * 128);
  EXPECT_EQ(data::get(table, data::building_table::bldg_count), demo::building_count);
  EXPECT_EQ(data::get(table, data::building_table::letter_date), demo::letter_date);
  auto entry = [&](char letter) {
    const int j = letter - 'A' + 1;
    const int r = 3 + (j - 1) / 9;
    const std::span<const std::uint8_t> rec(table.data() + (r - 1) * 128, 128);
    return data::get(rec, data::charge_codes::entry((j - 1) % 9 + 1)).substr(2);
  };
  EXPECT_EQ(entry('A'), "PARKING     ");
  EXPECT_EQ(entry('S'), "STORAGE     ");
  EXPECT_EQ(entry('W'), "WASHER/DRYER");
  for (int bldg = 1; bldg <= 3; ++bldg) {
    const auto& a = files.at("A-APT." + std::to_string(bldg));
    EXPECT_EQ(data::get(a, data::header::bldg_no), bldg);
    EXPECT_EQ(files.at("B-APT." + std::to_string(bldg)).size() / 256, a.size() / 256);
  }
  EXPECT_EQ(data::get(files.at("A-APT.4"), data::header::bldg_no), 7);
  EXPECT_TRUE(files.at("A-APT.5").empty());
  EXPECT_TRUE(files.at("B-APT.5").empty());
  EXPECT_FALSE(files.count("A-APT.6"));
  EXPECT_FALSE(files.count("B-APT.6"));
  EXPECT_EQ(files.at("B-APT.2").size() % 256, 100u);
  for (const char* name : {"B-APT.LS2", "B-APT.LSE"}) {
    const auto& text = files.at(name);
    ASSERT_EQ(text.size(), 7u * 512) << name;
    for (int r = 0; r < 7; ++r) EXPECT_EQ(text[static_cast<std::size_t>(r) * 512 + 511], 0x1A);
  }
}

// Counts, over the demo's buildings 1 to 3, the tenants reached by the scan that match.
TEST(DemoOffice, EveryModeHasTenantsInTheDemoMonth) {
  const auto files = demo_files();
  int apt = 0, garage_only = 0, garage_lease = 0, no_park_rent_garage = 0;
  std::set<std::string> statuses, actions;
  for (int bldg = 1; bldg <= 3; ++bldg) {
    const auto& a = files.at("A-APT." + std::to_string(bldg));
    for (int acct = data::first_account; static_cast<std::size_t>(acct) * 256 <= a.size(); ++acct) {
      const std::span<const std::uint8_t> r(a.data() + (acct - 1) * 256, 256);
      if (data::get(r, data::tenant::acct_no) != acct) break;
      const std::string status = data::get(r, data::tenant::status_code);
      const bool apt_expires = data::get(r, data::tenant::apt_lease_exp) == demo::expiry_code;
      const bool park_expires = data::get(r, data::tenant::park_lease_exp) == demo::expiry_code;
      const float park = data::get(r, data::tenant::park_rent1) + data::get(r, data::tenant::park_rent2);
      if (apt_expires || park_expires) {
        statuses.insert(status);
        actions.insert(data::get(r, data::tenant::action_code));
      }
      if (apt_expires && status != "G") ++apt;
      if (status == "G" && park_expires && park != 0) ++garage_only;
      if (status == "G" && park_expires && park == 0) ++no_park_rent_garage;
      if (status != "G" && park_expires && !apt_expires) ++garage_lease;
    }
  }
  EXPECT_GE(apt, 8);
  EXPECT_GE(garage_only, 4);
  EXPECT_GE(garage_lease, 1);
  EXPECT_GE(no_park_rent_garage, 1);
  EXPECT_EQ(statuses, (std::set<std::string>{"A", "B", "G", " "}));
  EXPECT_EQ(actions, (std::set<std::string>{" ", "X", "Y"}));
}

TEST(DemoOffice, LetterTextLinesAreBlankPadded) {
  const auto files = demo_files();
  const auto& text = files.at("B-APT.LS2");
  const std::span<const std::uint8_t> rec(text.data(), 512);
  EXPECT_EQ(data::get(rec, data::letter_text::line(2)).substr(0, 13), "Dear Tenant: ");
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= 0x20 || c == 0x1A; }));
}

// ---- the tool ------------------------------------------------------------------------------
TEST_F(ToolTest, DemoThenDumpThenLoadGivesEveryByteBack) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  ASSERT_EQ(run("load " + quote(json()) + " " + quote(b())), 0);
  const auto original = files_in(root_ / "a");
  EXPECT_EQ(original.size(), 13u);
  EXPECT_EQ(files_in(root_ / "b"), original);
  // The tool writes exactly the demo office.
  EXPECT_EQ(original, demo_files());
  // A second dump of the copy is the same text.
  ASSERT_EQ(run("dump " + quote(b()) + " -o " + quote((root_ / "again.json").string())), 0);
  EXPECT_EQ(slurp(json()), slurp(root_ / "again.json"));
}

TEST_F(ToolTest, DemoIsTheSameEveryRunAndRefusesAnExistingOffice) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  const auto first = files_in(root_ / "a");
  EXPECT_NE(run("demo " + quote(a()), "2>/dev/null"), 0);
  ASSERT_EQ(run("demo --force " + quote(a())), 0);
  EXPECT_EQ(files_in(root_ / "a"), first);
}

TEST_F(ToolTest, OddBytesRoundTripThroughTheTool) {
  std::mt19937 rng(777);
  auto random_bytes = [&](std::size_t n) {
    Bytes out(n);
    for (auto& x : out) x = static_cast<std::uint8_t>(rng());
    return out;
  };
  Bytes table = random_bytes(5 * 128 + 77);
  table[0] = 3;  // BLDG-COUNT 3
  table[1] = 0;
  spill(root_ / "a" / "A-APT.TAB", table);
  Bytes tenant = random_bytes(256 * 30 + 255);
  std::fill(tenant.begin() + 256 * 4, tenant.begin() + 256 * 5, 0);  // a zero record
  tenant[256 * 12 + 119 + 7] = 0;                                    // E = 0 with other bytes
  tenant[256 * 13 + 157 + 3] = 1;                                    // single E = 1
  spill(root_ / "a" / "A-APT.1", tenant);
  spill(root_ / "a" / "B-APT.1", random_bytes(256 * 3));
  spill(root_ / "a" / "A-APT.3", {});
  spill(root_ / "a" / "B-APT.3", random_bytes(17));
  spill(root_ / "a" / "B-APT.LS2", random_bytes(7 * 512));
  spill(root_ / "a" / "B-APT.LSE", random_bytes(3 * 512 + 5));
  spill(root_ / "a" / "A-APT.4", random_bytes(256));  // beyond BLDG-COUNT: not dumped
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  ASSERT_EQ(run("load " + quote(json()) + " " + quote(b())), 0);
  auto original = files_in(root_ / "a");
  original.erase("A-APT.4");
  EXPECT_EQ(files_in(root_ / "b"), original);
}

TEST_F(ToolTest, DumpOfOneBuilding) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump --building 2 " + quote(a()), "> " + quote(json())), 0);
  std::ifstream in(json());
  const Json j = Json::parse(in);
  std::vector<std::string> names;
  for (const auto& f : j["files"]) names.push_back(f["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"A-APT.TAB", "A-APT.2", "B-APT.2", "B-APT.LS2", "B-APT.LSE"}));
}

TEST_F(ToolTest, DumpWithoutABuildingTableFails) {
  EXPECT_NE(run("dump " + quote(a()), ">/dev/null 2>&1"), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "a"));
}

TEST_F(ToolTest, LockedFilesAreRefused) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  const auto before = files_in(root_ / "a");
  auto files = platform::posix_file_system();
  {
    // The program updating building 3: dump and load are both refused.
    auto held = files->open(a() + "A-APT.3", 256, platform::OpenMode::read_write);
    EXPECT_NE(run("dump " + quote(a()), ">/dev/null 2>&1"), 0);
    EXPECT_NE(run("load " + quote(json()) + " " + quote(a()), "2>/dev/null"), 0);
  }
  {
    // A program reading a letter text: dump is allowed, load refused, and nothing written.
    auto held = files->open(a() + "B-APT.LSE", 512, platform::OpenMode::shared_read);
    EXPECT_EQ(run("dump " + quote(a()), ">/dev/null"), 0);
    spill(root_ / "a" / "A-APT.1", Bytes(10, 1));
    EXPECT_NE(run("load " + quote(json()) + " " + quote(a()), "2>/dev/null"), 0);
    EXPECT_EQ(slurp(root_ / "a" / "A-APT.1"), Bytes(10, 1));
  }
  ASSERT_EQ(run("load " + quote(json()) + " " + quote(a())), 0);
  EXPECT_EQ(files_in(root_ / "a"), before);
}

TEST_F(ToolTest, InvalidInputWritesNothing) {
  std::ofstream(json()) << R"({"format": "renewals-data", "version": 1, "files": [
      {"name": "A-APT.TAB", "record_count": 1, "records": []},
      {"name": "A-APT.1", "record_count": 10, "records": [{"record": 10, "APT-NO": "TOO LONG"}]}]})";
  EXPECT_NE(run("load " + quote(json()) + " " + quote(b()), "2>/dev/null"), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "b"));
  std::ofstream(json()) << "not json";
  EXPECT_NE(run("load " + quote(json()) + " " + quote(b()), "2>/dev/null"), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "b"));
}

// ---- the full office -------------------------------------------------------------------------
std::string code_name(int code) { return std::to_string(code); }

// Checks one building's files of the full office record by record and adds its tenants to
// the tally of each expiry code.
struct MonthTally {
  std::map<int, int> primary;  // expiry code of the lease due -> tenants
  std::map<int, int> mode1;    // EXP-CODE -> tenants a mode-1 run (status ABG) selects
  std::map<int, int> mode5;    // EXP-CODE -> tenants a mode-5 run selects
  std::map<int, std::set<std::string>> statuses, actions;
};

void check_full_building(int n, const Bytes& a, const Bytes& b, MonthTally& tally) {
  app::Modes program_modes(app::Settings{});
  const run::ModeTable& modes = program_modes.table();
  SCOPED_TRACE("building " + std::to_string(n));
  ASSERT_EQ(a.size(), 998u * 256);
  ASSERT_EQ(b.size(), 998u * 256);
  EXPECT_EQ(data::get(a, data::header::bldg_no), n);
  EXPECT_TRUE(data::get(a, data::header::bldg_addr1).starts_with(std::to_string(n) + " "));
  std::set<std::string> apts;
  for (int acct = data::first_account; acct <= data::last_account; ++acct) {
    const std::span<const std::uint8_t> r(a.data() + (acct - 1) * 256, 256);
    ASSERT_EQ(data::get(r, data::tenant::acct_no), acct);
    apts.insert(data::get(r, data::tenant::apt_no));
    const int apt_exp = data::get(r, data::tenant::apt_lease_exp);
    const int due = apt_exp > 0 ? apt_exp : data::get(r, data::tenant::park_lease_exp);
    ++tally.primary[due];
    tally.statuses[due].insert(data::get(r, data::tenant::status_code));
    tally.actions[due].insert(data::get(r, data::tenant::action_code));
    for (int month = 1; month <= 12; ++month) {
      run::RunParameters p;
      p.exp_code = static_cast<std::int16_t>(month * 100 + full::expiry_year);
      p.status_letters = "ABG";
      data::TenantFileRecord record{};
      std::copy(r.begin(), r.end(), record.begin());
      if (run::selected(p, modes[0], record)) ++tally.mode1[p.exp_code];
      if (run::selected(p, modes[4], record)) ++tally.mode5[p.exp_code];
    }
  }
  EXPECT_EQ(apts.size(), 989u) << "apartment numbers repeat";
}

TEST_F(ToolTest, FullOfficeSpreadsTheLeasesOverTheTwelveMonths) {
  ASSERT_EQ(run("demo --full --buildings 3 " + quote(a())), 0);
  const auto files = files_in(root_ / "a");
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"A-APT.TAB", "A-APT.1", "A-APT.2", "A-APT.3", "B-APT.1", "B-APT.2", "B-APT.3",
                                          "B-APT.LS2", "B-APT.LSE"}));
  const auto& table = files.at("A-APT.TAB");
  EXPECT_EQ(data::get(table, data::building_table::bldg_count), 3);
  const auto demo = demo_files();
  // The charge codes, the letter date and the letter texts are the demo's.
  EXPECT_TRUE(std::equal(table.begin() + 2, table.end(), demo.at("A-APT.TAB").begin() + 2));
  EXPECT_EQ(files.at("B-APT.LS2"), demo.at("B-APT.LS2"));
  EXPECT_EQ(files.at("B-APT.LSE"), demo.at("B-APT.LSE"));

  MonthTally tally;
  for (int n = 1; n <= 3; ++n) {
    check_full_building(n, files.at("A-APT." + std::to_string(n)), files.at("B-APT." + std::to_string(n)), tally);
  }
  // 3 x 989 tenants: 247 or 248 leases due in every month of the year, no other code.
  std::set<int> codes;
  for (const auto& [code, count] : tally.primary) {
    codes.insert(code);
    EXPECT_TRUE(count == 247 || count == 248) << code_name(code) << ": " << count;
  }
  std::set<int> year;
  for (int month = 1; month <= 12; ++month) year.insert(month * 100 + full::expiry_year);
  EXPECT_EQ(codes, year);
  for (const int code : year) {
    SCOPED_TRACE("expiry code " + code_name(code));
    // Every month has the demo's kinds of tenant.
    EXPECT_EQ(tally.statuses[code], (std::set<std::string>{"A", "B", "G", " "}));
    EXPECT_EQ(tally.actions[code], (std::set<std::string>{" ", "X", "Y"}));
    // A month's run selects about a twelfth of the office.
    EXPECT_GE(tally.mode1[code], 2967 / 12 * 8 / 10);
    EXPECT_LE(tally.mode1[code], 2967 / 12 * 12 / 10);
    EXPECT_GT(tally.mode5[code], 0);
  }
}

TEST(FullOffice, HasOneHundredNinetyEightBuildingsUnlessAskedForFewer) {
  const auto names = full_office_names(full::max_buildings);
  ASSERT_EQ(names.size(), 2u * 198 + 3);
  EXPECT_EQ(names.front(), "A-APT.TAB");
  EXPECT_EQ(names[names.size() - 4], "A-APT.198");
  EXPECT_EQ(names[names.size() - 3], "B-APT.198");
  EXPECT_EQ(data::get(full_office_file(198, 0), data::building_table::bldg_count), 198);
  // The last building is like the first: a valid header and every account.
  MonthTally tally;
  check_full_building(198, full_office_file(198, names.size() - 4), full_office_file(198, names.size() - 3), tally);
  EXPECT_EQ(full_office_file(3, 1), full_office_file(198, 1)) << "building 1 does not depend on the count";
}

TEST_F(ToolTest, FullOfficeOptionsAreChecked) {
  for (const char* args : {"demo --full --buildings 0 ", "demo --full --buildings 199 ", "demo --buildings 3 ",
                           "demo --full --buildings x "}) {
    EXPECT_NE(run(args + quote(a()), ">/dev/null 2>&1"), 0) << args;
    EXPECT_TRUE(fs::is_empty(root_ / "a")) << args;
  }
  ASSERT_EQ(run("demo --full --buildings 1 " + quote(a())), 0);
  const auto first = files_in(root_ / "a");
  EXPECT_NE(run("demo --full --buildings 1 " + quote(a()), "2>/dev/null"), 0) << "an office is there";
  ASSERT_EQ(run("demo --full --force --buildings 1 " + quote(a())), 0);
  EXPECT_EQ(files_in(root_ / "a"), first) << "the same bytes every run";
}

TEST_F(ToolTest, HelpAndUsage) {
  EXPECT_EQ(run("--help", ">/dev/null"), 0);
  EXPECT_EQ(run("dump --help", ">/dev/null"), 0);
  EXPECT_NE(run("", ">/dev/null 2>&1"), 0);
  EXPECT_NE(run("frobnicate", ">/dev/null 2>&1"), 0);
}

// A bad command line ends with status 2, as the program's does, and one line naming it; the
// value quoted in it has its control characters escaped.
TEST_F(ToolTest, ABadCommandLineIsStatusTwo) {
  const std::string err = (root_ / "err").string();
  for (const char* args : {"", "frobnicate", "dump", "demo --buildings 3 x/", "dump --building 0 x/",
                           "load --no-such-option a b", "demo --full --buildings x y/"}) {
    EXPECT_EQ(run(args, ">/dev/null 2>" + quote(err)), 2) << args;
    const auto text = slurp(err);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << args;
  }
  EXPECT_EQ(run("load a b \"$(printf 'bad\\033]0;title\\007')\"", ">/dev/null 2>" + quote(err)), 2);
  const auto text = slurp(err);
  const std::string line(text.begin(), text.end());
  EXPECT_NE(line.find("bad\\x1b]0;title\\x07"), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(run("--version", "> " + quote(err)), 0);
  EXPECT_EQ(slurp(err),
            (Bytes{'r', 'e', 'n', 'e', 'w', 'a', 'l', 's', '-', 'd', 'a', 't', 'a', ' ', '1', '.', '0', '\n'}));
}

// The prefix as a folder without its slash: demo makes the folder when it is missing and
// writes into it (never officeA-APT.TAB beside it), dump and load read and write in it.
TEST_F(ToolTest, AFolderWithoutItsSlashIsThatFolder) {
  const fs::path office = root_ / "office";
  ASSERT_EQ(run("demo " + quote(office.string())), 0);
  ASSERT_TRUE(fs::is_regular_file(office / "A-APT.TAB"));
  EXPECT_FALSE(fs::exists(root_ / "officeA-APT.TAB"));
  EXPECT_EQ(files_in(office).size(), demo_office().size());
  const fs::path nested = root_ / "new" / "deeper/";
  ASSERT_EQ(run("demo " + quote(nested.string() + "/")), 0);
  EXPECT_TRUE(fs::is_regular_file(nested / "A-APT.TAB"));
  // An existing office without the slash: demo refuses, dump and load use the folder.
  EXPECT_EQ(run("demo " + quote(office.string()), "2>/dev/null"), 1);
  const std::string json = (root_ / "office.json").string();
  ASSERT_EQ(run("dump " + quote(office.string()) + " -o " + quote(json)), 0);
  ASSERT_EQ(run("load " + quote(json) + " " + quote((root_ / "b").string())), 0);
  EXPECT_EQ(files_in(root_ / "b"), files_in(office));
  // Where prefix + A-APT.TAB exists, the prefix is used as it is.
  fs::copy_file(office / "A-APT.TAB", root_ / "aA-APT.TAB");
  ASSERT_EQ(run("dump " + quote((root_ / "a").string()) + " -o " + quote(json), "2>/dev/null"), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "a"));
}

// ---- a shared folder, a full disk ---------------------------------------------------------------

// The tool's exit status and what it said on standard error.
struct Said {
  int status = -1;
  std::string error;
};
Said run_said(const std::string& args, const fs::path& scratch) {
  const fs::path err = scratch / "stderr.txt";
  Said said;
  said.status = run(args, ">/dev/null 2>" + quote(err.string()));
  std::ifstream in(err);
  said.error.assign(std::istreambuf_iterator<char>(in), {});
  return said;
}

// The names in a folder that are neither the office's files nor the test's own.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".new-") != std::string::npos || name.find(".backup-") != std::string::npos) out.push_back(name);
  }
  return out;
}

// Nothing the tool reads is opened so that the open can wait: a named pipe, a folder or a
// device where its input or a file of the office should be is refused with one line and exit
// status 2, and nothing is written.
TEST_F(ToolTest, WhatIsNoRegularFileIsRefusedAtOnceWithStatusTwo) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> set_up;
    std::string args;
    std::string said;
  };
  const Case cases[] = {
      {"a named pipe to load", [] {}, "load " + quote(fifo.string()) + " " + quote(b()),
       "renewals-data: " + fifo.string() + ": not a regular file\n"},
      {"a folder to load", [] {}, "load " + quote(a()) + " " + quote(b()),
       "renewals-data: " + a() + ": not a regular file\n"},
      {"a named pipe as the building table to dump",
       [&] {
         fs::rename(root_ / "a" / "A-APT.TAB", root_ / "table"), ::mkfifo((root_ / "a" / "A-APT.TAB").c_str(), 0600);
       },
       "dump " + quote(a()), "renewals-data: " + a() + "A-APT.TAB: not a regular file\n"},
      {"a named pipe as a tenant file to dump",
       [&] {
         fs::remove(root_ / "a" / "A-APT.TAB");
         fs::rename(root_ / "table", root_ / "a" / "A-APT.TAB");
         fs::remove(root_ / "a" / "A-APT.2");
         ::mkfifo((root_ / "a" / "A-APT.2").c_str(), 0600);
       },
       "dump " + quote(a()), "renewals-data: " + a() + "A-APT.2: not a regular file\n"},
      {"a link to a device as a letter text to dump",
       [&] {
         fs::remove(root_ / "a" / "B-APT.LSE");
         fs::create_symlink("/dev/zero", root_ / "a" / "B-APT.LSE");
       },
       "dump --building 1 " + quote(a()), "renewals-data: " + a() + "B-APT.LSE: not a regular file\n"},
      {"a named pipe where load would write", [&] { ::mkfifo((root_ / "b" / "A-APT.3").c_str(), 0600); },
       "load " + quote(json()) + " " + quote(b()), "renewals-data: " + b() + "A-APT.3: not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set_up();
    const Said said = run_said(c.args, root_);
    EXPECT_EQ(said.status, 2);
    EXPECT_EQ(said.error, c.said);
    for (const auto& e : fs::directory_iterator(root_ / "b")) EXPECT_EQ(e.path().filename(), "A-APT.3");
  }
}

// The demo office is never written over a file of an office: any file it would write that is
// there (a link too) stops it, with nothing written, unless --force.
TEST_F(ToolTest, DemoRefusesWhenAnyFileItWouldWriteIsThere) {
  const auto demo = demo_files();
  for (const char* name : {"A-APT.TAB", "A-APT.1", "B-APT.3", "B-APT.LSE", "A-APT.4"}) {
    SCOPED_TRACE(name);
    fs::remove_all(root_ / "b");
    fs::create_directory(root_ / "b");
    spill(root_ / "b" / name, Bytes{'x'});
    EXPECT_EQ(run_said("demo " + quote(b()), root_).error,
              "renewals-data: " + b() + name + " exists: an office is there (use --force to replace its files)\n");
    EXPECT_EQ(files_in(root_ / "b"), (std::map<std::string, Bytes>{{name, Bytes{'x'}}}));
    ASSERT_EQ(run("demo --force " + quote(b())), 0);
    EXPECT_EQ(files_in(root_ / "b"), demo);
  }
  fs::remove_all(root_ / "b");
  fs::create_directory(root_ / "b");
  fs::create_symlink("gone", root_ / "b" / "B-APT.2");
  EXPECT_NE(run_said("demo " + quote(b()), root_).status, 0) << "a link to a missing file is there";
  spill(root_ / "a" / "A-APT.7", Bytes{'x'});
  EXPECT_NE(run_said("demo --full --buildings 7 " + quote(a()), root_).status, 0);
  EXPECT_EQ(files_in(root_ / "a"), (std::map<std::string, Bytes>{{"A-APT.7", Bytes{'x'}}}));
}

// A load rewrites each file in place: the inode that other programs hold open, the owner and
// the mode stay; a file whose bytes stay is not written at all; no copy or temporary file is
// left. A folder loaded for the first time gets the files under their names only.
TEST_F(ToolTest, LoadRewritesInPlaceKeepingTheInodeAndTheMode) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  Json j = Json::parse(slurp(json()));
  for (auto& f : j["files"]) {
    if (f["name"] == "A-APT.1") f["records"][9]["TENANT-NAME"] = "CHANGED BY THE LOAD";
    if (f["name"] == "A-APT.2") {
      f["record_count"] = 12;
      while (f["records"].size() > 12) f["records"].erase(f["records"].size() - 1);
    }
  }
  std::ofstream(json()) << j.dump();
  const fs::path one = root_ / "a" / "A-APT.1";
  fs::permissions(one, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat before {
  }, same_before{};
  ASSERT_EQ(::stat(one.c_str(), &before), 0);
  ASSERT_EQ(::stat((root_ / "a" / "B-APT.1").c_str(), &same_before), 0);
  ::usleep(20000);
  ASSERT_EQ(run("load " + quote(json()) + " " + quote(a())), 0);
  struct stat after {
  }, same_after{};
  ASSERT_EQ(::stat(one.c_str(), &after), 0);
  ASSERT_EQ(::stat((root_ / "a" / "B-APT.1").c_str(), &same_after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  const Bytes tenants = slurp(one);
  EXPECT_EQ(data::get(std::span<const std::uint8_t>(tenants.data() + 9 * 256, 256), data::tenant::tenant_name),
            "CHANGED BY THE LOAD     ");
  EXPECT_EQ(fs::file_size(root_ / "a" / "A-APT.2"), 12u * 256) << "a shorter file is cut to its new length";
  EXPECT_EQ(same_after.st_mtim.tv_nsec, same_before.st_mtim.tv_nsec) << "a file whose bytes stay was written";
  EXPECT_EQ(leftovers(root_ / "a"), std::vector<std::string>{});

  // A new folder: the files appear under their names, and nothing else.
  ASSERT_EQ(run("load " + quote(json()) + " " + quote(b())), 0);
  EXPECT_EQ(files_in(root_ / "b"), files_in(root_ / "a"));
}

// The library's writer, whose content may fail (as a disk may) when each file is written: the
// files already rewritten are put back from their copies, the new ones removed, and the
// failure says so. A file that another program creates meanwhile is never replaced.
TEST_F(ToolTest, AFailureWhileWritingPutsEveryFileBack) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  const auto before = files_in(root_ / "a");
  const std::vector<std::string> names = {"A-APT.1", "B-APT.1", "A-APT.2", "A-APT.9"};
  const std::vector<Bytes> contents = {Bytes(300, 1), Bytes(9000, 2), Bytes(100, 3), Bytes(256, 4)};
  struct Case {
    const char* what;
    std::function<void()> at_the_last_write;
    std::string said;
  };
  const Case cases[] = {
      {"the last content fails", [] { throw std::runtime_error("the content failed"); },
       "the content failed; nothing written: every file is as it was"},
      {"another program makes the new file",
       [&] {
         // Under its temporary name so far: the new file is not there yet.
         EXPECT_FALSE(fs::exists(root_ / "a" / "A-APT.9"));
         spill(root_ / "a" / "A-APT.9", Bytes{'o', 't', 'h', 'e', 'r'});
       },
       a() + "A-APT.9: created by another program meanwhile; nothing written: every file is as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::size_t, int> calls;
    const auto content = [&](std::size_t i) {
      if (++calls[i] == 2 && i == names.size() - 1) {
        // The three files before it are written in place by now.
        EXPECT_EQ(slurp(root_ / "a" / "A-APT.1").size(), std::max<std::size_t>(300, before.at("A-APT.1").size()));
        c.at_the_last_write();
      }
      return contents[i];
    };
    try {
      write_files(a(), names, content);
      ADD_FAILURE() << "the writing did not fail";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.said);
    }
    auto now = files_in(root_ / "a");
    if (now.count("A-APT.9")) {
      EXPECT_EQ(now.at("A-APT.9"), (Bytes{'o', 't', 'h', 'e', 'r'})) << "the other program's file";
      now.erase("A-APT.9");
      fs::remove(root_ / "a" / "A-APT.9");
    }
    EXPECT_EQ(now, before);
  }
}

// A load never writes through a link that another user has put in the office's folder, nor
// does the demo: refused before anything is written.
TEST_F(ToolTest, ALinkOfAnotherUserStopsTheLoadBeforeAnythingIsWritten) {
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "no second user account: the tests do not run as root";
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()), "> " + quote(json())), 0);
  const fs::path victim = root_ / "victim";
  spill(victim, Bytes{'v'});
  testing::other_users_link(victim.string(), (root_ / "b" / "B-APT.1").string());
  EXPECT_EQ(run_said("load " + quote(json()) + " " + quote(b()), root_).error,
            "renewals-data: " + b() + "B-APT.1: a link of another user (error 70)\n");
  EXPECT_EQ(run_said("demo --force " + quote(b()), root_).error,
            "renewals-data: " + b() + "B-APT.1: a link of another user (error 70)\n");
  EXPECT_EQ(slurp(victim), Bytes{'v'});
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "b"), fs::directory_iterator()), 1);
}

// dump -o writes a new file and renames it over the old one: a link there is replaced, not
// written through; a missing folder is told and nothing is left.
TEST_F(ToolTest, DumpOutputReplacesItsFileWhole) {
  ASSERT_EQ(run("demo " + quote(a())), 0);
  const fs::path victim = root_ / "victim";
  spill(victim, Bytes{'v'});
  fs::create_symlink(victim, root_ / "out.json");
  ASSERT_EQ(run("dump " + quote(a()) + " -o " + quote((root_ / "out.json").string())), 0);
  EXPECT_FALSE(fs::is_symlink(root_ / "out.json"));
  EXPECT_NO_THROW(Json::parse(slurp(root_ / "out.json")));
  EXPECT_EQ(slurp(victim), Bytes{'v'});
  const std::string missing = (root_ / "nodir" / "out.json").string();
  EXPECT_EQ(run_said("dump " + quote(a()) + " -o " + quote(missing), root_).error,
            "renewals-data: " + missing + ": no such folder (error 53)\n");
}

// The counts of a dump are checked against its records before anything is allocated: a small
// input whose counts claim 2.56 GB is refused at once, in a small memory; a count that the
// records reach is taken; a name given twice among thousands is found.
TEST_F(ToolTest, CountsAreCheckedAgainstTheRecordsGiven) {
  Json big = Json::parse(R"({"format": "renewals-data", "version": 1, "files": []})");
  for (int n = 1; n <= 100; ++n)
    big["files"].push_back({{"name", "A-APT." + std::to_string(n)}, {"record_count", 100000u}});
  std::ofstream(json()) << big.dump();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limit;  // the sanitizer's shadow memory needs more address space than a limit leaves
#else
  const std::string limit = "ulimit -v 200000; ";
#endif
  const std::string command =
      limit + quote(tool) + " load " + quote(json()) + " " + quote(b()) + " 2>" + quote((root_ / "err").string());
  const int status = std::system(("sh -c " + quote(command)).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string refusal =
      "renewals-data: A-APT.1: record_count 100000 but no record after 998 is given (a file of more than 998 records "
      "lists its last one)\n";
  EXPECT_EQ(slurp(root_ / "err"), Bytes(refusal.begin(), refusal.end()));
  EXPECT_TRUE(fs::is_empty(root_ / "b"));

  const Json reached = Json::parse(R"({"name": "B-APT.4", "record_count": 2000, "records": [{"record": 2000}]})");
  EXPECT_EQ(file_from_json(reached).bytes.size(), 2000u * 256);
  EXPECT_THROW(file_from_json(Json::parse(R"({"name": "A-APT.TAB", "record_count": 6})")), InvalidInput);
  EXPECT_EQ(file_from_json(Json::parse(R"({"name": "A-APT.TAB", "record_count": 5})")).bytes.size(), 5u * 128);

  Json many = Json::parse(R"({"format": "renewals-data", "version": 1, "files": []})");
  for (int n = 1; n <= 20000; ++n)
    many["files"].push_back({{"name", "B-APT." + std::to_string(n)}, {"record_count", 0u}});
  EXPECT_EQ(check_office_json(many).size(), 20000u);
  many["files"].push_back({{"name", "B-APT.12345"}, {"record_count", 0u}});
  try {
    check_office_json(many);
    ADD_FAILURE() << "a name given twice was taken";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()), "B-APT.12345: given twice");
  }
}

// On a disk too small for what a load needs, the load fails before it writes anything, says
// that the disk is full and that every file is as it was, and leaves no copy: where the new
// content does not fit (its room reserved first), and where the copies of the old files do
// not. dump -o on a full disk keeps the old output.
TEST_F(ToolTest, OnAFullDiskTheLoadLeavesEveryFileAsItWas) {
  const fs::path office = root_ / "full";
  fs::create_directory(office);
  ASSERT_EQ(run("demo --full --buildings 1 " + quote(office.string() + "/")), 0);
  const std::string full_json = (root_ / "full.json").string();
  ASSERT_EQ(run("dump " + quote(office.string() + "/") + " -o " + quote(full_json)), 0);
  ASSERT_EQ(run("demo " + quote(a())), 0);
  ASSERT_EQ(run("dump " + quote(a()) + " -o " + quote(json())), 0);
  const std::string full_office = office.string() + "/";
  const std::string demo_json = json();
  std::string why;
  // The demo office, then the full one's dump: its new content does not fit.
  const auto grown = testing::on_small_disk(
      256 * 1024,
      [&](const std::string& disk) {
        const std::string prefix = disk + "/";
        if (run("demo " + quote(prefix)) != 0) return 10;
        const auto before = files_in(disk);
        const Said said = run_said("load " + quote(full_json) + " " + quote(prefix), root_);
        if (said.status != 1 || !said.error.ends_with(": the disk is full; nothing written: every file is as it was "
                                                      "(error 61)\n")) {
          std::fprintf(stderr, "%d %s", said.status, said.error.c_str());
          return 11;
        }
        if (files_in(disk) != before) return 12;
        // dump -o onto a disk without room: the old output stays.
        spill(disk + "/out.json", Bytes{'o', 'l', 'd'});
        const Said dumped = run_said("dump " + quote(full_office) + " -o " + quote(disk + "/out.json"), root_);
        if (dumped.status != 1 || slurp(disk + "/out.json") != Bytes{'o', 'l', 'd'}) return 13;
        fs::remove(disk + "/out.json");
        return files_in(disk) == before ? 0 : 14;
      },
      why);
  if (!grown) GTEST_SKIP() << "no small disk here: " << why;
  EXPECT_EQ(*grown, 0);
  // The full office, then the demo's dump: the copies of its two large files do not fit.
  const auto copied = testing::on_small_disk(
      700 * 1024,
      [&](const std::string& disk) {
        const std::string prefix = disk + "/";
        if (run("load " + quote(full_json) + " " + quote(prefix)) != 0) return 20;
        const auto before = files_in(disk);
        const Said said = run_said("load " + quote(demo_json) + " " + quote(prefix), root_);
        if (said.status != 1 || !said.error.ends_with(": the disk is full; nothing written: every file is as it was "
                                                      "(error 61)\n")) {
          std::fprintf(stderr, "%d %s", said.status, said.error.c_str());
          return 21;
        }
        return files_in(disk) == before ? 0 : 22;
      },
      why);
  ASSERT_TRUE(copied) << why;
  EXPECT_EQ(*copied, 0);
}

}  // namespace
}  // namespace renewals::datatool
