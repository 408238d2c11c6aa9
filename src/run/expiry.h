// The codes that the run's expiry date answer gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renewals::run {

/// The codes of an accepted expiry date answer.
struct ExpiryCodes {
  std::int16_t exp_code;          // EXP-CODE
  std::int16_t renew_exp_code;    // RENEW-EXP-CODE
  std::int16_t next_month;        // NEXT-MONTH
  std::int16_t next_year;         // NEXT-YEAR
  std::int16_t renew_start_code;  // RENEW-START-CODE
};

/// The answer to "LEASES EXPIRE (MM/DD/YY):" is accepted when its third and sixth characters
/// are "/" and its first two characters give a month from 1 to 12. 12/31/88 gives 1288, 1289,
/// 1, 89, 189; 12/31/99 gives 1299, 1200, 1, 0, 100. The day is not looked at.
std::optional<ExpiryCodes> expiry_codes(std::string_view expire_date);

/// COMMENCE-DATE from NEXT-MONTH and NEXT-YEAR: " 7/01/89", "12/01/00".
std::string commence_date(std::int16_t next_month, std::int16_t next_year);

}  // namespace renewals::run
