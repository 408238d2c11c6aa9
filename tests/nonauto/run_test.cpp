// Whole runs of modes 2 and 3 through the mode menu over an office on the disk: the letters
// printed, the tenant records written back, and the failures the operator retries or ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/field.h"
#include "nonauto/nonauto_modes.h"
#include "nonauto/office.h"
#include "run/mode_menu.h"
#include "support/fault_files.h"
#include "support/run_harness.h"

namespace renewals::nonauto {
namespace {

namespace tenant = data::tenant;
using test::Bytes;

/// The tenant record at recno of a tenant file's bytes.
data::TenantFileRecord record_at(const Bytes& file, int recno) {
  data::TenantFileRecord record{};
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>((recno - 1) * 256), 256, record.begin());
  return record;
}

Bytes with_record(Bytes file, int recno, const data::TenantFileRecord& record) {
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>((recno - 1) * 256));
  return file;
}

/// The common answers of a run over building 5 for the tenants expiring in 01/27.
std::vector<std::string> common_answers(const char* mode) { return {mode, "5", "5", "N", "AG", "", "01/31/27"}; }

/// An office of five buildings on the disk, of which building 5 has tenants, with modes 2 and 3
/// and the editor installed as the program installs them.
struct RunFixture : ::testing::Test {
  test::BuildingEntry building = test::building();
  std::unique_ptr<test::TempOffice> office;
  std::unique_ptr<platform::FileSystem> disk = platform::posix_file_system();
  std::unique_ptr<testing::FaultFileSystem> faults;
  std::unique_ptr<testing::RunHarness> harness;
  run::ModeTable table;
  Mode2State mode2;
  Mode3State mode3;
  newyork::RenewalOptions options;

  RunFixture() {
    building.bldg = 5;
    building.tenants.reserve(1000);  // add() hands out references that must stay valid
  }

  test::TenantEntry& add(std::int16_t acct) {
    test::TenantEntry entry = test::tenant();
    entry.acct = acct;
    entry.apt_no = std::to_string(acct) + "A";
    entry.tenant_name = "TENANT " + std::to_string(acct);
    building.tenants.push_back(entry);
    return building.tenants.back();
  }

  void open_office() {
    office = std::make_unique<test::TempOffice>(test::office(5, {building}));
    open_office_on_disk();
  }

  /// The harness over the office written, with a fresh mode table.
  void open_office_on_disk() {
    faults = std::make_unique<testing::FaultFileSystem>(*disk);
    harness = std::make_unique<testing::RunHarness>(office->prefix(), *faults);
    harness->start();
    // The program's six rows, of which these tests run modes 2 and 3.
    table = {run::Mode{}, automatic_mode(mode2, options), non_automatic_mode(mode3, options), run::Mode{}, run::Mode{},
             run::Mode{}};
  }

  /// The mode menu over the answers, then "E"; every answer must be taken.
  void menu(const std::vector<std::string>& answers) {
    if (!office) open_office();
    for (const auto& a : answers) harness->terminal.push_answer(a);
    harness->terminal.push_answer("E");
    EXPECT_EQ(harness->menu(table), run::MenuExit::exit);
    EXPECT_EQ(harness->terminal.answers_left(), 0);
  }

  std::vector<std::string> mode3_run(std::vector<std::string> dialogue) {
    std::vector<std::string> answers = common_answers("3");
    answers.insert(answers.end(), dialogue.begin(), dialogue.end());
    return answers;
  }

  Bytes original_tenant_file() const { return test::tenant_file(building); }
  Bytes tenant_file() const { return office->read("A-APT.5"); }
  std::string transcript() const { return harness->terminal.transcript(); }
  std::string printed() const { return harness->device.bytes(); }
  int letters() const {
    const std::string bytes = printed();
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\f'));
  }
};

TEST_F(RunFixture, Mode2ThroughTheMenuPrintsItsLetter) {
  for (std::int16_t acct : {10, 11}) add(acct).apt_lease_exp = 1226;
  test::TenantEntry& entry = add(12);
  entry.apt_no = "1A";
  entry.tenant_name = "JOHN SMITH";
  entry.cur_sec = 900;
  entry.park_rent1 = 75;
  entry.park_lease_exp = 127;
  std::vector<std::string> answers = common_answers("2");
  answers.insert(answers.end(), {"4.5", "7", "Y", "1", "3", "Y"});
  menu(answers);
  test::golden.expect("mode2-building-address-two-options", printed());
  EXPECT_EQ(tenant_file(), original_tenant_file());
}

TEST_F(RunFixture, Mode3UpdateWritesOnlyTheRenewalFields) {
  test::TenantEntry& first = add(10);
  first.park_rent1 = 75;
  first.park_rent2 = 80;
  first.park_lease_exp = 127;
  add(11).apt_lease_exp = 1226;  // not selected: never written
  test::TenantEntry& third = add(12);
  third.apt_rent = 1234.50;
  third.cur_sec = 1000;
  menu(mode3_run({"Y", "2.5", "10", "1.5", "1", "Y"}));
  ASSERT_EQ(letters(), 2);

  // Tenant 10: 1,025.00 and 82.50 + 88.00; security 1.5 x 1025.00 + 170.50 - 1000 = 708.00.
  data::TenantFileRecord expected10 = test::tenant_record(first);
  data::set(expected10, tenant::new_apt_rent_start, std::int16_t{227});
  data::set(expected10, tenant::new_apt_rent, 1025.0);
  data::set(expected10, tenant::apt_lease_start, std::int16_t{227});
  data::set(expected10, tenant::apt_lease_exp, std::int16_t{128});
  data::set(expected10, tenant::new_park_rent1_start, std::int16_t{227});
  data::set(expected10, tenant::new_park_rent1, 82.5f);
  data::set(expected10, tenant::park_lease_exp, std::int16_t{128});
  data::set(expected10, tenant::new_park_rent2_start, std::int16_t{227});
  data::set(expected10, tenant::new_park_rent2, 88.0f);
  data::set(expected10, tenant::add_sec, 708.0f);
  // Tenant 12: 2.5 % of 1,234.50 is 30.8625, rounded 30.86: 1,265.36; 1.5 x 1265.36 = 1898.04
  // less 1000.00 is 898.04.
  data::TenantFileRecord expected12 = test::tenant_record(third);
  data::set(expected12, tenant::new_apt_rent_start, std::int16_t{227});
  data::set(expected12, tenant::new_apt_rent, data::get(record_at(tenant_file(), 12), tenant::new_apt_rent));
  data::set(expected12, tenant::apt_lease_start, std::int16_t{227});
  data::set(expected12, tenant::apt_lease_exp, std::int16_t{128});
  data::set(expected12, tenant::add_sec, static_cast<float>(data::get(record_at(tenant_file(), 12), tenant::add_sec)));
  EXPECT_NEAR(data::get(expected12, tenant::new_apt_rent), 1265.36, 1e-9);
  EXPECT_NEAR(data::get(expected12, tenant::add_sec), 898.04f, 1e-4);

  const Bytes expected = with_record(with_record(original_tenant_file(), 10, expected10), 12, expected12);
  const Bytes actual = tenant_file();
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "byte " << i % 256 << " of record " << i / 256 + 1;
  }
  EXPECT_NE(printed().find("* NEW APT-RENT:1,025.00   PARK-RENT:170.50    ADDITIONAL SECURITY:708.00\r\n"),
            std::string::npos);
  EXPECT_NE(printed().find("* NEW APT-RENT:1,265.36    ADDITIONAL SECURITY:898.04\r\n"), std::string::npos);
  // Two records written, and the file closed (so flushed to the disk) at the end of the run.
  EXPECT_EQ(faults->count(testing::FileOperation::write, "A-APT.5"), 2);
  EXPECT_EQ(faults->count(testing::FileOperation::close, "A-APT.5"), 1);
}

TEST_F(RunFixture, Mode3WithoutUpdateLeavesTheTenantFileByteForByte) {
  add(10).park_rent1 = 75;
  add(11);
  menu(mode3_run({"N", "5", "10", "1.5", "1", "Y"}));
  EXPECT_EQ(letters(), 2);
  EXPECT_EQ(tenant_file(), original_tenant_file());
  // Opened for shared reading only: nothing was ever written through the file.
  EXPECT_EQ(faults->count(testing::FileOperation::write), 0);
}

// A tenant whose renewal amounts offer nothing new (no apartment rent, parking rent,
// recurring charge or additional security) gets no letter and no write, in an update run too;
// an unchanged rent is still an offer (APT-RENT-PCT 0 renews the lease at the current rent).
// With the amounts typed per tenant, a tenant whose dialogue would ask no amount and that has
// nothing to offer is passed without its "IS ABOVE CORRECT (Y-N):"; amounts typed as 0 pass
// the tenant once they are confirmed.
TEST_F(RunFixture, Mode3TenantWithNothingToOfferGetsNoLetterAndNoWrite) {
  struct Case {
    const char* what;
    bool garage;
    bool carries_the_charge;  // RECUR-CODE1 "B" with 20.00
    std::vector<std::string> dialogue;
    int letters;
    bool asked_to_confirm;  // the tenant's "IS ABOVE CORRECT (Y-N):" was shown
  };
  const Case cases[] = {
      {"garage tenant, apartment 5 %, parking 0 %", true, false, {"Y", "5", "0", "N", "0", "Y"}, 0, false},
      {"garage tenant, a charge it does not carry",
       true,
       false,
       {"Y", "5", "0", "Y", "B", "Y", "10", "0", "Y"},
       0,
       false},
      {"garage tenant carrying the charge", true, true, {"Y", "5", "0", "Y", "B", "Y", "10", "0", "Y"}, 1, false},
      {"apartment tenant at 0 %", false, false, {"Y", "0", "0", "N", "Y"}, 1, false},
      {"garage tenant, apartment rents typed", true, false, {"Y", "99", "0", "N", "0", "Y"}, 0, false},
      {"garage tenant, apartment rents typed, carrying the charge",
       true,
       true,
       {"Y", "99", "0", "Y", "B", "Y", "10", "0", "Y", "Y"},
       1,
       true},
      {"garage tenant, security typed as 0", true, false, {"Y", "5", "0", "N", "99", "Y", "0", "Y"}, 0, true},
      {"garage tenant, security typed as 150", true, false, {"Y", "5", "0", "N", "99", "Y", "150", "Y"}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    building.tenants.clear();
    test::TenantEntry& entry = add(10);
    entry.cur_sec = 100;
    if (c.garage) {
      entry.status_code = "G";
      entry.apt_rent = 0;
      entry.park_rent1 = 80;
      entry.park_lease_exp = 127;
    }
    entry.recur_code1 = c.carries_the_charge ? "B" : "A";
    entry.recur_amt1 = 20;
    office = std::make_unique<test::TempOffice>(test::office(5, {building}, {{'B', "STORAGE ROOM"}}));
    open_office_on_disk();
    menu(mode3_run(c.dialogue));
    EXPECT_EQ(letters(), c.letters);
    EXPECT_EQ(faults->count(testing::FileOperation::write, "A-APT.5"), c.letters);
    EXPECT_EQ(transcript().find("IS ABOVE CORRECT (Y-N):") != transcript().rfind("IS ABOVE CORRECT (Y-N):"),
              c.asked_to_confirm)
        << "the run's and the tenant's confirmation";
    const data::TenantFileRecord written = record_at(tenant_file(), 10);
    if (c.letters == 0) {
      EXPECT_EQ(tenant_file(), original_tenant_file());
      EXPECT_EQ(printed(), "");
    } else if (!c.garage) {
      EXPECT_EQ(data::get(written, tenant::new_apt_rent), 1000.0);
      EXPECT_EQ(data::get(written, tenant::apt_lease_exp), 128);
    }
  }
}

TEST_F(RunFixture, Mode3TypedAmountsAndAPassedTenant) {
  add(10);
  add(11);
  test::TenantEntry& garage = add(12);
  garage.recur_code1 = "B";
  garage.recur_amt1 = 20;
  // Apartment rents typed, the recurring charge increased by 10 %: tenant 10 renewed at
  // 1,100.00, tenant 11 passed with 99, tenant 12 at 1,000.00 (its recurring charge 22.00).
  menu(mode3_run({"Y", "99", "0", "Y", "B", "Y", "10", "0", "Y", "1100", "Y", "99", "1000", "Y"}));
  EXPECT_EQ(letters(), 2);
  const Bytes file = tenant_file();
  EXPECT_EQ(data::get(record_at(file, 10), tenant::new_apt_rent), 1100.0);
  EXPECT_EQ(record_at(file, 11), record_at(original_tenant_file(), 11));
  EXPECT_EQ(data::get(record_at(file, 12), tenant::new_apt_rent), 1000.0);
  EXPECT_EQ(data::get(record_at(file, 12), tenant::recur_amt1), 22.0f);
  EXPECT_NE(printed().find("* NEW APT-RENT:1,100.00   \r\n"), std::string::npos);
  EXPECT_NE(printed().find("* NEW APT-RENT:1,000.00   STORAGE ROOM:   22.00   \r\n"), std::string::npos);
}

// The recurring charge is named and matched by its code letter, the first character of the
// answer: "W", "W " and "WX" all find the washer charge of a tenant that carries code W in
// either slot, show it, raise it by 10 % on the letter and write it back into that slot.
TEST_F(RunFixture, TheRecurringChargeIsTheFirstLetterOfTheCodeAnswer) {
  for (const char* answer : {"W", "W ", "WX"}) {
    for (const int slot : {1, 2}) {
      SCOPED_TRACE(std::string("code \"") + answer + "\", slot " + std::to_string(slot));
      building.tenants.clear();
      test::TenantEntry& entry = add(10);
      entry.recur_code1 = slot == 1 ? "W" : "A";
      entry.recur_amt1 = slot == 1 ? 20 : 7;
      entry.recur_code2 = slot == 2 ? "W" : "B";
      entry.recur_amt2 = slot == 2 ? 20 : 9;
      office = std::make_unique<test::TempOffice>(test::office(5, {building}, {{'W', "WASHER/DRYER"}}));
      faults = std::make_unique<testing::FaultFileSystem>(*disk);
      harness = std::make_unique<testing::RunHarness>(office->prefix(), *faults);
      harness->start();
      table = {
          run::Mode{}, automatic_mode(mode2, options), non_automatic_mode(mode3, options), run::Mode{}, run::Mode{},
          run::Mode{}};
      // Update, no apartment increase, parking 0 with the recurring set-up of 10 %.
      menu(mode3_run({"Y", "0", "0", "Y", answer, "Y", "10", "Y"}));
      EXPECT_NE(transcript().find("CODE: WASHER/DRYER\n"), std::string::npos);
      ASSERT_EQ(letters(), 1);
      EXPECT_NE(printed().find("CUR-WASHER/DRYER:    20.00\r\n"), std::string::npos);
      EXPECT_NE(printed().find("* NEW APT-RENT:1,000.00   WASHER/DRYER:   22.00   \r\n"), std::string::npos);
      const data::TenantFileRecord written = record_at(tenant_file(), 10);
      EXPECT_EQ(data::get(written, tenant::recur_amt1), slot == 1 ? 22.0f : 7.0f);
      EXPECT_EQ(data::get(written, tenant::recur_amt2), slot == 2 ? 22.0f : 9.0f);
    }
  }
}

TEST_F(RunFixture, SecurityMultiplierNinetyNineAsksTheSecurityPerTenant) {
  add(10);
  menu(mode3_run({"Y", "5", "0", "N", "99", "Y", "250", "Y"}));
  EXPECT_NE(transcript().find("ADDITIONAL SECURITY REQUIRED:250"), std::string::npos);
  EXPECT_EQ(data::get(record_at(tenant_file(), 10), tenant::add_sec), 250.0f);
  EXPECT_NE(printed().find("* NEW APT-RENT:1,050.00    ADDITIONAL SECURITY:250.00\r\n"), std::string::npos);
}

/// A write of the tenant record fails; the operator's answer, and what the file holds after.
struct WriteFailureCase {
  const char* what;
  const char* answer;
  bool second_written;
  int letters;
};

class WriteFailure : public RunFixture, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, RetriedOrEnded) {
  const WriteFailureCase& c = GetParam();
  add(10);
  add(11);
  open_office();
  faults->fail(testing::FileOperation::write, "A-APT.5", ErrorCode::disk_full, 2);
  menu(mode3_run({"Y", "5", "0", "N", "0", "Y", c.answer}));
  EXPECT_NE(transcript().find("FILE IN USE ( 61  16 ) TYPE (R)ETRY OR (E)ND"), std::string::npos) << c.what;
  const Bytes file = tenant_file();
  EXPECT_EQ(data::get(record_at(file, 10), tenant::new_apt_rent), 1050.0)
      << c.what << ": the earlier record stays written";
  EXPECT_EQ(record_at(file, 11) != record_at(original_tenant_file(), 11), c.second_written) << c.what;
  if (c.second_written) {
    EXPECT_EQ(data::get(record_at(file, 11), tenant::new_apt_rent), 1050.0) << c.what;
  }
  EXPECT_EQ(letters(), c.letters) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Update, WriteFailure,
                         ::testing::Values(WriteFailureCase{"R writes the same record again", "R", true, 2},
                                           // The letter went out before the write: a run
                                           // restarted at account 11 prints it again.
                                           WriteFailureCase{"E leaves the record as it was", "E", false, 2}));
// clang-format on

TEST_F(RunFixture, AmountTooLargeToStoreShowsTheErrorAndLeavesTheRecord) {
  add(10);
  add(11);
  // Tenant 10 renewed at 1,100.00; tenant 11 at an amount no record can hold: the error line
  // comes back on "R", and "E" ends the run with record 11 as it was.
  menu(mode3_run({"Y", "99", "0", "N", "0", "Y", "1100", "Y", "1E300", "Y", "R", "E"}));
  EXPECT_NE(transcript().find("FILE IN USE ( 6  18 )"), std::string::npos);
  EXPECT_EQ(harness->recovery.reports(), 2);
  const Bytes file = tenant_file();
  EXPECT_EQ(data::get(record_at(file, 10), tenant::new_apt_rent), 1100.0);
  EXPECT_EQ(record_at(file, 11), record_at(original_tenant_file(), 11));
  EXPECT_EQ(letters(), 1);
}

// ---------------------------------------------------------------------------------------
// Another program holds the tenant file.

/// A child process that opens a file and holds a shared open file description lock on all of
/// it until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    if (pipe(to_child_) != 0 || pipe(from_child_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      const char ok = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 'L' : 'X';
      (void)!write(from_child_[1], &ok, 1);
      char go = 0;
      (void)!read(to_child_[0], &go, 1);
      ::close(fd);
      const char released = 'U';
      (void)!write(from_child_[1], &released, 1);
      _exit(0);
    }
    char state = 0;
    if (read(from_child_[0], &state, 1) != 1 || state != 'L') throw std::runtime_error("the lock was not taken");
  }
  ~LockHolder() {
    release();
    int status = 0;
    waitpid(pid_, &status, 0);
    for (int fd : {to_child_[0], to_child_[1], from_child_[0], from_child_[1]}) ::close(fd);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  /// Tells the child to close the file and waits until it has.
  void release() {
    if (released_) return;
    released_ = true;
    const char go = 'G';
    (void)!write(to_child_[1], &go, 1);
    char state = 0;
    (void)!read(from_child_[0], &state, 1);
  }

 private:
  pid_t pid_ = -1;
  int to_child_[2]{};
  int from_child_[2]{};
  bool released_ = false;
};

TEST_F(RunFixture, TenantFileInUseByAnotherProgramIsRetriedAfterItsRelease) {
  add(10);
  open_office();
  LockHolder other(office->prefix() + "A-APT.5");
  harness->terminal.at_error_line([&] { other.release(); });
  menu(mode3_run({"Y", "5", "0", "N", "0", "Y", "R"}));
  EXPECT_NE(transcript().find("FILE IN USE ( 70  10 ) TYPE (R)ETRY OR (E)ND"), std::string::npos);
  EXPECT_EQ(harness->recovery.reports(), 1);
  EXPECT_EQ(letters(), 1);
  EXPECT_EQ(data::get(record_at(tenant_file(), 10), tenant::new_apt_rent), 1050.0);
}

TEST_F(RunFixture, SharedReadersDoNotStopARunWithoutUpdate) {
  add(10);
  open_office();
  LockHolder other(office->prefix() + "A-APT.5");
  menu(mode3_run({"N", "5", "0", "N", "0", "Y"}));
  EXPECT_EQ(harness->recovery.reports(), 0);
  EXPECT_EQ(letters(), 1);
}

TEST_F(RunFixture, MissingLetterTextEndsTheRunAtTheMenu) {
  add(10);
  open_office();
  std::remove((office->prefix() + "B-APT.LSE").c_str());
  menu(mode3_run({"N", "5", "0", "N", "0", "Y", "E"}));
  EXPECT_NE(transcript().find("FILE IN USE ( 53  20 )"), std::string::npos);
  EXPECT_EQ(letters(), 0);
}

}  // namespace
}  // namespace renewals::nonauto
