#include "newyork/address_block.h"

#include "data/field.h"
#include "data/layouts.h"

namespace renewals::newyork {

namespace {

/// Mailing code of the address routine: no apartment after the first address line.
constexpr int mailing_code = 9;

}  // namespace

std::vector<std::string> tenant_lines(const AddressLines& address, const run::SelectedTenant& tenant,
                                      const run::SecondFile& second) {
  std::vector<std::string> lines;
  if (tenant.has_name2()) {
    lines.push_back(data::get(second.record(tenant.acct), data::second::name2));
  }
  lines.push_back(address.addr_code_num == mailing_code ? address.addr_line1
                                                        : address.addr_line1 + " APT:" + address.apt_no);
  lines.push_back(address.addr_line2);
  return lines;
}

void print_beside(printer::Printer& out, int left_column, const std::vector<std::string>& left, int right_column,
                  const std::array<std::string_view, 3>& right) {
  for (std::size_t i = 0; i < right.size(); ++i) {
    if (i < left.size()) {
      out.tab(left_column);
      out.text(left[i]);
    }
    if (!right[i].empty()) {
      out.tab(right_column);
      out.text(right[i]);
    }
    out.end_line();
  }
}

}  // namespace renewals::newyork
