/*
 * Runs the state form from its questions to the printed sheets. The dialogue fills the run
 * parameters, options and Mode6State and empties the lines kept from an earlier run; it must come
 * before the first tenant step. For each tenant the step builds one Sheet and prints it once per
 * copy, sending each copy separately. Sheet::print moves down the form by position commands,
 * calling row for the one-year and two-year offers. The run-wide lines are laid out by the first
 * sheet and kept in Mode6State for the rest.
 */
#include "laser/state_form.h"

#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "format/plain.h"
#include "format/round.h"
#include "format/text.h"
#include "format/text_number.h"
#include "newyork/address_block.h"

namespace renewals::laser {

namespace {

namespace tenant = data::tenant;

/// The smallest additional security that is printed: 0.01 as held in single precision.
constexpr float least_security = 0.01f;

// Holds references to its inputs, so it must not outlive the tenant step that creates it. It also
// writes through them: to the laser position, the kept lines and the percentages in state, and to
// the security multiplier in options.
class Sheet {
 public:
  Sheet(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
        const run::SelectedTenant& tenant, const run::SecondFile& second, Mode6State& state,
        newyork::RenewalOptions& options, run::Offer* offer)
      : out_(out),
        run_(run),
        building_(building),
        tenant_(tenant),
        second_(second),
        state_(state),
        options_(options),
        offer_(offer) {}

  void print();

 private:
  void vertical(std::int16_t pos) { printer::vertical_position(out_, state_.laser, pos); }
  void horizontal(std::int16_t pos) { printer::horizontal_position(out_, state_.laser, pos); }
  void at(int column, std::string_view text) {
    out_.tab(column);
    out_.text(text);
  }
  void at(int column, const format::Figure& figure) {
    out_.tab(column);
    out_.text(figure);
  }
  void row(float rate_pct, int term, const format::Figure& cur_apt_rent_text);
  /// One of the building's texts at column (newyork::building_text).
  void building_at(int column, std::string_view text) {
    out_.tab(column);
    newyork::building_text(out_, building_, text);
  }
  /// Prints what lay_out prints, laid out by the run's first sheet into kept and copied
  /// from there after.
  template <typename LayOut>
  void same_for_the_run(std::optional<printer::Printer::LaidOut> FormLines::*kept, const LayOut& lay_out) {
    // An empty optional means that no sheet of this run has laid the block out yet. Once filled,
    // lay_out is no longer called, so it must use only run-wide values and must not move the laser
    // position: a copied block would leave state_.laser unchanged.
    std::optional<printer::Printer::LaidOut>& lines = state_.form_lines.*kept;
    if (lines.has_value()) {
      out_.print(*lines);
      return;
    }
    // The mark is taken before lay_out runs, so that since returns just what lay_out printed.
    const printer::Printer::Mark mark = out_.mark();
    lay_out();
    lines = out_.since(mark);
  }

  printer::Printer& out_;
  const run::RunParameters& run_;
  const run::BuildingValues& building_;
  const run::SelectedTenant& tenant_;
  const run::SecondFile& second_;
  Mode6State& state_;
  newyork::RenewalOptions& options_;
  run::Offer* offer_;
};

void Sheet::print() {
  const data::TenantFileRecord& record = tenant_.record;
  const run::BuildingValues& building = building_;
  const run::RunParameters& run = run_;
  const std::string_view tenant_name = data::view(record, tenant::tenant_name);

  // The name block: with a second name the first name shares the date's line.
  vertical(470);
  // Without a second name, the date is printed straight at this horizontal position; with one, it
  // is placed by a column tab on the first name's line.
  horizontal(1700);
  newyork::AddressLines address;
  // The second name needs a line of its own, so the block starts 50 higher, at 420 instead of 470.
  // The later move to 750 brings both cases back to the same height.
  if (tenant_.has_name2()) {
    vertical(420);
    at(10, tenant_name);
    at(58, run.letter_date);
    out_.end_line();
    address = newyork::address_routine(building_, tenant_, second_, state_.mail_or_building);
    const data::TenantFileRecord second_record = second_.record(tenant_.acct);
    at(10, data::view(second_record, data::second::name2));
    building_at(46, building.landlord_line1);
  } else {
    out_.text(run.letter_date);
    out_.end_line();
    at(10, tenant_name);
    building_at(46, building.landlord_line1);
    address = newyork::address_routine(building_, tenant_, second_, state_.mail_or_building);
  }
  out_.end_line();
  out_.end_line();

  at(10, address.addr_line1());
  at(36, address.apt_no());
  building_at(46, building.landlord_line2);
  out_.end_line();
  vertical(750);
  at(17, address.addr_line2());
  building_at(53, building.landlord_line3);
  out_.end_line();

  // The expiry date and the current security.
  vertical(990);
  same_for_the_run(&FormLines::expiry, [&] {
    at(33, format::characters(run.expire_date, 1, 2));
    at(40, format::characters(run.expire_date, 4, 2));
    at(45, state_form_century(run.expire_date));
    out_.text(format::last_two(run.expire_date));
    out_.text("        CURRENT-SEC:");
  });
  // Kept outside the block above because the security differs from tenant to tenant; only its
  // label is shared.
  out_.text(format::figure_in_full(tenant_.cur_sec_amt, format::pic_4_2c));
  out_.end_line();

  // The one-year and the two-year rows.
  const format::Figure cur_apt_rent = format::figure_in_full(tenant_.cur_apt_rent, format::pic_4_2c);
  vertical(1275);
  row(run.pct_1yr, 1, cur_apt_rent);
  vertical(1350);
  row(run.pct_2yr, 2, cur_apt_rent);
  // The row has ended its line, so the position is given again: the five line ends of the next
  // block count from 1350.
  vertical(1350);

  // The renewal dates (the same for every tenant of the run).
  const newyork::RenewalDates& dates = state_.dates;
  same_for_the_run(&FormLines::lease_start, [&] {
    out_.end_lines(5);
    at(30, format::characters(dates.lease_start_date, 1, 2));
    at(36, format::characters(dates.lease_start_date, 4, 2));
    at(42, format::last_two(dates.lease_start_date));
    out_.end_line();
  });
  vertical(1750);
  same_for_the_run(&FormLines::lease_ends, [&] {
    at(15, format::characters(dates.end_date_1yr, 1, 2));
    at(21, format::characters(dates.end_date_1yr, 4, 2));
    at(27, format::last_two(dates.end_date_1yr));
    at(42, format::characters(dates.end_date_2yr, 1, 2));
    at(48, format::characters(dates.end_date_2yr, 4, 2));
    at(54, format::last_two(dates.end_date_2yr));
    out_.end_line();
  });

  // The attachments.
  vertical(1830);
  // The form feed is part of the kept block, so a copied block also ends the sheet.
  same_for_the_run(&FormLines::attachments, [&] {
    at(65, format::plain_single(options_.lawful_provisions));
    out_.end_line();
    at(15, format::plain_single(options_.written_agreements));
    out_.end_line();
    out_.form_feed();
    out_.end_line();
  });
}

// One renewal row: current rent (its figure made once for the sheet), percentage (unless the
// minimum applies), increase, new rent, and the additional security at horizontal position 1980.
void Sheet::row(float rate_pct, int term, const format::Figure& cur_apt_rent_text) {
  const double cur_apt_rent = tenant_.cur_apt_rent;
  const double cur_sec_amt = tenant_.cur_sec_amt;
  at(20, cur_apt_rent_text);
  // The factor is single precision, but the increase is rounded to cents before it is added. A
  // rent of 1000.00 at 3.5 percent gives 35.00 and a new rent of 1035.00.
  const float factor = rate_pct / 100.0f;
  double increase = format::round_to_cents(cur_apt_rent * static_cast<double>(factor));
  double new_rent = cur_apt_rent + increase;
  const double minimum = static_cast<double>(run_.year_override_amt(term));
  // The minimum also wins a tie, and the percentage column then stays empty. With a minimum of
  // 40.00 against an increase of 35.00, the row shows 40.00 and 1040.00.
  if (run_.min_amt_flag && minimum >= increase) {
    increase = minimum;
    new_rent = cur_apt_rent + increase;
  } else {
    at(33, state_.percentages.of(term, rate_pct));
  }
  at(39, format::figure_in_full(increase, format::pic_3_2));
  at(49, run::offered(offer_, term == 1 ? history::Offered::rent_1yr : history::Offered::rent_2yr, new_rent,
                      format::pic_4_2c));
  horizontal(1980);
  // Worked out anew for each row from the current amounts, overwriting the shared option. For a
  // rent of 1000.00, a security of 1000.00 gives 2 and one of 950.00 gives 1; with a new rent of
  // 1035.00 the additional security is 1070.00 or 85.00.
  if (options_.apt_sec_auto) options_.apt_sec_mult = cur_sec_amt + 1 > cur_apt_rent ? 2.0f : 1.0f;
  const double sec_required = static_cast<double>(options_.apt_sec_mult) * new_rent;
  const double add_sec_amt = format::round_to_cents(sec_required - cur_sec_amt);
  // The single-precision limit lies just below 0.01, so exactly one cent is still printed. Zero or
  // a negative amount leaves the field empty and puts no security into offer.
  if (add_sec_amt > static_cast<double>(least_security)) {
    out_.text(run::offered(offer_, term == 1 ? history::Offered::security_1yr : history::Offered::security_2yr,
                           add_sec_amt, format::pic_4_2c));
  }
  out_.end_line();
}

}  // namespace

std::string state_form_century(std::string_view expire_date) {
  // Year 96 gives "19", while 95 and 05 both give "20".
  return format::text_to_number(format::last_two(expire_date)) >= 96 ? "19" : "20";
}

void state_form_renewal_options(ask::Answers& answers, run::RunParameters& run, newyork::RenewalOptions& options) {
  newyork::minimum_dollar_increase(answers, run);
  newyork::apartment_security(answers, options, newyork::AutomaticSecurity::allowed);
  newyork::attachments(answers, options);
}

bool state_form_dialogue(ask::Answers& answers, printer::Printer& out, run::RunParameters& run, Mode6State& state,
                         newyork::RenewalOptions& options) {
  // The options are passed as a callback so that they are asked before the confirmation, which
  // covers them as well as the percentages.
  newyork::percentages_and_confirmation(answers, run, [&] { state_form_renewal_options(answers, run, options); });
  do {
    answers.screen().end_line();
    state.nys_copies = answers.single("LASER ON - # OF COPIES (1-3):");
  } while (state.nys_copies < 1 || state.nys_copies > 3);
  state.mail_or_building = answers.letter("(M)AILING OR (B)UILDING ADDRESS:", "MB") == 'M'
                               ? newyork::MailingAddress::lines_without_apartment
                               : newyork::MailingAddress::building_lines;
  printer::laser_form_setup(out);
  out.send(ask::Location::print_laser_setup);
  state.dates = newyork::renewal_dates(run.expire_date);
  // The kept lines contain the previous run's dates and attachment counts, and the percentages its
  // rates. Without these two resets, the new run would print them again.
  state.form_lines = {};
  state.percentages = {};
  return true;
}

void state_form_tenant_step(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, Mode6State& state,
                            newyork::RenewalOptions& options, run::Offer* offer) {
  // One Sheet serves all copies; each print works the amounts out again from the same inputs.
  Sheet sheet(out, run, building, tenant, second, state, options, offer);
  // A run abandoned in the middle of a tenant's sheets leaves no count for the next run.
  state.nys_copy_count = 0;
  do {
    sheet.print();
    out.send(ask::Location::print_state_form);
    ++state.nys_copy_count;
  } while (state.nys_copy_count < state.nys_copies);
  state.nys_copy_count = 0;
}

}  // namespace renewals::laser
