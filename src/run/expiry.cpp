/*
 * Packs the month and two-digit year of the typed expiry date into numbers as month * 100 + year,
 * and lays out a first-of-month date as text.
 */
#include "run/expiry.h"

#include "ask/answers.h"
#include "format/plain.h"
#include "format/text.h"
#include "format/text_number.h"

namespace renewals::run {

namespace {

// Text that gives no integer counts as 0, so an unreadable year does not refuse the answer.
std::int16_t text_value(std::string_view text) { return ask::integer_value(text).value_or(0); }

}  // namespace

std::optional<ExpiryCodes> expiry_codes(std::string_view expire_date) {
  if (expire_date.size() < 6 || expire_date[2] != '/' || expire_date[5] != '/') return std::nullopt;
  const double month_value = format::round_to_integer(format::text_to_number(expire_date.substr(0, 2)));
  if (!(month_value >= 1 && month_value <= 12)) return std::nullopt;
  const auto month = static_cast<std::int16_t>(month_value);
  // Taken from the end, so 12/31/1988 gives 88 just as 12/31/88 does.
  const std::string year_text(expire_date.substr(expire_date.size() - 2));
  const std::int16_t year = text_value(year_text);

  ExpiryCodes codes{};
  codes.exp_code = text_value(std::string(expire_date.substr(0, 2)) + year_text);
  codes.renew_exp_code = static_cast<std::int16_t>(month * 100 + year + 1);
  // For 12/99 the sum is 1300, the year having carried into the month; taking off 100 gives 1200.
  if (year == 99) codes.renew_exp_code = static_cast<std::int16_t>(codes.renew_exp_code - 100);
  codes.next_month = static_cast<std::int16_t>(month + 1);
  codes.next_year = year;
  if (codes.next_month == 13) {
    codes.next_month = 1;
    codes.next_year = static_cast<std::int16_t>(codes.next_year + 1);
    if (codes.next_year == 100) codes.next_year = 0;
  }
  codes.renew_start_code = static_cast<std::int16_t>(codes.next_month * 100 + codes.next_year);
  return codes;
}

std::string commence_date(std::int16_t next_month, std::int16_t next_year) {
  // Adding 100 keeps the year's leading zero: 5 becomes 105, then "05".
  return format::last_two(format::number_text(next_month)) + "/01/" +
         format::last_two(format::number_text(next_year + 100L));
}

}  // namespace renewals::run
