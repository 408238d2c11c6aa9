// Whole runs of every mode over the demo office, as the operator answers them: the answers of
// one run from the mode prompt to the "E" that leaves the program.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ask/locations.h"

namespace renewals::app::test {

struct Scenario {
  const char* name;
  std::vector<std::string> answers;
  /// An operation that the run must reach (a check that the run did what it is named for).
  ask::Location reaches;
  /// The run writes the tenant files (mode 3 with the update).
  bool updates = false;
};

inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

inline const std::vector<Scenario>& scenarios() {
  using L = ask::Location;
  static const std::vector<Scenario> all = {
      {"mode1_regular",
       {"1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "R", "N", "Y", "E"},
       L::print_new_york},
      {"mode1_laser",
       {"1", "A", "N", "ABG", "", "01/31/27", "3", "5", "0", "Y", "1", "0", "Y", "L", "1", "150", "Y", "150", "N", "E"},
       L::print_laser_new_york},
      {"mode2", {"2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y", "E"}, L::print_regular_letter},
      {"mode3_update",
       {"3", "A", "N", "ABG", "", "01/31/27", "Y", "5", "10", "1.5", "1", "Y", "E"},
       L::write_tenant_record,
       true},
      {"mode3_update_typed",
       {"3",    "1",   "1",    "N",    "ABG", "",  "01/31/27", "Y",   "99",  "99",   "99",   "99",  "Y",
        "9000", "100", "Y",    "9000", "100", "Y", "9000",     "200", "100", "Y",    "9000", "200", "150",
        "100",  "Y",   "9000", "200",  "100", "Y", "200",      "100", "Y",   "9000", "100",  "Y",   "E"},
       L::write_tenant_record,
       true},
      {"mode3_no_update",
       {"3", "A", "N", "ABG", "", "01/31/27", "N", "5", "10", "1.5", "1", "Y", "E"},
       L::print_regular_letter},
      {"mode4", {"4", "A", "N", "ABG", "", "01/31/27", "2", "5", "3", "Y", "E"}, L::print_lease_form},
      {"mode5", {"5", "A", "N", "01/31/27", "250", "Y", "E"}, L::print_lease_form},
      {"mode6",
       {"6", "A", "N", "ABG", "", "01/31/27", "3", "5", "N", "1", "1", "0", "Y", "1", "M", "E"},
       L::print_state_form},
      {"editor", {"C2", "3", "DEAR TENANT, YOUR LEASE IS DUE FOR RENEWAL.", "P", "E", "E"}, L::write_letter_editor},
  };
  return all;
}

/// The scenario of that name; throws std::logic_error for another name.
inline const Scenario& named_scenario(const std::string& name) {
  for (const Scenario& s : scenarios()) {
    if (name == s.name) return s;
  }
  throw std::logic_error("no scenario " + name);
}

}  // namespace renewals::app::test
