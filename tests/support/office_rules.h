// What a session may change in the office's files: the tenant update writes its fields of the
// tenant records, and the letter editor the lines of a letter text. Every other byte of every
// file stays as it was, whatever happens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/layouts.h"

namespace renewals::testing {

/// Whether byte i (from 0) of a tenant record is one that the tenant update writes.
inline bool written_by_update(std::size_t i) {
  namespace t = data::tenant;
  struct Range {
    std::size_t offset, width;
  };
  static constexpr Range written[] = {
      {t::apt_lease_start.offset, 2}, {t::apt_lease_exp.offset, 2},        {t::add_sec.offset, 4},
      {t::recur_amt1.offset, 4},      {t::recur_amt2.offset, 4},           {t::new_apt_rent_start.offset, 2},
      {t::new_apt_rent.offset, 8},    {t::park_lease_exp.offset, 2},       {t::new_park_rent1_start.offset, 2},
      {t::new_park_rent1.offset, 4},  {t::new_park_rent2_start.offset, 2}, {t::new_park_rent2.offset, 4},
  };
  for (const Range& r : written) {
    if (i >= r.offset && i < r.offset + r.width) return true;
  }
  return false;
}

/// The first change of a file (name after the data path prefix) from before to after that no
/// run or edit makes, described ("A-APT.1 byte 2449"), or "" when there is none. A letter text
/// shorter than its seven records may grow to them when it is saved.
inline std::string unexpected_change(const std::string& name, const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after) {
  const bool tenant_file = name.starts_with("A-APT.") && name != "A-APT.TAB";
  const bool letter_text = name.starts_with("B-APT.LS");
  const std::size_t full_letter_text = data::letter_text::record_count * data::letter_text::record_length;
  if (after.size() != before.size() && !(letter_text && after.size() == full_letter_text)) {
    return name + " length " + std::to_string(after.size()) + " instead of " + std::to_string(before.size());
  }
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    bool may_change = false;
    if (tenant_file) {
      may_change = i / data::tenant_record_length + 1 >= data::first_account &&
                   written_by_update(i % data::tenant_record_length);
    } else if (letter_text) {
      may_change = i % data::letter_text::record_length != data::letter_text::record_length - 1;
    }
    if (!may_change) return name + " byte " + std::to_string(i);
  }
  return {};
}

}  // namespace renewals::testing
