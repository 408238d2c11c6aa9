// What a session may change in the office's files: the tenant update's fields of tenant
// records, and the lines of the letter texts. Every other byte stays as it was.
#pragma once

#include <string>
#include <vector>

#include "data/layouts.h"
#include "fuzz_input.h"

namespace renewals::fuzz {

/// Whether byte i of a record of a tenant file may be changed by the tenant update.
inline bool update_field_byte(std::size_t i) {
  struct Range {
    std::size_t offset, width;
  };
  namespace t = data::tenant;
  static constexpr Range written[] = {
      {t::apt_lease_start.offset, 2}, {t::apt_lease_exp.offset, 2},     {t::add_sec.offset, 4},
      {t::recur_amt1.offset, 4},      {t::recur_amt2.offset, 4},        {t::new_apt_rent_start.offset, 2},
      {t::new_apt_rent.offset, 8},    {t::park_lease_exp.offset, 2},    {t::new_park_rent1_start.offset, 2},
      {t::new_park_rent1.offset, 4},  {t::new_park_rent2_start.offset, 2}, {t::new_park_rent2.offset, 4},
  };
  for (const Range& r : written) {
    if (i >= r.offset && i < r.offset + r.width) return true;
  }
  return false;
}

/// Checks a file after a session against its bytes before: name is the file's name after the
/// data path prefix.
inline void check_file(const std::string& name, const std::vector<std::uint8_t>& before,
                       const std::vector<std::uint8_t>& after) {
  const bool tenant_file = name.starts_with("A-APT.") && name != "A-APT.TAB";
  const bool letter_text = name.starts_with("B-APT.LS");
  if (!tenant_file && !letter_text) {
    if (after != before) violated("a file that is only read changed");
    return;
  }
  if (tenant_file && after.size() != before.size()) violated("a tenant file changed its length");
  if (letter_text && after.size() != before.size() &&
      after.size() != data::letter_text::record_count * data::letter_text::record_length) {
    violated("a letter text file changed its length");
  }
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (after[i] == before[i]) continue;
    if (tenant_file) {
      const std::size_t record = i / data::tenant_record_length + 1;
      if (record < data::first_account || !update_field_byte(i % data::tenant_record_length)) {
        violated("a byte of a tenant file that the update does not write changed");
      }
    } else if (i % data::letter_text::record_length == data::letter_text::record_length - 1) {
      violated("the unused last byte of a letter text record changed");
    }
  }
}

}  // namespace renewals::fuzz
