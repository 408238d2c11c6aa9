// The renewal amounts of a non-automatic run and the tenant record they are written into.
#include "nonauto/amounts.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/field.h"
#include "nonauto/office.h"
#include "platform/error.h"

namespace renewals::nonauto {
namespace {

namespace tenant = data::tenant;

/// One tenant's amounts: the run's percentages and multipliers, the tenant, what was typed,
/// and what completing the amounts must give (to the cent).
struct AmountCase {
  const char* what;
  // Zero means different things for the two rents: at 0 % the apartment rent becomes the current
  // 1000.00, while parking at 0 % leaves the new parking amounts at 0. A percentage or multiplier
  // of 99 computes nothing and keeps what is in typed.
  float apt_rent_pct, park_rent_pct, apt_sec_mult, park_sec_mult;
  // Positions as the cases use them: current apartment rent, current parking total, security held,
  // rent of space 1, rent of space 2, garage flag. The lists are positional, so a new member in
  // the middle of TenantBasis would shift the values here.
  TenantBasis basis;
  // new_apt comes first, then the two parking spaces and their sum, and add_sec_due is last; {}
  // means nothing was typed.
  TenantAmounts typed;
  double new_apt;
  // Singles, because the record holds each new parking rent in four bytes. The increase is
  // rounded, not the sum: 10 % of 33.33 adds 3.33, and the result keeps whatever error a single
  // has.
  float new_park1, new_park2;
  // add_sec_due is the multiplied new rents less the security held: 1050.00 x 1 plus 170.50 x 2 is
  // 1391.00, and less 1000.00 that leaves 391.00. A difference of 0.10 or below, negative ones
  // included, gives 0, while 0.11 is charged.
  double new_park, add_sec_due;
};

class AmountTable : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTable, Completed) {
  const AmountCase& c = GetParam();
  Mode3Parameters parameters;
  parameters.apt_rent_pct = c.apt_rent_pct;
  parameters.park_rent_pct = c.park_rent_pct;
  // Each case works on its own copy of the typed amounts, since complete_renewal_amounts changes
  // its first argument in place.
  TenantAmounts amounts = c.typed;
  complete_renewal_amounts(amounts, parameters, c.apt_sec_mult, c.park_sec_mult, c.basis);
  // The doubles are compared with a tolerance because cents such as 1265.36 have no exact binary
  // form; the two singles below must match exactly, which pins down how the sum is narrowed.
  EXPECT_NEAR(amounts.new_apt, c.new_apt, 1e-9) << c.what;
  EXPECT_EQ(amounts.new_park1, c.new_park1) << c.what;
  EXPECT_EQ(amounts.new_park2, c.new_park2) << c.what;
  EXPECT_NEAR(amounts.new_park, c.new_park, 1e-9) << c.what;
  EXPECT_NEAR(amounts.add_sec_due, c.add_sec_due, 1e-9) << c.what;
  EXPECT_EQ(amounts.new_recur, 0) << c.what;
}

constexpr TenantBasis rent_1000{1000.0, 0, 1000.0, 0, 0, false};
constexpr TenantBasis rent_1234_50{1234.50, 0, 0, 0, 0, false};
constexpr TenantBasis parking_75_80{0, 155.0, 0, 75.0f, 80.0f, false};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTable,
    ::testing::Values(
        AmountCase{"5 % of 1000", 5, 0, 0, 0, rent_1000, {}, 1050.0, 0, 0, 0, 0},
        AmountCase{"2.5 % of 1,234.50: the increase 30.8625 rounds to 30.86", 2.5f, 0, 0, 0, rent_1234_50, {}, 1265.36, 0, 0, 0, 0},
        AmountCase{"0 % gives the current rent", 0, 0, 0, 0, rent_1000, {}, 1000.0, 0, 0, 0, 0},
        AmountCase{"a garage tenant gets no apartment rent", 10, 0, 0, 0, {1000.0, 80.0, 0, 80.0f, 0, true}, {}, 0, 0, 0, 0, 0},
        AmountCase{"no current apartment rent", 10, 0, 0, 0, {0, 0, 0, 0, 0, false}, {}, 0, 0, 0, 0, 0},
        AmountCase{"a typed apartment rent stays", 99, 0, 0, 0, rent_1000, {1111.11, 0, 0, 0, 0, 0, 0}, 1111.11, 0, 0, 0, 0},
        AmountCase{"10 % of 75.00 and 80.00", 0, 10, 0, 0, parking_75_80, {}, 0, 82.50f, 88.00f, 170.50, 0},
        AmountCase{"PARK-RENT1 0: no parking rent is increased", 0, 10, 0, 0, {0, 80.0, 0, 0, 80.0f, false}, {}, 0, 0, 0, 0, 0},
        AmountCase{"only space 1", 0, 10, 0, 0, {0, 75.0, 0, 75.0f, 0, false}, {}, 0, 82.50f, 0, 82.50, 0},
        AmountCase{"parking 0 % increases nothing", 0, 0, 0, 0, parking_75_80, {}, 0, 0, 0, 0, 0},
        AmountCase{"typed parking rents stay", 0, 99, 0, 0, parking_75_80, {0, 90.0f, 95.0f, 185.0, 0, 0, 0}, 0, 90.0f, 95.0f, 185.0, 0},
        // 33.33f is 33.330001831...; its increase 3.3330002f rounds to 3.33; the double sum
        // 36.660001831... is stored as the single nearest to it, 36.660003662109375, one step
        // above the single nearest to 36.66.
        AmountCase{"parking increase rounded to cents, the sum stored as a single", 0, 10, 0, 0, {0, 33.33, 0, 33.33f, 0, false}, {}, 0, 36.660003662109375f, 0, 36.660003662109375, 0},
        AmountCase{"security 1.5 x 1050.00 less 1000.00", 5, 0, 1.5f, 0, rent_1000, {}, 1050.0, 0, 0, 0, 575.00},
        AmountCase{"an excess of ten cents is no additional security", 5, 0, 1.5f, 0, {1000.0, 0, 1574.90, 0, 0, false}, {}, 1050.0, 0, 0, 0, 0},
        AmountCase{"an excess of eleven cents is", 5, 0, 1.5f, 0, {1000.0, 0, 1574.89, 0, 0, false}, {}, 1050.0, 0, 0, 0, 0.11},
        AmountCase{"security held above what is required", 5, 0, 1.0f, 0, {1000.0, 0, 2000.0, 0, 0, false}, {}, 1050.0, 0, 0, 0, 0},
        AmountCase{"apartment and parking security added", 5, 10, 1.0f, 2.0f, {1000.0, 155.0, 1000.0, 75.0f, 80.0f, false}, {}, 1050.0, 82.50f, 88.00f, 170.50, 391.00},
        AmountCase{"parking multiplier 0 adds no parking security", 5, 10, 1.0f, 0, {1000.0, 155.0, 1000.0, 75.0f, 80.0f, false}, {}, 1050.0, 82.50f, 88.00f, 170.50, 50.00},
        AmountCase{"a typed additional security stays", 5, 0, 99, 0, rent_1000, {0, 0, 0, 0, 0, 0, 250.0}, 1050.0, 0, 0, 0, 250.0},
        AmountCase{"no security typed under 99 is 0", 5, 10, 1.5f, 99, rent_1000, {}, 1050.0, 0, 0, 0, 0}));
// clang-format on

/// The recurring charge of a run with a recurring set-up.
struct RecurringCase {
  const char* what;
  float recur_pct;
  // A single, so 12.34f widens to a value slightly off 12.34; the expected amount for that case
  // therefore starts from the widened single and adds the rounded 0.86.
  float cur_recur;
  // Put into new_recur before the call. It survives under a percentage of 99: 31.00 typed stays
  // 31.00 although the current charge is 25.00.
  double typed;
  double new_recur;
};

class RecurringAmountTable : public ::testing::TestWithParam<RecurringCase> {};

TEST_P(RecurringAmountTable, Completed) {
  const RecurringCase& c = GetParam();
  Mode3Parameters parameters;
  parameters.recur_setup = true;
  parameters.recur_code = "B";
  parameters.recur_pct = c.recur_pct;
  parameters.park_rent_pct = 0;
  TenantAmounts amounts;
  amounts.cur_recur = c.cur_recur;
  amounts.new_recur = c.typed;
  // The tenant has parking rents of 75.00 and 80.00 here so that the check for no new parking rent
  // means something; both multipliers are 0, which keeps security out of the picture.
  complete_renewal_amounts(amounts, parameters, 0, 0, {0, 155.0, 0, 75.0f, 80.0f, false});
  EXPECT_NEAR(amounts.new_recur, c.new_recur, 1e-9) << c.what;
  EXPECT_EQ(amounts.new_park, 0) << c.what << ": no parking rent with a recurring set-up";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Amounts, RecurringAmountTable,
    ::testing::Values(RecurringCase{"10 % of 25.00", 10, 25.0f, 0, 27.50},
                      RecurringCase{"the increase is rounded to cents: 7 % of 12.34 is 0.8638", 7, 12.34f, 0, static_cast<double>(12.34f) + 0.86},
                      RecurringCase{"a tenant without the charge gets none", 10, 0, 0, 0},
                      RecurringCase{"a typed amount stays", 99, 25.0f, 31.0, 31.0}));
// clang-format on

TEST(CurrentRecurring, TheSlotWhoseCodeMatches) {
  test::TenantEntry entry = test::tenant();
  entry.recur_code1 = "A";
  entry.recur_amt1 = 10.0f;
  entry.recur_code2 = "B";
  entry.recur_amt2 = 25.0f;
  Mode3Parameters parameters;
  parameters.recur_code = "B";
  EXPECT_EQ(current_recurring(test::tenant_record(entry), parameters), 25.0f);
  parameters.recur_code = "A";
  EXPECT_EQ(current_recurring(test::tenant_record(entry), parameters), 10.0f);
  parameters.recur_code = "C";
  EXPECT_EQ(current_recurring(test::tenant_record(entry), parameters), 0.0f);
  entry.recur_code2 = "A";
  parameters.recur_code = "A";
  EXPECT_EQ(current_recurring(test::tenant_record(entry), parameters), 10.0f) << "the first slot wins";
}

// ---------------------------------------------------------------------------------------
// The updated record.

struct UpdateFixture : ::testing::Test {
  test::TenantEntry entry = test::tenant();
  Mode3Parameters parameters;
  // A code is the month times 100 plus the two-digit year: 2 x 100 + 27 = 227 starts the new
  // lease, and 1 x 100 + 28 = 128 ends it.
  const RenewalCodes codes{227, 128};  // the month after 01/27 and 01/28

  void SetUp() override {
    entry.recur_code1 = "A";
    entry.recur_amt1 = 10.0f;
    entry.recur_code2 = "B";
    entry.recur_amt2 = 25.0f;
    entry.park_rent1 = 75.0f;
    entry.park_rent2 = 80.0f;
    entry.park_lease_exp = 127;
    parameters.recur_setup = true;
    // The code sits in the second slot, so an update that ignored the codes and used the first
    // slot would fail.
    parameters.recur_code = "B";
  }

  /// The offsets of the fields written.
  static std::vector<std::size_t> written(std::initializer_list<std::pair<std::size_t, std::size_t>> fields) {
    std::vector<std::size_t> offsets;
    for (const auto& [offset, width] : fields) {
      for (std::size_t i = 0; i < width; ++i) offsets.push_back(offset + i);
    }
    return offsets;
  }

  /// Every byte outside offsets is the record's own.
  static void expect_kept(const data::TenantFileRecord& before, const data::TenantFileRecord& after,
                          const std::vector<std::size_t>& offsets) {
    // Comparing byte by byte also covers the parts of the record that have no named field in these
    // tests. Bytes on the list are skipped, not checked, so their values need checks of their own.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (std::find(offsets.begin(), offsets.end(), i) != offsets.end()) continue;
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
};

TEST_F(UpdateFixture, EveryRenewalFieldWritten) {
  const data::TenantFileRecord before = test::tenant_record(entry);
  TenantAmounts amounts;
  amounts.new_apt = 1050.0;
  amounts.new_park1 = 82.5f;
  amounts.new_park2 = 88.0f;
  amounts.new_park = 170.5;
  amounts.add_sec_due = 575.0;
  amounts.new_recur = 27.5;
  const data::TenantFileRecord after = updated_tenant_record(before, amounts, parameters, codes);

  EXPECT_EQ(data::get(after, tenant::new_apt_rent_start), 227);
  EXPECT_EQ(data::get(after, tenant::new_apt_rent), 1050.0);
  EXPECT_EQ(data::get(after, tenant::apt_lease_start), 227);
  EXPECT_EQ(data::get(after, tenant::apt_lease_exp), 128);
  EXPECT_EQ(data::get(after, tenant::new_park_rent1_start), 227);
  EXPECT_EQ(data::get(after, tenant::new_park_rent1), 82.5f);
  EXPECT_EQ(data::get(after, tenant::park_lease_exp), 128);
  EXPECT_EQ(data::get(after, tenant::new_park_rent2_start), 227);
  EXPECT_EQ(data::get(after, tenant::new_park_rent2), 88.0f);
  EXPECT_EQ(data::get(after, tenant::add_sec), 575.0f);
  EXPECT_EQ(data::get(after, tenant::recur_amt2), 27.5f);
  EXPECT_EQ(data::get(after, tenant::recur_amt1), 10.0f);
  // The current rents are not changed; every byte outside the written fields is kept.
  EXPECT_EQ(data::get(after, tenant::apt_rent), 1000.0);
  EXPECT_EQ(data::get(after, tenant::park_rent1), 75.0f);
  // Eleven fields and 36 bytes in all. A field added to the update must be listed here with its
  // offset and width, or its changed bytes fail the comparison.
  expect_kept(before, after,
              written({{197, 2},
                       {199, 8},
                       {143, 2},
                       {145, 2},
                       {238, 2},
                       {240, 4},
                       {230, 2},
                       {250, 2},
                       {252, 4},
                       {157, 4},
                       {179, 4}}));
  // 1050 as an MBF double: exponent 0x8B, fraction 0x03 0x40 ...: 1050 = 1.025390625 x 2^10.
  const std::vector<std::uint8_t> mbf_1050{0, 0, 0, 0, 0, 0x40, 0x03, 0x8B};
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 199, after.begin() + 207), mbf_1050);
  // 227 as int16: 0xE3 0x00.
  EXPECT_EQ(after[197], 0xE3);
  EXPECT_EQ(after[198], 0x00);
}

TEST_F(UpdateFixture, NoNewAmountRewritesTheRecordUnchanged) {
  const data::TenantFileRecord before = test::tenant_record(entry);
  // The codes are passed as usual, yet no date moves: lease dates and start dates are written only
  // along with a new amount.
  EXPECT_EQ(updated_tenant_record(before, TenantAmounts{}, parameters, codes), before);
}

TEST_F(UpdateFixture, FieldsWhoseConditionIsFalseKeepPendingValues) {
  data::TenantFileRecord before = test::tenant_record(entry);
  data::set(before, tenant::new_apt_rent, 999.0);  // pending from an earlier run
  data::set(before, tenant::new_park_rent2, 77.0f);
  TenantAmounts amounts;
  amounts.new_park1 = 82.5f;
  // The total equals space 1 alone. That is enough to move the parking lease's expiry to 128,
  // while the fields of space 2 keep the pending 77.00.
  amounts.new_park = 82.5;  // space 2 not renewed
  const data::TenantFileRecord after = updated_tenant_record(before, amounts, parameters, codes);
  EXPECT_EQ(data::get(after, tenant::new_apt_rent), 999.0);
  EXPECT_EQ(data::get(after, tenant::new_park_rent2), 77.0f);
  EXPECT_EQ(data::get(after, tenant::apt_lease_exp), 127);
  EXPECT_EQ(data::get(after, tenant::park_lease_exp), 128);
  expect_kept(before, after, written({{238, 2}, {240, 4}, {230, 2}}));
}

TEST_F(UpdateFixture, RecurringAmountGoesIntoTheSlotWhoseCodeMatches) {
  TenantAmounts amounts;
  amounts.new_recur = 27.5;
  parameters.recur_code = "A";
  const data::TenantFileRecord before = test::tenant_record(entry);
  data::TenantFileRecord after = updated_tenant_record(before, amounts, parameters, codes);
  EXPECT_EQ(data::get(after, tenant::recur_amt1), 27.5f);
  expect_kept(before, after, written({{175, 4}}));

  // entry is only the source for tenant_record, so the record has to be built again for the change
  // to take effect.
  entry.recur_code1 = "B";  // both slots carry the code: the first wins
  parameters.recur_code = "B";
  after = updated_tenant_record(test::tenant_record(entry), amounts, parameters, codes);
  EXPECT_EQ(data::get(after, tenant::recur_amt1), 27.5f);
  EXPECT_EQ(data::get(after, tenant::recur_amt2), 25.0f);

  parameters.recur_code = "C";  // neither slot: nothing changes
  EXPECT_EQ(updated_tenant_record(test::tenant_record(entry), amounts, parameters, codes), test::tenant_record(entry));
}

TEST_F(UpdateFixture, AmountTooLargeToStoreIsRefused) {
  const data::TenantFileRecord before = test::tenant_record(entry);
  TenantAmounts amounts;
  // An MBF double ends near 1.7e38, far below the range of the C++ double that carries the amount,
  // so the conversion has to be able to fail.
  amounts.new_apt = 1e300;
  // Written as try and catch because the error code is checked too, which EXPECT_THROW cannot do;
  // ADD_FAILURE reports the case in which nothing is thrown.
  try {
    (void)updated_tenant_record(before, amounts, parameters, codes);
    ADD_FAILURE() << "an apartment rent of 1e300 was stored";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::overflow);
  }
  // Starting from empty amounts each time leaves one oversized value per call, so an earlier one
  // cannot cause the throw.
  amounts = TenantAmounts{};
  amounts.add_sec_due = 1e39;  // beyond a single
  EXPECT_THROW((void)updated_tenant_record(before, amounts, parameters, codes), OperationError);
  amounts = TenantAmounts{};
  // This reaches the record only because the fixture's code B matches a slot; with a code in
  // neither slot the amount would not be stored.
  amounts.new_recur = 1e39;
  EXPECT_THROW((void)updated_tenant_record(before, amounts, parameters, codes), OperationError);
}

}  // namespace
}  // namespace renewals::nonauto
