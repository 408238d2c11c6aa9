/*
 * Builds the page of a renewal letter in two styles that share a heading, an address block with
 * the tenant's current amounts beside it, and stored text printed before and after the new
 * figures. The facts about the tenant are gathered once into CurrentAmounts, and an item counter
 * passes through the address lines so that each line takes the next amount that applies. New
 * figures go through run::offered with the offer pointer on their way to the printer. Neither
 * letter function ends its page: the caller does that with end_regular_letter, and so can still do
 * work between the last line and the sending.
 */
#include "nonauto/letter.h"

#include <optional>

#include "data/field.h"
#include "format/picture.h"
#include "format/plain.h"
#include "newyork/dates.h"
#include "nonauto/amounts.h"
#include "printer/printer.h"
#include "run/letter.h"
#include "run/offer.h"

namespace renewals::nonauto {

namespace {

namespace tenant = data::tenant;
using format::picture;
using format::picture_in_full;

/// PARK-LEASE-EXP read as two characters, to recognise two blanks.
constexpr data::TextField park_lease_exp_text{tenant::park_lease_exp.offset, 2};

/// The single-precision 0.05 above which a new recurring amount is printed.
const double least_recurring_amount = static_cast<double>(0.05f);

// The heading's "BLD:" and "LEASE EXPIRATION:" start at this same column, so the amounts line up
// beneath them.
constexpr int amount_column_at = 50;

using history::Offered;
using run::Letter;

// Leaves the recurring fields at their defaults, which suits the automatic letter;
// print_non_automatic_letter fills them in before it prints the address block.
CurrentAmounts current_amounts(const Letter& letter, LetterStyle style, const newyork::RenewalOptions& options) {
  const run::SelectedTenant& selected = letter.tenant;
  CurrentAmounts amounts;
  amounts.style = style;
  amounts.cur_apt_rent = selected.cur_apt_rent;
  amounts.cur_park_rent = selected.cur_park_rent;
  amounts.cur_sec_amt = selected.cur_sec_amt;
  amounts.apt_lease_expires = data::get(selected.record, tenant::apt_lease_exp) == letter.run.exp_code;
  amounts.garage_lease_expires = garage_lease_expires(selected.record, letter.run.exp_code);
  amounts.include_garage = options.include_garage;
  amounts.apt_sec_mult = options.apt_sec_mult;
  amounts.park_sec_mult = options.park_sec_mult;
  return amounts;
}

void print_heading(const Letter& letter) {
  printer::Printer& out = letter.out;
  const run::BuildingValues& building = letter.building;
  const auto& record = letter.tenant.record;
  const std::string apt_no = data::get(record, tenant::apt_no);

  out.tab(25);
  out.text(building.landlord_line1);
  out.end_line();
  out.tab(25);
  out.text(building.landlord_line2);
  out.tab(61);
  out.text("DATE:");
  out.text(letter.run.letter_date);
  out.end_line();
  out.tab(25);
  out.text(building.landlord_line3);
  out.tab(61);
  out.text("ACCT:");
  out.text(picture(letter.run.bldg, format::pic_3));
  out.text("-");
  out.text(picture(letter.tenant.acct, format::pic_3));
  out.end_line();
  out.tab(28);
  out.text(building.landlord_line4);
  out.tab(61);
  out.text("APT#:");
  out.text(apt_no);
  out.end_line();
  out.end_line();
  out.tab(50);
  out.text("BLD:");
  out.text(building.bldg_addr1);
  out.end_line();
  out.tab(3);
  out.text(data::get(record, tenant::tenant_name));
  // The apartment number follows the name except under address code "9"; the "APT#:" line above
  // carries it in either case.
  if (data::get(record, tenant::addr_code) != "9") {
    out.text("  ");
    out.text(apt_no);
  }
  out.tab(50);
  out.text("LEASE EXPIRATION:");
  out.text(letter.run.expire_date);
  out.end_line();
}

/// Ends an address line with the next item of the current-amount column.
void amount_column(printer::Printer& out, const CurrentAmounts& amounts, int& current_item) {
  // The line is ended even when no item is left, so the address block keeps its height whatever
  // amounts the tenant has.
  out.tab(amount_column_at);
  out.text(next_current_item(amounts, current_item));
  out.end_line();
}

// Three or four lines, depending on NAME2, each asking for the next current amount. There are at
// most three items, so three lines hold them all; with a NAME2 line the items start one line
// higher and the last line stays empty.
void print_address_block(const Letter& letter, const CurrentAmounts& amounts) {
  printer::Printer& out = letter.out;
  const newyork::AddressLines address = newyork::address_routine(letter.building, letter.tenant, letter.second);
  int current_item = 1;
  if (letter.tenant.has_name2()) {
    out.tab(3);
    out.text(data::get(letter.second.record(letter.tenant.acct), data::second::name2));
    amount_column(out, amounts, current_item);
  }
  out.tab(3);
  out.text(address.addr_line1());
  amount_column(out, amounts, current_item);
  out.tab(3);
  out.text(address.addr_line2());
  amount_column(out, amounts, current_item);
  // This line has no address text; it gives a third item its place when there is no NAME2 line.
  amount_column(out, amounts, current_item);
}

// Prints one option as percentage, new rent, new garage rent and additional security, leaving a
// column empty when it does not apply. For example, 5 percent on a rent of 1000 with a multiplier
// of 1 and 1000 of security held gives a rent of about 1050 and additional security of about 50.
void print_option_line(printer::Printer& out, const newyork::RenewalOptions& options, const CurrentAmounts& amounts,
                       float pct, int term, run::Offer* offer) {
  out.tab(23);
  out.text(format::plain_single(pct));
  // The sum and the division are done in single precision and only the result is widened, so 5
  // percent gives the single nearest 1.05. Computing in double could move an amount that lies at a
  // rounding boundary.
  const double factor = static_cast<double>((pct + 100.0f) / 100.0f);

  double apt_security = 0;
  if (amounts.cur_apt_rent != 0 && amounts.apt_lease_expires) {
    const double new_rent = amounts.cur_apt_rent * factor;
    out.tab(30);
    out.text(run::offered(offer, term == 1 ? Offered::rent_1yr : Offered::rent_2yr, new_rent, format::pic_5_2c));
    apt_security = static_cast<double>(options.apt_sec_mult) * new_rent;
  }
  double garage_security = 0;
  if (amounts.cur_park_rent != 0 && options.include_garage && amounts.garage_lease_expires) {
    const double new_garage_rent = amounts.cur_park_rent * factor;
    out.tab(41);
    out.text(run::offered(offer, term == 1 ? Offered::garage_rent_1yr : Offered::garage_rent_2yr, new_garage_rent,
                          format::pic_4_2c));
    // A multiplier of 0 or less adds no garage security, while the new garage rent is still
    // printed.
    if (options.park_sec_mult > 0) garage_security = static_cast<double>(options.park_sec_mult) * new_garage_rent;
  }
  // The security held is one figure for both leases, so it is subtracted once from the sum of the
  // two requirements. A result of 0 or less prints nothing and offers nothing.
  const double additional_security = apt_security + garage_security - amounts.cur_sec_amt;
  if (additional_security > 0) {
    out.tab(53);
    out.text(run::offered(offer, term == 1 ? Offered::security_1yr : Offered::security_2yr, additional_security,
                          format::pic_5_2c));
  }
  out.tab(66);
  out.text("..........");
  out.end_line();
  out.end_line();
}

// The recurring charge and the parking rent share one place on the line, and the recurring charge
// has priority. These amounts have no term of their own and are offered under the one-year kinds.
void print_new_amounts_line(printer::Printer& out, const Mode3Parameters& parameters, const TenantAmounts& amounts,
                            run::Offer* offer) {
  out.text("* NEW ");
  if (amounts.new_apt != 0) {
    out.text("APT-RENT:");
    out.text(run::offered(offer, Offered::rent_1yr, amounts.new_apt, format::pic_4_2c));
    out.text("   ");
  }
  // The limit is the single 0.05 widened to double, slightly more than 0.05, so a new_recur of
  // exactly the double 0.05 is not printed. A recurring amount at or below the limit lets the
  // parking rent take the place.
  if (parameters.recur_setup && amounts.new_recur > least_recurring_amount) {
    out.text(parameters.recur_name);
    out.text(":");
    out.text(run::offered(offer, Offered::recurring_charge, amounts.new_recur, format::pic_4_2c));
    if (offer != nullptr) offer->recurring_name = parameters.recur_name;
    out.text("   ");
  } else if (amounts.new_park != 0) {
    out.text("PARK-RENT:");
    out.text(run::offered(offer, Offered::garage_rent_1yr, amounts.new_park, format::pic_3_2));
    out.text("   ");
  }
  if (amounts.add_sec_due != 0) {
    out.text(" ADDITIONAL SECURITY:");
    out.text(run::offered(offer, Offered::security_1yr, amounts.add_sec_due, format::pic_3_2));
  }
  out.end_line();
}

}  // namespace

bool garage_lease_expires(const data::TenantFileRecord& record, std::int16_t exp_code) {
  const std::int16_t park_lease_exp = data::get(record, tenant::park_lease_exp);
  if (park_lease_exp == exp_code) return true;
  // Two blanks read as a number give 8224, not 0, so an unfilled date has to be recognised through
  // the text view of the same bytes.
  const bool no_garage_date = park_lease_exp == 0 || data::get(record, park_lease_exp_text) == "  ";
  return no_garage_date && data::get(record, tenant::apt_lease_exp) == exp_code;
}

// Resumes at current_item, skips items that do not apply and leaves the counter just past the one
// returned. With no current rent but an expiring garage lease on an automatic letter that includes
// garages, calls starting from 1 return the garage rent (counter 3), the security (counter 4),
// then empty text. The counter must start at 1 for each letter.
std::string next_current_item(const CurrentAmounts& amounts, int& current_item) {
  for (; current_item <= 3; ++current_item) {
    switch (current_item) {
      case 1:
        if (amounts.cur_apt_rent != 0 && amounts.apt_lease_expires) {
          current_item = 2;
          return "CURRENT APT RENT:" + picture_in_full(amounts.cur_apt_rent, format::pic_5_2c);
        }
        break;
      case 2:
        // With a recurring set-up this item replaces the garage rent altogether, and it is shown
        // even when cur_recur is 0.
        if (amounts.style == LetterStyle::non_automatic && amounts.recur_setup) {
          current_item = 3;
          return "CUR-" + amounts.recur_name + ":" + picture_in_full(amounts.cur_recur, format::pic_5_2c);
        }
        if (amounts.cur_park_rent != 0 && !(amounts.style == LetterStyle::automatic && !amounts.include_garage) &&
            amounts.garage_lease_expires) {
          current_item = 3;
          return "CURRENT GAR-RENT:" + picture_in_full(amounts.cur_park_rent, format::pic_5_2c);
        }
        break;
      case 3:
        if (!(amounts.style == LetterStyle::non_automatic && amounts.apt_sec_mult == 0 && amounts.park_sec_mult == 0)) {
          current_item = 4;
          return "CURRENT SECURITY:" + picture_in_full(amounts.cur_sec_amt, format::pic_5_2c);
        }
        break;
      default: break;
    }
  }
  current_item = 4;
  return {};
}

void print_automatic_letter(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, LetterTextPrintout& text,
                            const newyork::RenewalOptions& options, run::Offer* offer) {
  const Letter letter{out, run, building, tenant, second};
  const CurrentAmounts amounts = current_amounts(letter, LetterStyle::automatic, options);
  print_heading(letter);
  print_address_block(letter, amounts);
  text.print_lines(out, 1, 9, 3);
  out.tab(3);
  out.text("A: ONE YEAR AT");
  print_option_line(out, options, amounts, run.pct_1yr, 1, offer);
  // Without a second option nothing is printed in its place, so the remaining text starts two
  // lines higher on the page.
  if (run.pct_2yr != 0) {
    out.tab(3);
    out.text("B: TWO YEAR AT");
    print_option_line(out, options, amounts, run.pct_2yr, 2, offer);
  }
  text.print_lines(out, 10, 46, 3);
}

// The caller must have set amounts.cur_recur beforehand, since the address block shows it. The
// other amounts are completed in place, so after the return the caller holds the same figures that
// were printed and can store them.
void print_non_automatic_letter(printer::Printer& out, const run::RunParameters& run,
                                const run::BuildingValues& building, const run::SelectedTenant& tenant,
                                const run::SecondFile& second, LetterTextPrintout& text,
                                const newyork::RenewalOptions& options, const Mode3Parameters& parameters,
                                TenantAmounts& amounts, run::Offer* offer) {
  const Letter letter{out, run, building, tenant, second};
  CurrentAmounts current = current_amounts(letter, LetterStyle::non_automatic, options);
  current.recur_setup = parameters.recur_setup;
  current.recur_name = parameters.recur_name;
  current.cur_recur = amounts.cur_recur;
  print_heading(letter);
  print_address_block(letter, current);
  text.print_lines(out, 1, 12, 1);
  // Has to come before the new-amounts line, which prints only what it finds in amounts.
  complete_renewal_amounts(amounts, parameters, options.apt_sec_mult, options.park_sec_mult, tenant_basis(tenant));
  print_new_amounts_line(out, parameters, amounts, offer);
  text.print_lines(out, 13, 46, 1);
}

void end_regular_letter(printer::Printer& out) {
  out.form_feed();
  out.end_line();
  out.send(ask::Location::print_regular_letter);
}

void LetterTextPrintout::print_lines(printer::Printer& out, int first, int last, int column) {
  // An empty range returns before the tab, so the printer's position does not change.
  if (first > last) return;
  out.tab(column);  // from wherever the letter is: the block always starts at `column`
  for (const Block& block : blocks_) {
    // The column actually reached must match as well, because the layout depends on where it
    // began. The wording is not compared, so a changed text needs a new start().
    if (block.first == first && block.last == last && block.laid_out.from_column == out.column()) {
      out.print(block.laid_out);
      return;
    }
  }
  // The mark is set after the opening tab, so the kept block leaves that tab out and each later
  // call makes its own before copying.
  const printer::Printer::Mark mark = out.mark();
  for (int n = first; n <= last; ++n) {
    if (n > first) out.tab(column);
    const std::string& line = text_->line(n);
    // Most lines hold no zero byte: they are printed as they stand, without a copy.
    if (line.find('\0') == std::string::npos) {
      out.text(line);
    } else {
      out.text(shown_line(line));
    }
    out.end_line();
  }
  blocks_.push_back({first, last, out.since(mark)});
}

}  // namespace renewals::nonauto
