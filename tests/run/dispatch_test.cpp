// The scan's hand-over of a selected tenant to the mode's tenant step, over a run context in
// memory: the tally and its pages, the session's list, the rows the run records, the tenant's
// own PDF and the progress line.
#include "run/dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/field.h"
#include "data/layouts.h"
#include "printer/tenant_pages.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::run {
namespace {

using testing::MemoryFileSystem;
using testing::RunHarness;

/// What a tenant step does in a case: print (and send what it printed), or pass the tenant
/// as the modes do.
struct StepCase {
  const char* name;
  bool prints;
  bool sends;
  bool nothing_to_offer;
  bool passed_at_typed_rent;
  // Expected:
  int tenants_printed;
  bool last_printed;
  std::optional<NotPrinted> listed_as;  ///< nullopt: printed
  bool row;
  history::Outcome outcome;
  history::PassedBy passed_by;
};

/// The tenant pages watched by the printer: the labels it was given and the files it ended.
class RecordedPages final : public printer::TenantPages {
 public:
  void sent(std::string_view) override {}
  void job_ended() override {}
  void tenant_begins(const printer::TenantLabel& tenant) override { begun.push_back(tenant); }
  std::string tenant_ends() override {
    ++ended;
    return "tenant-" + std::to_string(begun.back().account) + ".pdf";
  }
  void tenant_dropped() override { ++dropped; }

  std::vector<printer::TenantLabel> begun;
  int ended = 0;
  int dropped = 0;
};

struct DispatchFixture : ::testing::Test {
  MemoryFileSystem files;
  std::unique_ptr<RunHarness> harness;
  std::vector<TenantSeen> rows;
  Mode mode;

  void SetUp() override {
    harness = std::make_unique<RunHarness>("office/", files);
    harness->run.bldg = 3;
    harness->run.thru_bldg = 5;
    harness->run.exp_code = 127;
    harness->tenant.acct = 12;
    data::set(harness->tenant.record, data::tenant::tenant_name, "ALMA RIOS");
    data::set(harness->tenant.record, data::tenant::apt_lease_exp, std::int16_t{127});
    // The rows the run records, copied as a check run's review copies them.
    harness->history.copy_tenants_to(&rows);
  }

  /// A tenant step that does what c says.
  void step_of(const StepCase& c) {
    mode.tenant_step = [c](RunContext& context) {
      if (c.prints) context.printer.text("DEAR TENANT");
      if (c.sends) context.printer.send(ask::Location::print_regular_letter);
      context.offer.nothing_to_offer = c.nothing_to_offer;
      context.offer.passed_at_typed_rent = c.passed_at_typed_rent;
    };
  }
};

class StepOutcomes : public DispatchFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepOutcomes, TallyListAndRow) {
  const StepCase& c = GetParam();
  step_of(c);
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  dispatch.hand_over(true);

  EXPECT_EQ(tally.tenants_printed, c.tenants_printed);
  EXPECT_EQ(tally.pages, static_cast<std::size_t>(c.tenants_printed));
  ASSERT_EQ(tally.last_printed.has_value(), c.last_printed);
  if (c.last_printed) {
    EXPECT_EQ(tally.last_printed->bldg, 3);
    EXPECT_EQ(tally.last_printed->acct, 12);
  }
  ASSERT_EQ(tally.listed_seen.size(), 1U);
  EXPECT_EQ(tally.listed_seen.begin()->second, c.listed_as);

  ASSERT_EQ(rows.size(), c.row ? 1U : 0U);
  if (c.row) {
    EXPECT_EQ(rows[0].seq, 1);
    EXPECT_EQ(rows[0].building, 3);
    EXPECT_EQ(rows[0].account, 12);
    EXPECT_EQ(rows[0].outcome, c.outcome);
    EXPECT_EQ(rows[0].passed_by, c.passed_by);
    EXPECT_EQ(rows[0].lease, history::Lease::apartment);
    EXPECT_EQ(data::get(rows[0].record, data::tenant::tenant_name),
              data::get(harness->tenant.record, data::tenant::tenant_name));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepOutcomes,
    ::testing::Values(StepCase{"printed_and_sent", true, true, false, false, 1, true, std::nullopt, true,
                               history::Outcome::printed, history::PassedBy::none},
                      // Printed but not all sent (the run may still end before): counted, not yet the last
                      // printed, and no row until its pages are out.
                      StepCase{"printed_not_sent", true, false, false, false, 1, false, std::nullopt, false,
                               history::Outcome::printed, history::PassedBy::none},
                      StepCase{"passed", false, false, false, false, 0, false, NotPrinted::passed, false,
                               history::Outcome::passed, history::PassedBy::none},
                      StepCase{"nothing_to_offer", false, false, true, false, 0, false, NotPrinted::nothing_to_offer,
                               true, history::Outcome::passed, history::PassedBy::nothing_to_offer},
                      StepCase{"passed_at_typed_rent", false, false, false, true, 0, false, NotPrinted::passed, true,
                               history::Outcome::passed, history::PassedBy::typed_99}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(DispatchFixture, TenantsNotListedLeaveTheListAloneAndRowsNeedARunThatRecords) {
  step_of({"printed_and_sent", true, true, false, false, 0, false, std::nullopt, false, {}, {}});
  harness->history.copy_tenants_to(nullptr);
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  dispatch.hand_over(false);
  EXPECT_EQ(tally.tenants_printed, 1);
  EXPECT_TRUE(tally.listed_seen.empty());
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(harness->history.next_seq(), 1) << "no row took a place";
}

TEST_F(DispatchFixture, PagesAreFormFeedsFromTheStartOrOneATenantAtLeast) {
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  // What the scan start sends after the dispatch is made counts (form feeds count once
  // they reach the printer).
  harness->printer.form_feed();
  harness->printer.form_feed();
  harness->printer.send(ask::Location::print_regular_letter);
  mode.tenant_step = [](RunContext& context) {
    context.printer.text("A");
    context.printer.form_feed();
    context.printer.send(ask::Location::print_regular_letter);
  };
  dispatch.hand_over(false);
  EXPECT_EQ(tally.pages, 3U);
  // Tenants that print no form feed still count a page each once they outnumber the feeds.
  mode.tenant_step = [](RunContext& context) { context.printer.text("B"); };
  for (int i = 0; i < 4; ++i) dispatch.hand_over(false);
  EXPECT_EQ(tally.tenants_printed, 5);
  EXPECT_EQ(tally.pages, 5U);

  // A form feed printed but not sent is not a page yet; those sent before the dispatch was
  // made are not this scan's.
  harness->printer.form_feed();
  dispatch.count_pages();
  EXPECT_EQ(tally.pages, 5U);
  ScanTally later;
  TenantDispatch second(harness->context, mode, later);
  second.count_pages();
  EXPECT_EQ(later.pages, 0U);
}

TEST_F(DispatchFixture, ActionLetterPassIsARowWithTheRecordAsRead) {
  harness->context.offer.nothing_to_offer = true;  // left by the tenant before
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  dispatch.record_action_letter_pass();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].outcome, history::Outcome::passed);
  EXPECT_EQ(rows[0].passed_by, history::PassedBy::action_letter);
  EXPECT_EQ(rows[0].account, 12);
  EXPECT_FALSE(harness->context.offer.nothing_to_offer) << "the offer of the tenant before is not this one's";
  EXPECT_EQ(tally.tenants_printed, 0);
}

TEST_F(DispatchFixture, TenantFileWrittenOnlyForATenantWhosePagesWereSent) {
  RecordedPages pages;
  harness->printer.watch(&pages);
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  step_of({"printed_and_sent", true, true, false, false, 0, false, std::nullopt, false, {}, {}});
  dispatch.hand_over(false);
  ASSERT_EQ(pages.begun.size(), 1U);
  EXPECT_EQ(pages.begun[0].building, 3);
  EXPECT_EQ(pages.begun[0].account, 12);
  EXPECT_EQ(pages.begun[0].name.substr(0, 9), "ALMA RIOS");
  EXPECT_EQ(pages.begun[0].run.rfind("run started ", 0), 0U) << pages.begun[0].run;
  EXPECT_EQ(pages.ended, 1);
  EXPECT_EQ(pages.dropped, 0);

  // A step that prints nothing leaves no file.
  step_of({"passed", false, false, false, false, 0, false, std::nullopt, false, {}, {}});
  dispatch.hand_over(false);
  EXPECT_EQ(pages.begun.size(), 2U);
  EXPECT_EQ(pages.ended, 1);
  EXPECT_EQ(pages.dropped, 1);

  // A step that ends by an exception (the operator's "E") leaves none either.
  mode.tenant_step = [](RunContext& context) {
    context.printer.text("PART");
    throw ask::RunAbandoned();
  };
  EXPECT_THROW(dispatch.hand_over(false), ask::RunAbandoned);
  EXPECT_EQ(pages.ended, 1);
  EXPECT_EQ(pages.dropped, 2);
  harness->printer.watch(nullptr);
}

TEST_F(DispatchFixture, ProgressLineOnRow25OfAnInteractiveScreen) {
  harness->terminal.set_interactive(true);
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  dispatch.building_opened();
  EXPECT_EQ(harness->terminal.row_trimmed(25), "BUILDING 3 OF 5   LETTERS 0");
  step_of({"printed_and_sent", true, true, false, false, 0, false, std::nullopt, false, {}, {}});
  harness->run.bldg = 4;
  dispatch.building_opened();
  dispatch.hand_over(false);
  // Within a quarter of a second of the building's line the count waits for the next one.
  EXPECT_EQ(harness->terminal.row_trimmed(25), "BUILDING 4 OF 5   LETTERS 0");
  harness->run.bldg = 5;
  dispatch.building_opened();
  EXPECT_EQ(harness->terminal.row_trimmed(25), "BUILDING 5 OF 5   LETTERS 1");
}

TEST_F(DispatchFixture, NoProgressLineWhenScripted) {
  ScanTally tally;
  TenantDispatch dispatch(harness->context, mode, tally);
  dispatch.building_opened();
  EXPECT_EQ(harness->terminal.row_trimmed(25), "");
}

}  // namespace
}  // namespace renewals::run
