#include "newyork/letter.h"

#include <string>
#include <string_view>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "format/plain.h"
#include "format/text.h"
#include "format/text_number.h"
#include "newyork/address_block.h"
#include "newyork/term.h"

namespace renewals::newyork {

void new_york_letter(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                     const run::SelectedTenant& tenant, const run::SecondFile& second, const RenewalOptions& options,
                     const RenewalDates& dates, run::Offer* offer, RunLines* run_lines) {
  const data::TenantFileRecord& record = tenant.record;
  const auto money = [](double value) { return format::figure_in_full(value, format::pic_4_2c); };
  // Line 1: the date; line 2: the name, then the address lines are chosen.
  out.tab(59);
  out.text(run.letter_date);
  out.end_line();
  out.tab(4);
  out.text(data::view(record, data::tenant::tenant_name));
  out.end_line();
  const AddressLines address = address_routine(building, tenant, second);
  const bool mailing = address.addr_code_num == 9;

  // Lines 3 to 5: the name and address block beside the landlord's lines.
  print_beside(out, 4, TenantLines(address, tenant, second), 49, {building.landlord_line1, "", building.landlord_line2},
               building);
  out.end_lines(1);

  // Lines 7 and 8: the building's address and apartment of a tenant written to elsewhere.
  if (mailing) {
    out.tab(10);
    building_text(out, building, building.bldg_addr1);
    out.text(" APT:");
    out.text(address.apt_no());
  }
  out.tab(49);
  building_text(out, building, building.landlord_line3);
  out.end_line();
  if (mailing) {
    out.tab(10);
    building_text(out, building, building.bldg_addr2);
  }
  out.end_line();

  // Line 9: the expiry date as month, day and four-digit year.
  same_for_the_run(out, run_lines, &RunLines::expiry, [&] {
    out.tab(49);
    out.text(format::characters(run.expire_date, 1, 2));
    out.tab(59);
    out.text(format::characters(run.expire_date, 4, 2));
    out.tab(69);
    out.text(expiry_century(run.expire_date) + format::last_two(run.expire_date));
    out.end_line();
    out.end_lines(9);
  });

  // Lines 19 and 20: the current rent and the terms.
  out.tab(10);
  if (data::view(record, data::tenant::status_code) != "G") out.text(money(tenant.cur_apt_rent));
  const TermColumns columns = term_columns(run.printer, run.column_shift);
  TermPercentages* const percentages = run_lines != nullptr ? &run_lines->percentages : nullptr;
  TermResult term = renewal_term(out, run, options, tenant, second, columns, 1, offer, percentages);
  const double total_1yr = term.term_total;
  out.end_line();
  double total_2yr = 0;
  if (run.pct_2yr != 0) {
    term = renewal_term(out, run, options, tenant, second, columns, 2, offer, percentages);
    total_2yr = term.term_total;
  }
  out.end_line();
  const double sm_current = term.sm_current;
  out.end_lines(5);

  // Line 26: building and account.
  out.tab(10);
  out.text(format::PlainInt(run.bldg).view());
  out.text("-");
  out.text(format::PlainInt(tenant.acct).view());
  out.end_line();
  out.end_lines(2);

  // Lines 29 and 30: the security held and the additional security of each term.
  const format::Figure security = money(tenant.cur_sec_amt);
  out.tab(13);
  out.text(security);
  out.tab(43);
  const double difference_1yr = total_1yr - tenant.cur_sec_amt;
  if (difference_1yr >= 0)
    out.text(run::offered(offer, history::Offered::security_1yr, difference_1yr, format::pic_4_2c));
  out.end_line();
  const double difference_2yr = total_2yr - tenant.cur_sec_amt;
  if (difference_2yr >= 0) {
    out.tab(13);
    out.text(security);
    out.tab(43);
    out.text(run::offered(offer, history::Offered::security_2yr, difference_2yr, format::pic_4_2c));
  }
  out.end_line();
  out.end_lines(2);

  // Lines 33 and 34: the current parking amount, the current garage rent.
  if (sm_current != 0) {
    out.tab(70);
    out.text(format::figure_in_full(sm_current, format::pic_3_2));
  }
  out.end_line();
  if (options.include_garage && tenant.cur_park_rent != 0) {
    out.tab(61);
    out.text("GARAGE");
    out.tab(70);
    out.text(format::figure_in_full(tenant.cur_park_rent, format::pic_3_2));
  }
  out.end_line();
  out.end_lines(3);

  // Lines 38 to 44: the renewal dates and the attachments.
  same_for_the_run(out, run_lines, &RunLines::dates, [&] {
    out.tab(31);
    out.text(dates.lease_start_date);
    out.end_line();
    out.end_lines(2);
    out.tab(5);
    out.text(dates.end_date_1yr);
    out.tab(27);
    out.text(dates.end_date_2yr);
    out.end_line();
    out.end_lines(1);
    out.tab(69);
    out.text(format::plain_single(options.lawful_provisions));
    out.end_line();
    out.tab(21);
    out.text(format::plain_single(options.written_agreements));
    out.end_line();
    out.end_lines(23);
  });

  // Line 68: the landlord as agent for the owner; then to the end of the form.
  out.tab(20);
  building_text(out, building, building.landlord_line1);
  out.text(" AAF/");
  building_text(out, building, building.owner_name);
  out.end_line();
  out.end_lines(16);
  out.send(ask::Location::print_new_york);
}

}  // namespace renewals::newyork
