// A tenant's answer to an offer on record: which offer it answers, each refusal, and a later
// answer replacing an earlier one, over a history of a few runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "history_reports.h"
#include "offer_answer.h"
#include "support/temp_folder.h"

namespace renewals::datatool {
namespace {

using namespace std::chrono;
using history::Lease;
using history::Offered;
using history::Response;

// A tenant of building 1 as a run records it. Each item in offered is used as an index into the
// tenant's offers and gets the amount 1000; an item not listed keeps its default, which stands for
// no offer of that term.
history::TenantHandled handled(int seq, std::int16_t acct, Lease lease, std::vector<Offered> offered) {
  history::TenantHandled tenant;
  tenant.seq = seq;
  tenant.building = 1;
  tenant.account = acct;
  tenant.tenant_name = "TENANT " + std::to_string(acct);
  tenant.lease = lease;
  tenant.apt_lease_exp = 127;
  tenant.park_lease_exp = 127;
  for (const Offered item : offered) tenant.offered[static_cast<std::size_t>(item)].amount = 1000;
  return tenant;
}

// Every test gets a fresh folder and database holding the same three runs, so an answer recorded
// by one test is not seen by another.
class OfferAnswers : public ::testing::Test {
 protected:
  // The order of the runs matters, since the tests name them by number. Run 3 offers 1-10 one term
  // after run 1 offered it two, so the last offer and an earlier one can be told apart by their
  // terms.
  void SetUp() override {
    database =
        history::Database::open(folder.path() / "RENEWALS.DB", history::Access::read_write, history::Journal::rollback);
    // Run 1 (mode 1, 11/15/26): 1-10 both terms, 1-11 one term, 1-12 its garage.
    run("2026-11-15T09:00:00-05:00", false,
        {handled(1, 10, Lease::apartment, {Offered::rent_1yr, Offered::rent_2yr}),
         handled(2, 11, Lease::apartment, {Offered::rent_1yr}),
         handled(3, 12, Lease::garage, {Offered::garage_rent_1yr})});
    // Run 2, a check run: 1-13.
    run("2026-11-20T09:00:00-05:00", true, {handled(1, 13, Lease::apartment, {Offered::rent_1yr})});
    // Run 3 (12/01/26): 1-10 again, one term only; 1-14 passed.
    auto passed = handled(2, 14, Lease::apartment, {});
    // The tenant is on record in run 3 but was offered nothing, so an answer from 1-14 has to be
    // refused.
    passed.outcome = history::Outcome::passed;
    run("2026-12-01T09:00:00-05:00", false, {handled(1, 10, Lease::apartment, {Offered::rent_1yr}), passed});
  }

  // Records one whole run: begun, its tenants committed in a single batch, then ended as completed
  // at the time it started. The database gives the run its number.
  void run(const std::string& started, bool check, const std::vector<history::TenantHandled>& tenants) {
    history::RunStart start;
    start.started = started;
    start.mode = 1;
    start.check = check;
    start.exp_code = 127;
    const std::int64_t number = database->begin_run(start);
    history::Batch batch;
    batch.tenants = tenants;
    database->commit(number, batch);
    database->end_run(number, history::RunEnd{started, history::RunOutcome::completed, {}});
  }

  // Answers as a fixed user and host on a fixed day, so the tests do not depend on the clock. A
  // request without a day of its own is dated by today, 12/20/26, unless it repeats an acceptance
  // already recorded.
  AnswerOutcome answer(AnswerRequest request) {
    history::Session who;
    who.user = "clerk";
    who.host = "office";
    return record_offer_answer(*database, request, today, who, "2026-12-20T10:00:00-05:00");
  }

  const year_month_day today = 2026y / December / 20;
  testing::TempFolder folder;
  // Declared after folder, so it is destroyed first and the database is closed before its folder
  // is removed.
  std::unique_ptr<history::Database> database;
};

// Run, lease, answer day and signed-back day are left unset, so record_offer_answer has to find
// the offer and the day itself.
AnswerRequest request(std::int16_t acct, Response response, std::optional<int> term = std::nullopt) {
  AnswerRequest r;
  r.building = 1;
  r.account = acct;
  r.response = response;
  r.term = term;
  return r;
}

// Changes a copy of the request and returns it, so a table entry can set further fields within one
// expression.
template <typename Change>
AnswerRequest with(AnswerRequest r, Change change) {
  change(r);
  return r;
}

// Every case runs against the same database. As none of them may record anything, their order does
// not matter, and one check after the loop covers them all.
TEST_F(OfferAnswers, EachRefusalInOneLineAndNothingRecorded) {
  struct Case {
    const char* what;
    AnswerRequest request;
    const char* refusal;
  };
  // Without a run, the last offer counts: 1-10 accepting a 2-year term is refused because run 3
  // offered one year only, though run 1 offered both. Likewise an answer on 11/30/26 is too early
  // for run 3's offer of 12/01/26.
  const Case cases[] = {
      {"no offer on record", request(99, Response::declined), "tenant 1-99 has no offer on record"},
      {"only a check run's", request(13, Response::declined), "tenant 1-13 has no offer on record"},
      {"only passed", request(14, Response::declined), "tenant 1-14 has no offer on record"},
      {"a check run asked for", with(request(13, Response::declined), [](auto& r) { r.run = 2; }),
       "run 2 was a check run"},
      {"a run not on record", with(request(10, Response::declined), [](auto& r) { r.run = 9; }), "no run 9"},
      {"not in the run asked for", with(request(11, Response::declined), [](auto& r) { r.run = 3; }),
       "tenant 1-11 has no offer in run 3"},
      {"a lease not offered", with(request(12, Response::declined), [](auto& r) { r.lease = Lease::apartment; }),
       "no offer of its apartment lease"},
      {"a garage not offered", with(request(11, Response::declined), [](auto& r) { r.lease = Lease::garage; }),
       "no offer of its garage lease"},
      {"a term not offered", request(10, Response::accepted, 2), "the offer of run 3 made tenant 1-10 no 2-year term"},
      {"a garage term not offered", request(12, Response::accepted, 2), "no 2-year term for its garage lease"},
      {"accepted without a term", request(10, Response::accepted), "accepted needs --term"},
      {"a term with declined", request(10, Response::declined, 1), "--term goes only with accepted"},
      {"signed back with withdrawn",
       with(request(10, Response::withdrawn), [](auto& r) { r.signed_back = 2026y / December / 10; }),
       "--signed-back goes only with accepted"},
      {"before the offer", with(request(10, Response::accepted, 1), [](auto& r) { r.on = 2026y / November / 30; }),
       "12/01/26"},
      {"in the future", with(request(10, Response::declined), [](auto& r) { r.on = 2026y / December / 21; }),
       "the answer's day 12/21/26 is in the future"},
      {"signed back in the future",
       with(request(10, Response::accepted, 1), [](auto& r) { r.signed_back = 2026y / December / 21; }),
       "the signed-back day 12/21/26 is in the future"},
      {"signed back before the answer",
       with(request(10, Response::accepted, 1),
            [](auto& r) {
              // Both days lie between the offer, 12/01/26, and today, 12/20/26, so only their
              // order can cause the refusal.
              r.on = 2026y / December / 10;
              r.signed_back = 2026y / December / 5;
            }),
       "is before the answer's day 12/10/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnswerOutcome outcome = answer(c.request);
    ASSERT_TRUE(outcome.refused.has_value());
    // Only a part of the message is compared, so a case names just the words that tell its refusal
    // from the others.
    EXPECT_NE(outcome.refused->find(c.refusal), std::string::npos) << *outcome.refused;
    EXPECT_EQ(outcome.refused->find('\n'), std::string::npos);
  }
  EXPECT_TRUE(database->offer_answers().empty());
}

// Unlike the refusals, these cases do record: the second and third both add an answer to run 1.
TEST_F(OfferAnswers, TheOfferAnsweredAndWhatIsRecorded) {
  struct Case {
    const char* what;
    AnswerRequest request;
    std::int64_t run;
    int seq;
    Lease lease;
    std::string answered;
  };
  // With nothing more asked for, 1-10 is matched to run 3, while 1-12 is matched to its garage
  // offer in run 1, where it was third. The middle case must name run 1, the only one that offered
  // 1-10 a 2-year term.
  const Case cases[] = {
      {"the last offer", request(10, Response::accepted, 1), 3, 1, Lease::apartment, "2026-12-20"},
      {"the run asked for",
       with(request(10, Response::accepted, 2),
            [](auto& r) {
              r.run = 1;
              r.on = 2026y / November / 15;  // the day of the offer itself
            }),
       1, 1, Lease::apartment, "2026-11-15"},
      {"the lease of the last offer", request(12, Response::declined), 1, 3, Lease::garage, "2026-12-20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnswerOutcome outcome = answer(c.request);
    ASSERT_FALSE(outcome.refused.has_value()) << *outcome.refused;
    EXPECT_EQ(outcome.answer.run, c.run);
    EXPECT_EQ(outcome.answer.seq, c.seq);
    EXPECT_EQ(outcome.answer.lease, c.lease);
    EXPECT_EQ(outcome.answer.answered, c.answered);
    EXPECT_EQ(outcome.answer.user, "clerk");
    EXPECT_EQ(outcome.answer.host, "office");
    const auto stored = database->offer_answers(c.run);
    ASSERT_FALSE(stored.empty());
    // By the third case run 1 holds two answers, so the one just given is looked for at the end of
    // the list.
    EXPECT_EQ(stored.back(), outcome.answer) << "the history holds what was said";
  }
}

// Three answers to the same offer of run 3: declined on 12/05, accepted on 12/08, then accepted
// again with the day the lease came back.
TEST_F(OfferAnswers, ALaterAnswerReplacesTheEarlierAndBothStay) {
  ASSERT_FALSE(answer(with(request(10, Response::declined), [](auto& r) { r.on = 2026y / December / 5; })).refused);
  const AnswerOutcome accepted =
      answer(with(request(10, Response::accepted, 1), [](auto& r) { r.on = 2026y / December / 8; }));
  ASSERT_FALSE(accepted.refused);
  // The outcome carries the answer it replaces, and answer_said puts that one's response and day
  // into words.
  ASSERT_TRUE(accepted.before);
  EXPECT_EQ(accepted.before->response, Response::declined);
  EXPECT_NE(answer_said(accepted).find("; replaces declined, on 12/05/26"), std::string::npos) << answer_said(accepted);
  // The signed lease sent back: without --on the acceptance keeps its day.
  const AnswerOutcome signed_back =
      answer(with(request(10, Response::accepted, 1), [](auto& r) { r.signed_back = 2026y / December / 18; }));
  ASSERT_FALSE(signed_back.refused);
  // The day stays 12/08 and does not become today, 12/20: repeating an acceptance to add the
  // signed-back day must not move the acceptance.
  EXPECT_EQ(signed_back.answer.answered, "2026-12-08");
  EXPECT_EQ(signed_back.answer.signed_back, "2026-12-18");
  const auto all = database->offer_answers(3);
  // A replaced answer is neither deleted nor overwritten. Each answer is a row of its own, and the
  // ids rise in the order given.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_LT(all[0].id, all[1].id);
  EXPECT_LT(all[1].id, all[2].id);
}

// The list of answers: the replaced one marked, and said so under the table.
TEST_F(OfferAnswers, TheListMarksTheAnswersReplaced) {
  ASSERT_FALSE(answer(with(request(10, Response::declined), [](auto& r) { r.on = 2026y / December / 5; })).refused);
  ASSERT_FALSE(answer(request(10, Response::accepted, 1)).refused);
  const auto answers = database->offer_answers();
  ASSERT_EQ(answers.size(), 2u);
  std::vector<AnswerRow> rows(2);
  for (std::size_t i = 0; i < 2; ++i) {
    rows[i].answer = answers[i];
    // Both rows get the same tenant row; the checks below look only at the answers' own columns
    // and the note.
    rows[i].offer = database->tenants({}).back();
  }
  // The report does not work out which answer was replaced; whoever builds the rows sets the mark,
  // the earlier answer here.
  rows[0].replaced = true;
  const std::string table = answers_report(rows, ReportFormat::table);
  EXPECT_NE(table.find(" declined*  "), std::string::npos) << table;
  EXPECT_NE(table.find(" accepted   1 12/20/26          clerk"), std::string::npos) << table;
  EXPECT_TRUE(table.ends_with("* replaced by a later answer to the same offer, which counts\n")) << table;
  // With no row marked, the note under the table has to go as well as the star.
  rows[0].replaced = false;
  EXPECT_EQ(answers_report(rows, ReportFormat::table).find("replaced"), std::string::npos);
}

// A tenant is written as building-account, with buildings 1 to 198 and accounts 10 to 998. Leading
// zeros are taken up to three digits, so 001-010 is 1-10 but 0001-10 is refused; lists, ranges,
// signs and missing parts are refused too.
TEST(OfferAnswerWords, TheTenantAndTheAnswer) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::int16_t, std::int16_t>> tenant;
  };
  const Case cases[] = {
      {"1-10", std::pair<std::int16_t, std::int16_t>{1, 10}},
      {"001-010", std::pair<std::int16_t, std::int16_t>{1, 10}},
      {"198-998", std::pair<std::int16_t, std::int16_t>{198, 998}},
      {"0-10", std::nullopt},
      {"199-10", std::nullopt},
      {"1-9", std::nullopt},
      {"1-999", std::nullopt},
      {"1-10..12", std::nullopt},
      {"1,10", std::nullopt},
      {"", std::nullopt},
      {"-10", std::nullopt},
      {"1-", std::nullopt},
      {"0001-10", std::nullopt},
      {"1-+10", std::nullopt},
  };
  // An empty optional equals only another empty one, so this single comparison checks both the
  // values read and the refusals.
  for (const Case& c : cases) EXPECT_EQ(tenant_of(c.text), c.tenant) << c.text;
  EXPECT_EQ(response_of("accepted"), Response::accepted);
  EXPECT_EQ(response_of("withdrawn"), Response::withdrawn);
  // The words are matched exactly, so a capital letter makes the answer unknown.
  EXPECT_FALSE(response_of("Accepted"));
}

}  // namespace
}  // namespace renewals::datatool
