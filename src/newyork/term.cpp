/*
 * Computes one renewal term and prints it from left to right on the current printer line.
 * renewal_term first chooses between the minimum-rent override and the run's percentage, then
 * derives the increase, the garage amount and last the total, which needs both. TermPercentages,
 * when the caller passes one, carries the laid-out percentage from call to call; the amounts are
 * worked out anew each time.
 */
#include "newyork/term.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "format/round.h"
#include "format/text_number.h"

namespace renewals::newyork {

namespace {

/// The renewed garage rent: CUR-PARK-RENT times the single (TERM-PCT + 100) / 100, rounded
/// to cents.
double renewed_garage_rent(double cur_park_rent, float term_pct) {
  // With 3 percent and a rent of 100, the single 1.03 is slightly low and the product is about
  // 102.999997; rounding brings it to 103.00.
  const float factor = (term_pct + 100.0F) / 100.0F;
  return format::round_to_cents(cur_park_rent * static_cast<double>(factor));
}

}  // namespace

const format::Figure& TermPercentages::of(int term, float value) {
  std::optional<Kept>& kept = terms[term == 1 ? 0 : 1];
  // Compared bit for bit: -0 and 0, or two NaNs, are not taken for each other.
  if (!kept || std::bit_cast<std::uint32_t>(kept->value) != std::bit_cast<std::uint32_t>(value)) {
    kept.emplace(Kept{value, format::figure_in_full(value, format::pic_1_2)});
  }
  // The reference points into terms, so its text changes when a later call for the same term
  // brings another value.
  return kept->text;
}

TermColumns term_columns(run::PrinterChoice printer, std::int16_t column_shift) {
  const bool regular = printer == run::PrinterChoice::regular;
  return {regular ? 20 : 22, 27 + column_shift, regular ? 55 : 60, regular ? 66 : 71};
}

bool min_rent_test(const run::RunParameters& run, double cur_apt_rent) {
  return run.min_rent_override != 0 && cur_apt_rent < static_cast<double>(run.min_rent_override);
}

double sm_step(std::string_view rent_note) {
  constexpr std::size_t amount_start = 6;  // position 7
  // A note of six characters or fewer has no amount, and substr would throw for a start beyond the
  // end.
  if (rent_note.size() <= amount_start) return 0;
  const std::size_t dot = rent_note.find('.');
  std::string_view amount = rent_note.substr(amount_start);
  // The length keeps the point and two decimals: in "SM    12.505" the point is at position 9, so
  // 5 characters are taken, "12.50". The test against 4 also keeps the unsigned subtraction from
  // wrapping.
  if (dot != std::string_view::npos && dot + 1 >= 4) amount = amount.substr(0, dot + 1 - 4);
  return format::text_to_number(amount);
}

TermResult renewal_term(printer::Printer& out, const run::RunParameters& run, const RenewalOptions& options,
                        const run::SelectedTenant& tenant, const run::SecondFile& second, TermColumns columns, int term,
                        run::Offer* offer, TermPercentages* percentages) {
  // The choices below treat every term but 1 as the second year, so callers must pass 1 or 2.
  assert(term >= 1 && term <= 2 && "term out of range");
  const bool garage_tenant = data::view(tenant.record, data::tenant::status_code) == "G";
  const float term_pct = term == 1 ? run.pct_1yr : run.pct_2yr;

  TermResult result;  // SM-CURRENT starts at 0 in every call
  double term_increase = 0;
  double term_park = 0;
  bool garage_column = false;  // whether the garage column is printed
  bool renew_garage = false;   // the garage column is the renewed garage rent

  out.tab(columns.percentage);
  if (min_rent_test(run, tenant.cur_apt_rent)) {
    out.tab(columns.increase);
    term_increase = static_cast<double>(run.year_override_amt(term));
  } else {
    if (percentages != nullptr) {
      out.text(percentages->of(term, term_pct));
    } else {
      out.text(format::figure_in_full(term_pct, format::pic_1_2));
    }
    out.tab(columns.increase);
    if (garage_tenant) {
      // Set even when the current parking rent is 0, in which case the garage column shows a zero
      // amount instead of staying empty.
      renew_garage = true;  // no increase, whatever INCLUDE-GARAGE says
    } else {
      const double factor = static_cast<double>(term_pct / 100.0F);
      term_increase = format::round_to_cents(tenant.cur_apt_rent * factor);
    }
  }

  // Under the override a garage tenant comes through here too, so its garage column then depends
  // on INCLUDE-GARAGE.
  if (!renew_garage) {
    out.text(format::figure_in_full(term_increase, format::pic_3_2));
    if (!options.include_garage) {
      // The SM rule: the parking amount grows by SM-STEP a year.
      const data::TenantFileRecord second_record = second.record(tenant.acct);
      const std::string_view rent_note = data::view(second_record, data::second::rent_note);
      if (rent_note.starts_with("SM")) {
        result.sm_current = static_cast<double>(data::get(tenant.record, data::tenant::park_base_rent));
        // With a step of 12.5 and a current amount of 100, term 1 gives 112.5 and term 2 gives
        // 125.
        term_park = term * sm_step(rent_note) + result.sm_current;
        garage_column = true;
      }
    } else {
      renew_garage = tenant.cur_park_rent != 0;
    }
  }
  if (renew_garage) {
    term_park = renewed_garage_rent(tenant.cur_park_rent, term_pct);
    garage_column = true;
  }
  if (garage_column) {
    out.tab(columns.garage);
    out.text(run::offered(offer, term == 1 ? history::Offered::garage_rent_1yr : history::Offered::garage_rent_2yr,
                          term_park, format::pic_4_2c));
  }

  out.tab(columns.total);
  // A rent of 1000 at 3 percent with a renewed garage rent of 103 totals 30 + 1000 + 103 = 1133.
  result.term_total = garage_tenant ? term_park : term_increase + tenant.cur_apt_rent + term_park;
  out.text(run::offered(offer, term == 1 ? history::Offered::rent_1yr : history::Offered::rent_2yr, result.term_total,
                        format::pic_4_2c));
  return result;
}

}  // namespace renewals::newyork
