#include "newyork/dates.h"

#include <algorithm>
#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/plain.h"
#include "format/text.h"
#include "format/text_number.h"

namespace renewals::newyork {

namespace {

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
  const std::string year_typed = format::last_two(expire_date);
  float m = single_value(expire_date.substr(0, std::min<std::size_t>(2, expire_date.size())));
  const float y = single_value(year_typed);
  const float y1 = y + 1;
  const float y2 = y + 2;

  RenewalDates dates;
  // Taking the last two characters also handles the turn of a century: for 99, y1 is 100 and its
  // text ends in "00", which zero_year leaves alone because 100 is not below 10.
  dates.end_date_1yr = std::string(first_six) + format::last_two(format::single_number_text(y1));
  zero_year(dates.end_date_1yr, y1);
  dates.end_date_2yr = std::string(first_six) + format::last_two(format::single_number_text(y2));
  zero_year(dates.end_date_2yr, y2);

  std::string year_text = year_typed;
  // December becomes month 0 so that the common step below makes it 1, and the year text moves on
  // with it: 12/31/89 starts " 1/01/90". Other months keep the year as typed.
  if (m == 12) {
    m = 0;
    year_text = format::single_number_text(y1);
  }
  m = m + 1;
  dates.lease_start_date = format::last_two(format::single_number_text(m)) + "/01/" + format::last_two(year_text);
  zero_year(dates.lease_start_date, y1);
  return dates;
}

AddressLines address_routine(const run::BuildingValues& building, const run::SelectedTenant& tenant,
                             const run::SecondFile& second, MailingAddress mailing) {
  const data::TenantFileRecord& record = tenant.record;
  AddressLines lines;
  lines.addr_code_num =
      static_cast<int>(format::round_to_integer(format::text_to_number(data::view(record, data::tenant::addr_code))));
  const bool alternative = lines.addr_code_num >= 1 && lines.addr_code_num <= 5;
  // The lines are taken where they lie, not copied.
  lines.line1_ = alternative ? building.alt_addr(lines.addr_code_num) : building.bldg_addr1;
  lines.line2_ = building.bldg_addr2;
  lines.mailing_used = 0;
  lines.apt_no_ = data::view(record, data::tenant::apt_no);

  if (alternative) return lines;
  if (lines.addr_code_num != 9) return lines;  // 0, and 6 to 8, which name no stored line

  const data::TenantFileRecord mail = second.record(tenant.acct);
  if (mailing == MailingAddress::building_lines) return lines;
  lines.mail_ = mail;
  lines.from_mail_ = true;
  lines.mailing_used = 1;
  if (mailing == MailingAddress::lines_without_apartment) lines.apt_no_ = " ";
  return lines;
}

std::string expiry_century(std::string_view expire_date) {
  return format::text_to_number(format::last_two(expire_date)) <= 80 ? "20" : "19";
}

}  // namespace renewals::newyork
