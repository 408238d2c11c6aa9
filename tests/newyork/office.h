// A small office in memory for the tests of the New York letters: one building with its
// header records, tenants of every kind and their second per-building records; and the
// golden forms.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/golden.h"
#include "support/office_builder.h"

namespace renewals::newyork::test {

/// The golden forms of tests/newyork/golden.
inline constexpr testing::GoldenFiles golden{"newyork"};

/// The plain tenant of the golden forms: account 10, apartment 4B, rent 1,000.00 and
/// security 950.00, the lease expiring in January 2027, with a second name and a mailing
/// address on its second record; zero bytes in the fields it leaves.
testing::TenantEntry tenant();

/// Building 1 at 125 West 86th Street, without tenants.
testing::BuildingEntry building();

/// The office: the building table (building 1 only, dated 12/15/26), and building 1 with
/// the tenants.
testing::OfficeEntry office(const std::vector<testing::TenantEntry>& tenants);

/// A printer line of texts at their columns (counted from 1), without its line end.
std::string at_columns(std::initializer_list<std::pair<int, const char*>> items);

}  // namespace renewals::newyork::test
