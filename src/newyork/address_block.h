// The tenant's name and address block of the New York letters: the tenant's lines beside the
// landlord's, three printer lines.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "newyork/dates.h"
#include "printer/printer.h"
#include "run/building.h"

namespace renewals::newyork {

/// The tenant's lines under the name: NAME2 first when the tenant has a second name
/// (NAME2-FLAG is not "N"; record ACCT of the second per-building file is read for it), then
/// ADDR-LINE1, followed by " APT:" and the apartment unless the address is the mailing one
/// (ADDR-CODE-NUM 9), then ADDR-LINE2.
std::vector<std::string> tenant_lines(const AddressLines& address, const run::SelectedTenant& tenant,
                                      const run::SecondFile& second);

/// Three printer lines side by side: line i holds left[i] from left_column when there is
/// such a line, and right[i] from right_column when it is not empty; each line is ended.
void print_beside(printer::Printer& out, int left_column, const std::vector<std::string>& left, int right_column,
                  const std::array<std::string_view, 3>& right);

}  // namespace renewals::newyork
