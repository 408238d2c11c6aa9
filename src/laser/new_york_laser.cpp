/*
 * Fills one tenant's sheet from top to bottom with column tabs and line ends, so the count of line
 * ends decides the height of each field. The address lines serve twice: for the name block, and
 * later to choose whether the building's address is printed. The renewal terms run before the
 * security lines, which subtract the current security from the totals renewal_term returns.
 * Run-wide lines go through same_for_the_run, while the tenant's own figures stay outside it.
 */
#include "laser/new_york_laser.h"

#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "format/plain.h"
#include "format/text.h"
#include "format/text_number.h"
#include "newyork/address_block.h"
#include "newyork/term.h"

namespace renewals::laser {

void laser_new_york_letter(printer::Printer& out, run::RunParameters& run, const run::BuildingValues& building,
                           const run::SelectedTenant& selected, const run::SecondFile& second,
                           const newyork::RenewalOptions& options, const newyork::RenewalDates& dates,
                           printer::LaserState& laser, run::Offer* offer, newyork::RunLines* run_lines) {
  namespace tenant = data::tenant;
  const data::TenantFileRecord& record = selected.record;
  const std::string_view apt_no = data::view(record, tenant::apt_no);
  const auto at = [&out](int column, const auto& text) {  // a text or a figure
    out.tab(column);
    out.text(text);
  };
  // Must be set before term_columns reads it below, since the columns of both term lines come from
  // it.
  run.column_shift = 3;

  // The date, the tenant's and the landlord's blocks.
  out.end_line();
  at(70, run.letter_date);
  out.end_line();
  out.end_line();
  out.end_line();
  at(8, data::view(record, tenant::tenant_name));
  out.tab(49);
  newyork::building_text(out, building, building.landlord_line1);
  out.text(" AAF");
  out.end_line();
  const newyork::AddressLines address = newyork::address_routine(building, selected, second);
  newyork::print_beside(out, 8, newyork::TenantLines(address, selected, second), 49,
                        {building.owner_name, building.landlord_line2, building.landlord_line3}, building);
  out.end_line();

  // The expiry date.
  newyork::same_for_the_run(out, run_lines, &newyork::RunLines::expiry, [&] {
    // This block may be kept and reused for later tenants, so it may use only run-wide values; a
    // tenant's field here would repeat on other letters.
    at(46, format::characters(run.expire_date, 1, 2));
    at(51, format::characters(run.expire_date, 4, 2));
    at(56, newyork::expiry_century(run.expire_date) + format::last_two(run.expire_date));
    out.end_line();
    out.end_lines(7);
  });

  // The renewal terms.
  out.tab(10);
  if (data::view(record, tenant::status_code) != "G")
    out.text(format::figure_in_full(selected.cur_apt_rent, format::pic_4_2c));
  const newyork::TermColumns columns = newyork::term_columns(run.printer, run.column_shift);
  newyork::TermPercentages* const percentages = run_lines != nullptr ? &run_lines->percentages : nullptr;
  newyork::TermResult term = newyork::renewal_term(out, run, options, selected, second, columns, 1, offer, percentages);
  const double total_1yr = term.term_total;
  out.end_line();
  // Stays 0 without a two-year term, so a security of 1150.00 gives a difference of -1150.00 below
  // and an empty column.
  double total_2yr = 0;
  if (run.pct_2yr != 0) {
    term = newyork::renewal_term(out, run, options, selected, second, columns, 2, offer, percentages);
    total_2yr = term.term_total;
  }
  // Comes from the last term that ran, the second when there is one.
  const double sm_current = term.sm_current;
  out.end_lines(6);

  // The building and account, with the building's address for a tenant written to elsewhere.
  at(10, format::PlainInt(run.bldg).view());
  out.text("-");
  out.text(format::PlainInt(selected.acct).view());
  // Both branches end two lines, so the fields below keep their height whichever is taken.
  if (address.mailing_used == 1) {
    out.tab(25);
    newyork::building_text(out, building, building.bldg_addr1);
    out.text(" APT:");
    out.text(apt_no);
    out.end_line();
    out.tab(25);
    newyork::building_text(out, building, building.bldg_addr2);
    out.end_line();
  } else {
    out.end_line();
    out.end_line();
  }
  out.end_line();
  out.end_line();

  // The security and the current garage.
  at(11, format::figure_in_full(selected.cur_sec_amt, format::pic_4_2c));
  out.tab(42);
  // A total of 1200.00 against a security of 1150.00 prints 50.00; against 1250.00 the difference
  // is -50.00 and nothing is printed.
  const double difference_1yr = total_1yr - selected.cur_sec_amt;
  if (difference_1yr >= 0) {
    out.text(run::offered(offer, history::Offered::security_1yr, difference_1yr, format::pic_4_2c));
  }
  const double difference_2yr = total_2yr - selected.cur_sec_amt;
  if (difference_2yr >= 0) {
    at(59, run::offered(offer, history::Offered::security_2yr, difference_2yr, format::pic_4_2c));
  }
  out.end_line();
  out.end_line();
  // Only the figure is conditional; the line end always follows, which keeps the garage line in
  // place.
  if (sm_current != 0) at(7, format::figure_in_full(sm_current, format::pic_3_2));
  out.end_line();
  if (options.include_garage && selected.cur_park_rent != 0) {
    at(29, "GARAGE");
    at(48, format::figure_in_full(selected.cur_park_rent, format::pic_3_2));
  }
  out.end_line();
  out.end_line();

  // The renewal dates and the attachments.
  newyork::same_for_the_run(out, run_lines, &newyork::RunLines::dates, [&] {
    at(30, dates.lease_start_date);
    out.end_line();
    out.end_line();
    out.end_line();
    at(5, dates.end_date_1yr);
    at(27, dates.end_date_2yr);
    out.end_line();
    out.end_line();
    at(69, format::plain_single(options.lawful_provisions));
    out.end_line();
    at(21, format::plain_single(options.written_agreements));
    out.form_feed();
  });
  // Follows the form feed, so it sets the start of the next page and not of this one.
  printer::vertical_position(out, laser, laser.top_margin);
  printer::horizontal_position(out, laser, 1);
  out.send(ask::Location::print_laser_new_york);
}

}  // namespace renewals::laser
