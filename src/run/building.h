// What the scan keeps while a building is open, and the tenant it has selected.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

#include "data/layouts.h"

namespace renewals::run {

/// Values of the building being scanned, texts at full field width.
struct BuildingValues {
  std::string bldg_addr1;                // BLDG-ADDR1
  std::string bldg_addr2;                // BLDG-ADDR2
  std::string landlord_line1;            // LANDLORD-LINE1
  std::string landlord_line2;            // LANDLORD-LINE2
  std::string landlord_line3;            // LANDLORD-LINE3
  std::string landlord_line4;            // LANDLORD-LINE4: its first 12 characters
  std::array<std::string, 5> alt_addr_;  // ALT-ADDR(1..5); use alt_addr()
  std::string owner_name;                // OWNER-NAME
  /// Whether none of the texts above holds a byte a printer takes as a control
  /// (format::free_of_controls), found once when the building is opened: the letters then
  /// print them unlooked-at. False (as a BuildingValues starts) has each looked at as printed.
  bool free_of_controls = false;

  const std::string& alt_addr(int n) const {
    assert(n >= 1 && n <= 5 && "alternate address out of range");
    return alt_addr_[static_cast<std::size_t>(n - 1)];
  }
};

/// The tenant the scan hands to the mode's tenant step.
struct SelectedTenant {
  std::int16_t acct = 0;            // ACCT: account number = record number
  data::TenantFileRecord record{};  // the tenant record as read
  double cur_apt_rent = 0;          // CUR-APT-RENT
  double cur_park_rent = 0;         // CUR-PARK-RENT
  double cur_sec_amt = 0;           // CUR-SEC-AMT

  /// NAME2-FLAG is not "N": NAME2 of the second per-building file is printed under the name.
  bool has_name2() const;
};

}  // namespace renewals::run
