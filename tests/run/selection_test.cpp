#include <gtest/gtest.h>

#include "data/field.h"
#include "data/layouts.h"
#include "run/scan.h"

namespace renewals::run {
namespace {

namespace tenant = data::tenant;

struct SelectionCase {
  const char* what;
  int mode;
  const char* status_letters;
  const char* pass_letters;
  const char* status;
  const char* action;
  std::int16_t apt_exp;
  std::int16_t park_exp;
  bool selected;
};

class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTable, SelectsAsTheModeAsks) {
  const SelectionCase& c = GetParam();
  RunParameters run;
  run.mode = static_cast<std::int16_t>(c.mode);
  run.status_letters = c.status_letters;
  run.pass_letters = c.pass_letters;
  run.exp_code = 127;
  data::TenantFileRecord record{};
  data::set(record, tenant::status_code, c.status);
  data::set(record, tenant::action_code, c.action);
  data::set(record, tenant::apt_lease_exp, c.apt_exp);
  data::set(record, tenant::park_lease_exp, c.park_exp);
  EXPECT_EQ(selected(run, record), c.selected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scan, SelectionTable,
    ::testing::Values(SelectionCase{"status A among AB", 1, "AB", "", "A", " ", 127, 0, true},
                      SelectionCase{"status B among AB", 1, "AB", "", "B", " ", 127, 0, true},
                      SelectionCase{"status C not among AB", 1, "AB", "", "C", " ", 127, 0, false},
                      SelectionCase{"blank status needs a blank letter", 1, "AB", "", " ", " ", 127, 0, false},
                      SelectionCase{"blank status with a blank letter", 1, "A ", "", " ", " ", 127, 0, true},
                      SelectionCase{"empty pass letters pass nobody", 1, "A", "", "A", "X", 127, 0, true},
                      SelectionCase{"action X passed by XY", 1, "A", "XY", "A", "X", 127, 0, false},
                      SelectionCase{"action Y passed by XY", 1, "A", "XY", "A", "Y", 127, 0, false},
                      SelectionCase{"action Z not passed by XY", 1, "A", "XY", "A", "Z", 127, 0, true},
                      SelectionCase{"apartment lease of another month", 1, "A", "", "A", " ", 227, 0, false},
                      SelectionCase{"garage lease only, mode 2, any status", 2, "A", "", "A", " ", 227, 127, true},
                      SelectionCase{"garage lease only, mode 1, not garage", 1, "A", "", "A", " ", 227, 127, false},
                      SelectionCase{"garage lease only, mode 1, garage tenant", 1, "G", "", "G", " ", 227, 127, true},
                      SelectionCase{"garage lease only, mode 3, garage tenant", 3, "G", "", "G", " ", 0, 127, true},
                      SelectionCase{"garage lease only, mode 6, not garage", 6, "A", "", "A", " ", 0, 127, false},
                      SelectionCase{"garage lease only never in mode 4", 4, "G", "", "G", " ", 0, 127, false},
                      SelectionCase{"apartment lease in mode 4", 4, "A", "", "A", " ", 127, 0, true},
                      SelectionCase{"mode 5 garage tenant with garage lease", 5, "", "", "G", "X", 0, 127, true},
                      SelectionCase{"mode 5 ignores the letters", 5, "A", "G", "G", "G", 0, 127, true},
                      SelectionCase{"mode 5 not a garage tenant", 5, "A", "", "A", " ", 127, 127, false},
                      SelectionCase{"mode 5 garage lease of another month", 5, "G", "", "G", " ", 127, 227, false}));
// clang-format on

}  // namespace
}  // namespace renewals::run
