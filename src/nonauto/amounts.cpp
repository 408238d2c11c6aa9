/*
 * Works out a tenant's renewal amounts from the run's percentages and multipliers and puts them
 * into the tenant's record. An amount whose parameter is the stop answer is left as the caller
 * supplied it, so typed amounts and the current recurring charge must be in TenantAmounts before
 * complete_renewal_amounts runs. A zero amount means no change, and its record fields are left
 * alone. The new record is built in memory first and written in a separate step, so an amount that
 * cannot be stored ends the update before the file is touched.
 */
#include "nonauto/amounts.h"

#include <cfloat>
#include <cmath>

#include "ask/answers.h"
#include "data/field.h"
#include "format/round.h"
#include "platform/error.h"

namespace renewals::nonauto {

namespace {

namespace tenant = data::tenant;

// A percentage or multiplier equal to this is not a rate: it marks an amount typed in for each
// tenant, and must be tested for before any arithmetic.
constexpr float typed_per_tenant = ask::stop_answer;

/// The single-precision 0.1 below which an excess of security is no additional security.
const double least_additional_security = static_cast<double>(0.1f);

/// A double amount rounded to single precision for a single field; an amount beyond the range
/// of a single cannot be stored.
float to_single(double amount) {
  // Written as a negated comparison so that a NaN, which fails every ordering test, is refused
  // along with infinities and oversized amounts.
  if (!(std::fabs(amount) <= static_cast<double>(FLT_MAX))) {
    throw OperationError(ErrorCode::overflow, "amount too large for a single-precision field");
  }
  return static_cast<float>(amount);
}

/// NEW-PARKn for a parking rent and PARK-RENT-PCT: the increase in single precision, widened
/// and rounded to cents, added in double and stored as a single. An increase too large for a
/// single stays infinite and is refused when it is stored.
float renewed_parking(float park_rent, float park_rent_pct) {
  const float increase = park_rent * park_rent_pct / 100.0f;
  const double sum = static_cast<double>(park_rent) + format::round_to_cents(static_cast<double>(increase));
  if (!(std::fabs(sum) <= static_cast<double>(FLT_MAX))) return sum < 0 ? -HUGE_VALF : HUGE_VALF;
  return static_cast<float>(sum);
}

}  // namespace

// updated_tenant_record tests the same four amounts, so when this is true it would return the
// record unchanged.
bool offers_nothing(const TenantAmounts& amounts) {
  return amounts.new_apt == 0 && amounts.new_park == 0 && amounts.new_recur == 0 && amounts.add_sec_due == 0;
}

float current_recurring(const data::TenantFileRecord& record, const Mode3Parameters& parameters) {
  if (data::get(record, tenant::recur_code1) == parameters.recur_letter()) return data::get(record, tenant::recur_amt1);
  if (data::get(record, tenant::recur_code2) == parameters.recur_letter()) return data::get(record, tenant::recur_amt2);
  return 0;
}

TenantBasis tenant_basis(const run::SelectedTenant& selected) {
  TenantBasis basis;
  basis.cur_apt_rent = selected.cur_apt_rent;
  basis.cur_park_rent = selected.cur_park_rent;
  basis.cur_sec_amt = selected.cur_sec_amt;
  basis.park_rent1 = data::get(selected.record, tenant::park_rent1);
  basis.park_rent2 = data::get(selected.record, tenant::park_rent2);
  basis.garage = data::get(selected.record, tenant::status_code) == "G";
  return basis;
}

// The security comes last because it is a multiple of the new rents, whether those were typed or
// have just been computed here.
void complete_renewal_amounts(TenantAmounts& amounts, const Mode3Parameters& parameters, float apt_sec_mult,
                              float park_sec_mult, const TenantBasis& basis) {
  // The recurring charge.
  if (parameters.recur_setup && parameters.recur_pct != typed_per_tenant) {
    // Cleared first so that a tenant without the charge does not keep an amount from earlier use
    // of the same TenantAmounts.
    amounts.new_recur = 0;
    if (amounts.cur_recur != 0) {
      // A charge of 45 at 5 percent rises by 2.25 to 47.25.
      const float increase = amounts.cur_recur * parameters.recur_pct / 100.0f;
      amounts.new_recur =
          static_cast<double>(amounts.cur_recur) + format::round_to_cents(static_cast<double>(increase));
    }
  }

  // The apartment rent.
  if (parameters.apt_rent_pct != typed_per_tenant) {
    amounts.new_apt = 0;
    if (basis.cur_apt_rent != 0 && !basis.garage) {
      // The percentage is widened before it multiplies, so this increase is computed in double
      // throughout, unlike the recurring and parking ones.
      const double increase = static_cast<double>(parameters.apt_rent_pct) * basis.cur_apt_rent / 100.0;
      amounts.new_apt = basis.cur_apt_rent + format::round_to_cents(increase);
    }
  }

  // The parking rents.
  if (parameters.park_rent_pct != typed_per_tenant && !parameters.recur_setup) {
    // With a recurring set-up this block is skipped and the parking amounts stay as they were
    // passed in.
    amounts.new_park1 = 0;
    amounts.new_park2 = 0;
    amounts.new_park = 0;
    if (parameters.park_rent_pct != 0 && basis.cur_park_rent != 0 && basis.park_rent1 != 0) {
      amounts.new_park1 = renewed_parking(basis.park_rent1, parameters.park_rent_pct);
      amounts.new_park = static_cast<double>(amounts.new_park1);
      // Space 2 is looked at only inside the test for space 1. Rents of 80 and 60 at 5 percent
      // give 84 and 63, and a total of 147.
      if (basis.park_rent2 != 0) {
        amounts.new_park2 = renewed_parking(basis.park_rent2, parameters.park_rent_pct);
        amounts.new_park = static_cast<double>(amounts.new_park2) + amounts.new_park;
      }
    }
  }

  // The additional security.
  if (apt_sec_mult == typed_per_tenant || park_sec_mult == typed_per_tenant) return;
  // Reached when both multipliers are real ones; if either is the stop answer, the return above
  // keeps the typed security.
  double add_sec_due = 0;
  if (apt_sec_mult != 0 && amounts.new_apt != 0) {
    add_sec_due = format::round_to_cents(static_cast<double>(apt_sec_mult) * amounts.new_apt);
  }
  if (amounts.new_park != 0 && park_sec_mult != 0) {
    add_sec_due += format::round_to_cents(static_cast<double>(park_sec_mult) * amounts.new_park);
  }
  // With both multipliers 1, rents of 1030 and 147 require 1177; against 1100 held, 77 is due.
  add_sec_due -= basis.cur_sec_amt;
  // A negative difference also becomes 0, so security held beyond the requirement never shows as
  // an amount due.
  amounts.add_sec_due = add_sec_due < least_additional_security ? 0 : add_sec_due;
}

data::TenantFileRecord updated_tenant_record(const data::TenantFileRecord& record, const TenantAmounts& amounts,
                                             const Mode3Parameters& parameters, RenewalCodes codes) {
  // Working on a copy leaves the caller's record intact if a later store throws.
  data::TenantFileRecord updated = record;
  if (amounts.new_apt != 0) {
    data::set(updated, tenant::new_apt_rent_start, codes.renew_start_code);
    data::set(updated, tenant::new_apt_rent, amounts.new_apt);
  }
  // tenant_dialogue and complete_renewal_amounts give space 2 an amount only beside a nonzero one
  // for space 1, so a nonzero total implies that new_park1 is set.
  if (amounts.new_park != 0) {
    data::set(updated, tenant::new_park_rent1_start, codes.renew_start_code);
    data::set(updated, tenant::new_park_rent1, amounts.new_park1);
    data::set(updated, tenant::park_lease_exp, codes.renew_exp_code);
    if (amounts.new_park2 != 0) {
      data::set(updated, tenant::new_park_rent2_start, codes.renew_start_code);
      data::set(updated, tenant::new_park_rent2, amounts.new_park2);
    }
  }
  if (amounts.add_sec_due != 0) data::set(updated, tenant::add_sec, to_single(amounts.add_sec_due));
  if (amounts.new_apt != 0) {
    data::set(updated, tenant::apt_lease_start, codes.renew_start_code);
    data::set(updated, tenant::apt_lease_exp, codes.renew_exp_code);
  }
  if (amounts.new_recur != 0) {
    // The slots are tried in the same order as in current_recurring, so the new amount replaces
    // the one it was computed from. If neither slot carries the letter, nothing is stored.
    if (data::get(record, tenant::recur_code1) == parameters.recur_letter()) {
      data::set(updated, tenant::recur_amt1, to_single(amounts.new_recur));
    } else if (data::get(record, tenant::recur_code2) == parameters.recur_letter()) {
      data::set(updated, tenant::recur_amt2, to_single(amounts.new_recur));
    }
  }
  return updated;
}

data::TenantFileRecord encode_tenant_update(ask::Recovery& recovery, const run::SelectedTenant& tenant,
                                            const TenantAmounts& amounts, const Mode3Parameters& parameters,
                                            RenewalCodes codes) {
  // The callback reads tenant.record and changes nothing, so running it again gives the same
  // result.
  return recovery.run(ask::Location::encode_tenant_record,
                      [&] { return updated_tenant_record(tenant.record, amounts, parameters, codes); });
}

void write_tenant_update(ask::Recovery& recovery, run::OpenFiles& open, run::SelectedTenant& tenant,
                         const data::TenantFileRecord& updated) {
  // The rewrite needs the old content as well as the new, so tenant.record must still be as read
  // at this point. It is replaced only after the call returns; if the call throws, the buffer
  // keeps the old content.
  open.rewrite(recovery, tenant.acct, tenant.record, updated);
  tenant.record = updated;
}

}  // namespace renewals::nonauto
