#include "newyork/dates.h"

#include <algorithm>
#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/plain.h"
#include "format/text_number.h"
#include "run/scan.h"

namespace renewals::newyork {

namespace {

/// The last two characters of text (all of it when shorter).
std::string last_two(std::string_view text) {
  return std::string(text.size() <= 2 ? text : text.substr(text.size() - 2));
}

/// The number text of a single: its plain number form without the trailing blank, " 9",
/// " 100".
std::string number_text(float value) {
  std::string text = format::plain_single(value);
  text.pop_back();
  return text;
}

/// The text-to-number value of a part of the expiry date, held as a single.
float single_value(std::string_view text) { return static_cast<float>(format::text_to_number(text)); }

/// A date of the renewal whose year comes from a year value below 10 gets its 7th
/// character, the first digit of the year, as "0": "12/31/ 9" becomes "12/31/09".
void zero_year(std::string& date, float year) {
  if (year < 10 && date.size() >= 7) date[6] = '0';
}

}  // namespace

RenewalDates renewal_dates(std::string_view expire_date) {
  const std::string_view first_six = expire_date.substr(0, std::min<std::size_t>(6, expire_date.size()));
  const std::string year_typed = last_two(expire_date);
  float m = single_value(expire_date.substr(0, std::min<std::size_t>(2, expire_date.size())));
  const float y = single_value(year_typed);
  const float y1 = y + 1;
  const float y2 = y + 2;

  RenewalDates dates;
  dates.end_date_1yr = std::string(first_six) + last_two(number_text(y1));
  zero_year(dates.end_date_1yr, y1);
  dates.end_date_2yr = std::string(first_six) + last_two(number_text(y2));
  zero_year(dates.end_date_2yr, y2);

  std::string year_text = year_typed;
  if (m == 12) {
    m = 0;
    year_text = number_text(y1);
  }
  m = m + 1;
  dates.lease_start_date = last_two(number_text(m)) + "/01/" + last_two(year_text);
  zero_year(dates.lease_start_date, y1);
  return dates;
}

AddressLines address_routine(run::RunContext& context, std::string_view mail_or_building) {
  const data::TenantFileRecord& record = context.tenant.record;
  const run::BuildingValues& building = context.building;

  AddressLines lines;
  lines.addr_code_num =
      static_cast<int>(format::round_to_integer(format::text_to_number(data::get(record, data::tenant::addr_code))));
  lines.addr_line1 = building.bldg_addr1;
  lines.addr_line2 = building.bldg_addr2;
  lines.mailing_used = 0;
  lines.apt_no = data::get(record, data::tenant::apt_no);

  if (lines.addr_code_num >= 1 && lines.addr_code_num <= 5) {
    lines.addr_line1 = building.alt_addr(lines.addr_code_num);
    return lines;
  }
  if (lines.addr_code_num != 9) return lines;  // 0, and 6 to 8, which name no stored line

  const data::TenantFileRecord second = run::read_second_record(context);
  if (context.run.mode == 6 && mail_or_building == "B") return lines;
  lines.addr_line1 = data::get(second, data::second::mail_addr1);
  lines.addr_line2 = data::get(second, data::second::mail_addr2);
  lines.mailing_used = 1;
  if (context.run.mode == 6) lines.apt_no = " ";
  return lines;
}

}  // namespace renewals::newyork
