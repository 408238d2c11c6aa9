/*
 * Checks which tenant records a run takes, given the mode's lease rule, the letters typed for the
 * run and the month sought. Each row is turned into run parameters, a mode and a tenant record,
 * and selected must agree with the row's verdict. The rules are constants written out here, not
 * read from the program's mode table, so a change to that table does not reach these cases.
 */
#include <gtest/gtest.h>

#include "data/field.h"
#include "data/layouts.h"
#include "run/mode_table.h"
#include "run/scan.h"

namespace renewals::run {
namespace {

namespace tenant = data::tenant;

/// The selection rule of a mode: the leases it takes and whether it asks the letters.
struct Rule {
  Leases leases;
  // When false, the letters play no part: the mode 5 row with status letters A and pass letters G
  // still takes a tenant whose status and action are both G.
  bool asks_letters = true;
};

/// The rules of the program's modes.
constexpr Rule new_york{Leases::apartment_or_garage_tenant};      // modes 1, 3 and 6
// Takes a garage lease whatever the tenant's status: lease codes 227 and 127 with status A are
// selected here but not under new_york, which wants status G for that.
constexpr Rule automatic{Leases::apartment_or_any_garage};        // mode 2
constexpr Rule market_rent{Leases::apartment};                    // mode 4
// Status G is still required although no letters are asked: a tenant of status A is refused even
// with both leases at 127.
constexpr Rule garage_only{Leases::garage_tenant_garage, false};  // mode 5

struct SelectionCase {
  const char* what;
  Rule rule;
  // The tenant's status must be among these; a blank status needs a blank here, as in "A ".
  const char* status_letters;
  // A tenant whose action code is among these is passed over.
  const char* pass_letters;
  const char* status;
  const char* action;
  // Month times 100 plus the two-digit year: 127 is January 2027 and 227 is February. A 0 never
  // equals the run's code.
  std::int16_t apt_exp;
  std::int16_t park_exp;
  bool selected;
};

class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTable, SelectsAsTheModeAsks) {
  const SelectionCase& c = GetParam();
  RunParameters run;
  Mode mode;
  mode.selection.leases = c.rule.leases;
  mode.asks_letters = c.rule.asks_letters;
  run.status_letters = c.status_letters;
  run.pass_letters = c.pass_letters;
  run.exp_code = 127;
  // Starts zeroed, so only the four fields set below differ from row to row.
  data::TenantFileRecord record{};
  data::set(record, tenant::status_code, c.status);
  data::set(record, tenant::action_code, c.action);
  data::set(record, tenant::apt_lease_exp, c.apt_exp);
  data::set(record, tenant::park_lease_exp, c.park_exp);
  EXPECT_EQ(selected(run, mode, record), c.selected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scan, SelectionTable,
    ::testing::Values(SelectionCase{"status A among AB", new_york, "AB", "", "A", " ", 127, 0, true},
                      SelectionCase{"status B among AB", new_york, "AB", "", "B", " ", 127, 0, true},
                      SelectionCase{"status C not among AB", new_york, "AB", "", "C", " ", 127, 0, false},
                      SelectionCase{"blank status needs a blank letter", new_york, "AB", "", " ", " ", 127, 0, false},
                      SelectionCase{"blank status with a blank letter", new_york, "A ", "", " ", " ", 127, 0, true},
                      SelectionCase{"empty pass letters pass nobody", new_york, "A", "", "A", "X", 127, 0, true},
                      SelectionCase{"action X passed by XY", new_york, "A", "XY", "A", "X", 127, 0, false},
                      SelectionCase{"action Y passed by XY", new_york, "A", "XY", "A", "Y", 127, 0, false},
                      SelectionCase{"action Z not passed by XY", new_york, "A", "XY", "A", "Z", 127, 0, true},
                      SelectionCase{"apartment lease of another month", new_york, "A", "", "A", " ", 227, 0, false},
                      SelectionCase{"garage lease only, mode 2, any status", automatic, "A", "", "A", " ", 227, 127, true},
                      SelectionCase{"garage lease only, mode 1, not garage", new_york, "A", "", "A", " ", 227, 127, false},
                      SelectionCase{"garage lease only, mode 1, garage tenant", new_york, "G", "", "G", " ", 227, 127, true},
                      SelectionCase{"garage lease only, mode 3, garage tenant", new_york, "G", "", "G", " ", 0, 127, true},
                      SelectionCase{"garage lease only, mode 6, not garage", new_york, "A", "", "A", " ", 0, 127, false},
                      SelectionCase{"garage lease only never in mode 4", market_rent, "G", "", "G", " ", 0, 127, false},
                      SelectionCase{"apartment lease in mode 4", market_rent, "A", "", "A", " ", 127, 0, true},
                      SelectionCase{"mode 5 garage tenant with garage lease", garage_only, "", "", "G", "X", 0, 127, true},
                      SelectionCase{"mode 5 ignores the letters", garage_only, "A", "G", "G", "G", 0, 127, true},
                      SelectionCase{"mode 5 not a garage tenant", garage_only, "A", "", "A", " ", 127, 127, false},
                      SelectionCase{"mode 5 garage lease of another month", garage_only, "G", "", "G", " ", 127, 227, false}));
// clang-format on

}  // namespace
}  // namespace renewals::run
