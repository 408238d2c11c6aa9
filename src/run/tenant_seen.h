// A tenant handled by a run as the scan saw it: its record as read and what its letter
// offered. The history's row is made of it where the history is written, off the scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/layouts.h"
#include "history/records.h"

namespace renewals::run {

struct TenantSeen {
  int seq = 0;
  std::int16_t building = 0;
  std::int16_t account = 0;
  data::TenantFileRecord record{};  ///< as the scan read it
  bool amounts_loaded = true;       ///< CUR-APT-RENT, CUR-PARK-RENT and CUR-SEC-AMT were taken from it
  history::Lease lease = history::Lease::apartment;
  history::OfferedAmounts offered{};
  std::optional<double> current_recurring;
  std::string recurring_name;
  history::Outcome outcome = history::Outcome::printed;
  history::PassedBy passed_by = history::PassedBy::none;
  std::string pdf_file;  ///< the name of the tenant's own PDF, when one was written
};

/// The history's row: the record's fields as the history keeps them (texts in UTF-8 from code
/// page 437 without their trailing blanks, the current amounts as the scan loads them).
history::TenantHandled handled(const TenantSeen& seen);

}  // namespace renewals::run
