// The leases that are due: the expiry day of a code, the window counted from a date, the
// order, and the last offer on record for each lease.
#include "history/due.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/database.h"
#include "support/memory_files.h"
#include "support/office_builder.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

using namespace std::chrono;
using testing::MemoryFileSystem;

// File names are appended to this as plain text, so the closing slash must stay: prefix +
// "A-APT.2" gives "/office/A-APT.2".
const std::string prefix = "/office/";

TEST(ExpiryDay, IsTheLastDayOfTheCodesMonth) {
  struct Case {
    std::int16_t code;
    std::optional<year_month_day> day;
  };
  // A code is the month times 100 plus a two-digit year: 127 is month 1 of year 27. The rows fix
  // where the century turns: 80 is 2080 and 81 is 1981. February is tried in a common and in a
  // leap year. The last four rows have no day: 0 and 27 have month 0, 1327 has month 13, and -127
  // is negative.
  const std::vector<Case> cases = {
      {127, 2027y / January / 31},
      {227, 2027y / February / 28},
      {228, 2028y / February / 29},
      {1288, 1988y / December / 31},
      {1280, 2080y / December / 31},
      {481, 1981y / April / 30},
      {100, 2000y / January / 31},
      {0, std::nullopt},
      {27, std::nullopt},
      {1327, std::nullopt},
      {-127, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(expiry_day(c.code), c.day) << c.code;
}

TEST(ParseDate, TakesACalendarDateAsMmDdYy) {
  EXPECT_EQ(parse_date("11/15/26"), 2026y / November / 15);
  EXPECT_EQ(parse_date("02/29/28"), 2028y / February / 29);
  EXPECT_EQ(parse_date("12/31/99"), 1999y / December / 31);
  // Some of these have the right shape but name no day: 2027 is no leap year, November has 30
  // days, and there is no month 13 or 0. The others break the shape, which is two digits, a slash,
  // two digits, a slash, two digits and nothing more.
  for (const char* bad : {"02/29/27", "13/01/26", "00/10/26", "11/31/26", "1/15/26", "11-15-26", "11/15/2026", "",
                          "aa/bb/cc", "11/15/2"}) {
    EXPECT_FALSE(parse_date(bad)) << bad;
  }
}

// The name and apartment follow from the account: 10 gives "TENANT 10" and "10B", which a test
// below looks for. A lease code of 0 stands for no such lease.
testing::TenantEntry tenant(std::int16_t acct, std::int16_t apt_lease_exp, std::int16_t park_lease_exp) {
  testing::TenantEntry entry;
  entry.acct = acct;
  entry.apt_no = std::to_string(acct) + "B";
  entry.tenant_name = "TENANT " + std::to_string(acct);
  // A garage lease without an apartment lease gives "G". In the office below that is account 14
  // alone; account 13 holds both leases and stays "A".
  entry.status_code = park_lease_exp != 0 && apt_lease_exp == 0 ? "G" : "A";
  entry.apt_lease_exp = apt_lease_exp;
  entry.park_lease_exp = park_lease_exp;
  return entry;
}

// Gives each test an office kept in memory and a history database in a folder of its own. Runs are
// numbered from 1 in each test, so the run numbers expected below follow the order of the
// run_offering calls.
class DueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::OfficeEntry office;
    office.bldg_count = 3;
    office.letter_date = "11/15/26";
    testing::BuildingEntry one;
    one.bldg = 1;
    // The accounts are not in order of expiry, which leaves the sorting to due_leases. Account 10
    // is used again in building 3, so an account number alone does not tell which lease is meant.
    one.tenants = {tenant(10, 127, 0),   // January 2027: 77 days from 11/15/26
                   tenant(11, 1226, 0),  // December 2026
                   tenant(12, 427, 0),   // April 2027: 166 days, past the 150
                   tenant(13, 127, 127), tenant(14, 0, 227), tenant(15, 1026, 0)};  // October 2026: gone
    testing::BuildingEntry foreign;
    foreign.bldg = 7;  // building 2's file says 7: passed over
    foreign.tenants = {tenant(10, 127, 0)};
    testing::BuildingEntry three;
    three.bldg = 3;
    three.tenants = {tenant(10, 1126, 0)};  // November 2026: its last day 15 days ahead
    auto files_by_path = testing::office_files(prefix, office);
    for (const auto& [path, bytes] : testing::building_files(prefix, one)) files_by_path[path] = bytes;
    for (const auto& [path, bytes] : testing::building_files(prefix, three)) files_by_path[path] = bytes;
    const auto foreign_files = testing::building_files(prefix, foreign);
    // The foreign building's file is made under its own name, A-APT.7, and stored as A-APT.2, so
    // the file name and the number inside disagree. Its account 10 would fall due in January and
    // show up as an extra lease if the file were read.
    files_by_path[prefix + "A-APT.2"] = foreign_files.at(prefix + "A-APT.7");
    testing::put_files(files, files_by_path);
    database = Database::open(folder.path() / "RENEWALS.DB", Access::read_write, Journal::rollback);
  }

  /// A run for the expiry month code that handled the tenants given.
  void run_offering(int mode, std::int16_t code, const std::vector<TenantHandled>& tenants) {
    RunStart start;
    // The day comes from the count of runs already recorded: the first run starts on 2026-11-01,
    // the second on 2026-11-02. One digit follows the 0, so this holds for up to nine runs in a
    // test.
    start.started = "2026-11-0" + std::to_string(database->runs().size() + 1) + "T09:00:00-05:00";
    start.mode = mode;
    start.exp_code = code;
    // begin_run gives the number under which commit files the tenants. The run is not ended
    // afterwards, and its offers count all the same.
    const std::int64_t run = database->begin_run(start);
    Batch batch;
    batch.tenants = tenants;
    database->commit(run, batch);
  }

  static TenantHandled handled(int seq, std::int16_t acct, Lease lease, std::int16_t apt, std::int16_t park,
                               Outcome outcome, double rent, std::optional<double> garage = std::nullopt) {
    TenantHandled tenant;
    tenant.seq = seq;
    // Every offer made here is for building 1, so none may turn up on account 10 of building 3.
    tenant.building = 1;
    tenant.account = acct;
    tenant.lease = lease;
    tenant.apt_lease_exp = apt;
    tenant.park_lease_exp = park;
    tenant.outcome = outcome;
    tenant.offered[static_cast<std::size_t>(Offered::rent_1yr)].amount = rent;
    // Left out, the garage rent is empty, which is how a letter that offered no garage lease is
    // recorded here.
    tenant.offered[static_cast<std::size_t>(Offered::garage_rent_1yr)].amount = garage;
    return tenant;
  }

  // Members are destroyed in reverse order, so the database goes before the folder that holds its
  // file.
  testing::TempFolder folder;
  MemoryFileSystem files;
  std::unique_ptr<Database> database;
};

TEST_F(DueTest, EveryLeaseInTheWindowOldestFirstWithItsLastOffer) {
  // Runs 1 and 2 both made offers, and the later one must win. Runs 3 and 4 are later still but
  // must not count: run 3 passed account 13 by, and run 4 was for code 227 while the lease ends
  // under 127. For the garage of 13 only run 2 can be found, as run 1 named no garage rent.
  run_offering(1, 127,
               {handled(1, 10, Lease::apartment, 127, 0, Outcome::printed, 1100),
                handled(2, 13, Lease::apartment, 127, 127, Outcome::printed, 1200)});
  run_offering(2, 127,
               {handled(1, 10, Lease::apartment, 127, 0, Outcome::printed, 1150),
                handled(2, 13, Lease::apartment, 127, 127, Outcome::printed, 1250, 155.0)});
  run_offering(3, 127, {handled(1, 13, Lease::apartment, 127, 127, Outcome::passed, 0)});    // passed: no offer
  run_offering(2, 227, {handled(1, 10, Lease::apartment, 127, 0, Outcome::printed, 9999)});  // another month

  // From 2026-11-15, 150 days reach 2027-04-14, so account 12's lease of April 30 stays out.
  const auto due = due_leases(files, prefix, database.get(), 2026y / November / 15, 150);
  struct Expected {
    std::int16_t building, account;
    Lease lease;
    int days_left;
    std::optional<std::int64_t> offer_run;
  };
  // The order is by last day across the buildings, so building 3 comes first. On the same day
  // account 10 goes before 13, and the apartment before the garage. The days add up month by
  // month: 15 left in November, 46 with December, 77 with January, 105 with February.
  const std::vector<Expected> expected = {
      {3, 10, Lease::apartment, 15, std::nullopt},
      {1, 11, Lease::apartment, 46, std::nullopt},
      {1, 10, Lease::apartment, 77, 2},
      {1, 13, Lease::apartment, 77, 2},
      {1, 13, Lease::garage, 77, 2},
      {1, 14, Lease::garage, 105, std::nullopt},
  };
  // A wrong count must end the test here, since the loop uses one index for both lists.
  ASSERT_EQ(due.size(), expected.size());
  for (std::size_t i = 0; i < due.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(due[i].building, expected[i].building);
    EXPECT_EQ(due[i].account, expected[i].account);
    EXPECT_EQ(due[i].lease, expected[i].lease);
    EXPECT_EQ(due[i].days_left, expected[i].days_left);
    // This too must end the test on a mismatch: the expected run is dereferenced below whenever
    // the lease has an offer.
    ASSERT_EQ(due[i].last_offer.has_value(), expected[i].offer_run.has_value());
    if (due[i].last_offer) {
      EXPECT_EQ(due[i].last_offer->run, *expected[i].offer_run);
    }
  }
  EXPECT_EQ(due[2].tenant_name, "TENANT 10");
  EXPECT_EQ(due[2].apt_no, "10B");
  // The amount tells the runs apart: 1100 is from run 1, 1150 from run 2 and 9999 from run 4.
  EXPECT_EQ(due[2].last_offer->tenant.offered[0].amount, 1150) << "the later run's offer";
}

TEST_F(DueTest, TheGarageLeaseIsOfferedOnlyWhereTheLetterOfferedAGarageRent) {
  run_offering(6, 127, {handled(1, 13, Lease::apartment, 127, 127, Outcome::printed, 1200)});
  // From January 1, 30 days reach January 31 exactly. That takes in the January leases and leaves
  // out account 14's, which ends in February; account 11's ended in December.
  const auto due = due_leases(files, prefix, database.get(), 2027y / January / 1, 30);
  ASSERT_EQ(due.size(), 3u);  // accounts 10 and 13 (apartment), 13 (garage)
  EXPECT_TRUE(due[1].last_offer) << "the apartment lease of 13 was offered";
  EXPECT_EQ(due[2].lease, Lease::garage);
  EXPECT_FALSE(due[2].last_offer) << "its garage was not";
}

TEST_F(DueTest, TheWindowHoldsBothOfItsEnds) {
  // These calls pass no database, and the leases are listed all the same.
  EXPECT_EQ(due_leases(files, prefix, nullptr, 2027y / January / 31, 0).size(), 3u) << "expiring that very day";
  // Account 11's lease, which ends on December 31 itself, is the one found. One day more reaches
  // January 31 and adds the three January leases, which makes 4.
  EXPECT_EQ(due_leases(files, prefix, nullptr, 2026y / December / 31, 30).size(), 1u) << "through 01/30: not January";
  EXPECT_EQ(due_leases(files, prefix, nullptr, 2026y / December / 31, 31).size(), 4u);
  EXPECT_TRUE(due_leases(files, prefix, nullptr, 2028y / January / 1, 150).empty());
}

}  // namespace
}  // namespace renewals::history

namespace renewals::history {
namespace {

/// A lease due 2027-01-31, days_left days after the day asked about, offered by a run of
/// started (none: no offer) and answered with answer.
DueLease lease_due(int days_left, std::optional<std::string> started = std::nullopt,
                   std::optional<OfferAnswer> answer = std::nullopt) {
  DueLease lease;
  // The last day stays fixed whatever days_left says. Seen from 2026-12-20 it is 42 days off, so
  // the cases with 89, 90 or 120 days pass only if lease_status goes by days_left.
  lease.expires = 2027y / January / 31;
  lease.days_left = days_left;
  if (started) {
    TenantRecord offer;
    offer.run = 1;
    offer.mode = 1;
    offer.started = *started;
    lease.last_offer = offer;
  }
  lease.answer = std::move(answer);
  return lease;
}

OfferAnswer answer_of(Response response, std::optional<int> term, std::string answered,
                      std::optional<std::string> signed_back = std::nullopt) {
  // The run, seq, user, host and recorded fields are not set, as lease_status gets the answer
  // already attached to its lease. A test that records an answer sets them itself.
  OfferAnswer answer;
  answer.response = response;
  answer.term = term;
  answer.answered = std::move(answered);
  answer.signed_back = std::move(signed_back);
  return answer;
}

TEST(LeaseStatus, EachStatusOnItsDay) {
  const NoticeWindows ny = new_york_windows();
  const year_month_day on = 2026y / December / 20;
  struct Case {
    const char* what;
    DueLease lease;
    NoticeWindows windows;
    DueStatus status;
    // What is counted depends on the status: days to the lease's end for late and no_offer, to the
    // last day for an answer for offered and answer_overdue, to the signed lease's last day for
    // signed_lease_due. Below 0 that day has passed. It is empty where no such limit is set or the
    // lease is settled.
    std::optional<int> days_left;
    std::optional<year_month_day> due;  ///< the answer's or the signed lease's last day
  };
  const std::string november = "2026-11-15T09:00:00-05:00";
  // With the New York windows a missing offer is late at 89 days before the end and not yet at 90.
  // An answer has 60 days: an offer of 2026-10-21 is still open on 2026-12-20 with 0 left. A
  // signed lease has 30 days from the answer, so 2026-12-10 gives 2027-01-09. A withdrawn offer is
  // judged as if none had been made.
  const Case cases[] = {
      {"no offer, 42 days before the end", lease_due(42), ny, DueStatus::late, 42, std::nullopt},
      {"no offer, 89 days", lease_due(89), ny, DueStatus::late, 89, std::nullopt},
      {"no offer, 90 days", lease_due(90), ny, DueStatus::no_offer, 90, std::nullopt},
      {"no offer, no window", lease_due(42), NoticeWindows{}, DueStatus::no_offer, 42, std::nullopt},
      {"offered, 60 days passed", lease_due(42, "2026-10-01T09:00:00-04:00"), ny, DueStatus::answer_overdue, -20,
       2026y / November / 30},
      {"offered, the 60th day", lease_due(42, "2026-10-21T09:00:00-04:00"), ny, DueStatus::offered, 0,
       2026y / December / 20},
      {"offered, 25 days left", lease_due(42, november), ny, DueStatus::offered, 25, 2027y / January / 14},
      {"offered, no answer days", lease_due(42, november), NoticeWindows{OfferWindow{90, 150}, {}, 30},
       DueStatus::offered, std::nullopt, std::nullopt},
      {"accepted, 20 days to send it back", lease_due(42, november, answer_of(Response::accepted, 1, "2026-12-10")), ny,
       DueStatus::signed_lease_due, 20, 2027y / January / 9},
      {"accepted, its 30 days passed", lease_due(42, november, answer_of(Response::accepted, 2, "2026-11-10")), ny,
       DueStatus::signed_lease_due, -10, 2026y / December / 10},
      {"accepted, no signed-back days", lease_due(42, november, answer_of(Response::accepted, 2, "2026-11-10")),
       NoticeWindows{}, DueStatus::signed_lease_due, std::nullopt, std::nullopt},
      {"accepted for a year, sent back",
       lease_due(42, november, answer_of(Response::accepted, 1, "2026-11-20", "2026-11-30")), ny,
       DueStatus::accepted_1yr, std::nullopt, std::nullopt},
      {"accepted for two years, sent back",
       lease_due(42, november, answer_of(Response::accepted, 2, "2026-11-20", "2026-11-30")), ny,
       DueStatus::accepted_2yr, std::nullopt, std::nullopt},
      {"declined", lease_due(42, november, answer_of(Response::declined, std::nullopt, "2026-11-20")), ny,
       DueStatus::declined, std::nullopt, std::nullopt},
      {"withdrawn, 42 days before the end",
       lease_due(42, november, answer_of(Response::withdrawn, std::nullopt, "2026-11-20")), ny, DueStatus::late, 42,
       std::nullopt},
      {"withdrawn, 120 days", lease_due(120, november, answer_of(Response::withdrawn, std::nullopt, "2026-11-20")), ny,
       DueStatus::no_offer, 120, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LeaseStatus status = lease_status(c.lease, c.windows, on);
    // Compared by name, so that a failure prints a readable status.
    EXPECT_EQ(due_status_name(status.status), due_status_name(c.status));
    EXPECT_EQ(status.days_left, c.days_left);
    // The due column stands for two fields, and the status found decides which of them is read.
    EXPECT_EQ(status.status == DueStatus::signed_lease_due ? status.signed_back_due : status.answer_due, c.due);
    if (c.lease.last_offer) {
      EXPECT_EQ(status.offered, date_of_time(c.lease.last_offer->started));
    }
  }
}

// Each offer comes with the newest answer to it, the answers to other offers or leases not.
TEST_F(DueTest, EachOfferComesWithItsNewestAnswer) {
  run_offering(1, 127,
               {handled(1, 10, Lease::apartment, 127, 0, Outcome::printed, 1100),
                handled(2, 13, Lease::apartment, 127, 127, Outcome::printed, 1200, 150.0)});
  OfferAnswer answer = answer_of(Response::declined, std::nullopt, "2026-11-05");
  answer.run = 1;
  answer.seq = 1;
  answer.user = "clerk";
  answer.host = "office";
  answer.recorded = "2026-11-05T10:00:00-05:00";
  database->record_answer(answer);
  // The same object is recorded again with these fields changed. The recorded time stays the same,
  // so it cannot be what marks the newer answer.
  answer.response = Response::accepted;
  answer.term = 1;
  answer.answered = "2026-11-06";
  database->record_answer(answer);  // replaces the first
  answer.seq = 2;
  answer.lease = Lease::garage;
  // The term has to be cleared, because record_answer refuses a declined answer that carries one.
  answer.term = std::nullopt;
  answer.response = Response::declined;
  database->record_answer(answer);  // 13's garage, not its apartment
  const auto due = due_leases(files, prefix, database.get(), 2026y / November / 15, 150);
  int seen = 0;
  for (const DueLease& lease : due) {
    // Leaves the January leases of building 1: account 10's, and the apartment and garage of 13.
    if (lease.building != 1 || lease.exp_code != 127) continue;
    ++seen;
    if (lease.account == 10) {
      ASSERT_TRUE(lease.answer);
      EXPECT_EQ(lease.answer->response, Response::accepted);
      EXPECT_EQ(lease.answer->answered, "2026-11-06");
    } else if (lease.account == 13 && lease.lease == Lease::garage) {
      ASSERT_TRUE(lease.answer);
      EXPECT_EQ(lease.answer->response, Response::declined);
    } else {
      EXPECT_FALSE(lease.answer) << lease.account;
    }
  }
  // Without this count the test would pass even if the loop had skipped every lease.
  EXPECT_EQ(seen, 3);
}

TEST(LeaseStatus, TheStatusesByName) {
  // The names stand in the order of all_due_statuses, as the loop pairs them by position.
  const char* const names[] = {"LATE",          "NO OFFER",      "ANSWER OVERDUE", "OFFERED", "SIGNED LEASE DUE",
                               "ACCEPTED 1-YR", "ACCEPTED 2-YR", "DECLINED"};
  std::size_t i = 0;
  for (const DueStatus status : all_due_statuses) {
    ASSERT_LT(i, std::size(names));
    EXPECT_EQ(due_status_name(status), names[i]);
    EXPECT_EQ(due_status_of(names[i]), status);
    ++i;
  }
  // Catches a status taken off the list; one added is caught by the check inside the loop, before
  // names is read past its end.
  EXPECT_EQ(i, std::size(names));
  EXPECT_EQ(due_status_of("answer overdue"), DueStatus::answer_overdue);
  EXPECT_EQ(due_status_of("Accepted 2-yr"), DueStatus::accepted_2yr);
  // Case does not matter, but spacing does, and part of a name is not enough.
  for (const char* none : {"", "LATER", "NO  OFFER", "ACCEPTED", " LATE"}) EXPECT_FALSE(due_status_of(none)) << none;
}

}  // namespace
}  // namespace renewals::history
