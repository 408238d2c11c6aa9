// The questions of a non-automatic (mode 3) run and the entry of a tenant's new amounts.
#pragma once

#include "ask/answers.h"
#include "newyork/options.h"
#include "nonauto/values.h"
#include "run/building.h"
#include "run/parameters.h"

namespace renewals::nonauto {

/// The mode-3 run dialogue, after the expiry date: "UPDATE TENANT FILE WITH NEW RENT (Y-N):"
/// (Y or N), the apartment and parking percentages (0, 99 or 1 to 20; a parking percentage
/// other than 0 or 99 is refused when the apartment one is 99; 0 offers the recurring set-up:
/// "SET-UP RECUR-MTHLY RENT (Y-N):", the charge-code letter "A" to "Z" compared as text, its
/// name shown for "CORRECT (Y-N):", its percentage 99 or 1 to 30), the security multipliers
/// (0, 99 or 0.5 to 3; each asked only when its percentage is not 0, otherwise 0) and
/// "IS ABOVE CORRECT (Y-N):", whose "N" asks everything again. Sets every run parameter of
/// mode 3 and APT-SEC-MULT and PARK-SEC-MULT of the renewal options; reads the charge-code
/// list.
void mode3_dialogue(ask::Answers& answers, const run::RunParameters& run, Mode3Parameters& parameters,
                    newyork::RenewalOptions& options);

/// Whether the tenant's new amounts are typed in: APT-RENT-PCT or PARK-RENT-PCT is 99, a
/// recurring set-up has RECUR-PCT 99, or a security multiplier is 99 (the additional security
/// is then typed per tenant).
bool tenant_dialogue_held(const Mode3Parameters& parameters, const newyork::RenewalOptions& options);

/// Whether the tenant dialogue asks this tenant for an amount: its apartment rent (not a
/// garage tenant's), its parking rents (when it has some), the recurring charge's new amount
/// or the additional security. When it asks none, its only question is "IS ABOVE CORRECT
/// (Y-N):".
bool tenant_dialogue_asks_amount(const Mode3Parameters& parameters, const newyork::RenewalOptions& options,
                                 const run::SelectedTenant& tenant);

/// The tenant dialogue for the selected tenant: the tenant's line in 12/1 ("APT:", APT-NO,
/// TENANT-NAME and the current amounts the entries concern), then in 15/1 the entries: the new
/// apartment rent (not for a garage tenant; 99 passes the tenant, a rent below the current
/// one is asked again), the new parking rents (0 passes them; a new total below the current
/// one asks again from space 1), the new recurring amount, the additional security, and
/// "IS ABOVE CORRECT (Y-N):", whose "N" asks every entry again from zero. Sets NEW-APT,
/// NEW-PARK1, NEW-PARK2, NEW-PARK, CUR-RECUR, NEW-RECUR and ADD-SEC-DUE as typed. Returns
/// false when the tenant is passed.
bool tenant_dialogue(ask::Answers& answers, const run::SelectedTenant& tenant, const Mode3Parameters& parameters,
                     const newyork::RenewalOptions& options, TenantAmounts& amounts);

}  // namespace renewals::nonauto
