/*
 * Builds a tenant's two or three address lines as views when constructed, then prints them row by
 * row beside the landlord's texts.
 */
#include "newyork/address_block.h"

#include "data/field.h"
#include "data/layouts.h"

namespace renewals::newyork {

namespace {

/// Mailing code of the address routine: no apartment after the first address line.
constexpr int mailing_code = 9;

}  // namespace

TenantLines::TenantLines(const AddressLines& address, const run::SelectedTenant& tenant,
                         const run::SecondFile& second) {
  if (tenant.has_name2()) {
    // The record is read into the member first because the NAME2 view points into it; a copied
    // object's views would still point into the original, hence no copying.
    second_ = second.record(tenant.acct);
    lines_[count_++] = {data::view(second_, data::second::name2)};
  }
  if (address.addr_code_num == mailing_code) {
    lines_[count_++] = {address.addr_line1()};
  } else {
    lines_[count_++] = {address.addr_line1(), " APT:", address.apt_no()};
  }
  lines_[count_++] = {address.addr_line2()};
}

void TenantLines::print(printer::Printer& out, std::size_t i) const {
  for (const std::string_view piece : lines_[i]) {
    if (!piece.empty()) out.text(piece);
  }
}

void print_beside(printer::Printer& out, int left_column, const TenantLines& left, int right_column,
                  const std::array<std::string_view, 3>& right, const run::BuildingValues& building) {
  for (std::size_t i = 0; i < right.size(); ++i) {
    // Without a second name there are two left lines, so the third row carries at most the
    // landlord's text but is still ended.
    if (i < left.size()) {
      out.tab(left_column);
      left.print(out, i);
    }
    if (!right[i].empty()) {
      out.tab(right_column);
      building_text(out, building, right[i]);
    }
    out.end_line();
  }
}

}  // namespace renewals::newyork
