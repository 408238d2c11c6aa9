// The renewal amounts of a non-automatic run and their write-back into the tenant record.
#pragma once

#include <cstdint>

#include "ask/recovery.h"
#include "data/layouts.h"
#include "nonauto/values.h"
#include "run/building.h"
#include "run/open_files.h"

namespace renewals::nonauto {

/// CUR-RECUR: RECUR-AMT1 when RECUR-CODE1 equals the charge-code letter (the first character
/// of RECUR-CODE), else RECUR-AMT2 when RECUR-CODE2 equals it, else 0 (the first slot wins
/// when both carry the code).
float current_recurring(const data::TenantFileRecord& record, const Mode3Parameters& parameters);

/// What completing the amounts reads besides the run parameters.
struct TenantBasis {
  double cur_apt_rent = 0;   // CUR-APT-RENT
  double cur_park_rent = 0;  // CUR-PARK-RENT
  double cur_sec_amt = 0;    // CUR-SEC-AMT
  float park_rent1 = 0;      // PARK-RENT1
  float park_rent2 = 0;      // PARK-RENT2
  bool garage = false;       // STATUS-CODE is "G"
};
TenantBasis tenant_basis(const run::SelectedTenant& tenant);

/// Completes NEW-RECUR, NEW-APT, NEW-PARK1, NEW-PARK2, NEW-PARK and ADD-SEC-DUE where they
/// were not typed:
///  - RECUR-SETUP "Y" and RECUR-PCT not 99: NEW-RECUR = CUR-RECUR + CUR-RECUR * RECUR-PCT / 100
///    (the increase in single precision, rounded to cents); 0 when CUR-RECUR is 0.
///  - APT-RENT-PCT not 99: NEW-APT = CUR-APT-RENT + APT-RENT-PCT * CUR-APT-RENT / 100 (double,
///    increase rounded to cents), 0 for a garage tenant or a rent of 0; APT-RENT-PCT 0 gives
///    the current rent.
///  - PARK-RENT-PCT neither 99 nor 0 and no recurring set-up: each parking rent up by its
///    rounded single-precision increase, stored as a single; nothing when PARK-RENT1 is 0,
///    space 2 only when PARK-RENT2 is not 0.
///  - neither multiplier 99: ADD-SEC-DUE = APT-SEC-MULT * NEW-APT and PARK-SEC-MULT *
///    NEW-PARK, each rounded to cents, less CUR-SEC-AMT; an excess below the single 0.1
///    (0.100000001490116) gives 0.
void complete_renewal_amounts(TenantAmounts& amounts, const Mode3Parameters& parameters, float apt_sec_mult,
                              float park_sec_mult, const TenantBasis& tenant);

/// Whether completed amounts offer the tenant nothing: NEW-APT, NEW-PARK, NEW-RECUR and
/// ADD-SEC-DUE all 0. Such a tenant gets no letter and no write (an unchanged rent is still an
/// offer: with APT-RENT-PCT 0, NEW-APT is the current rent).
bool offers_nothing(const TenantAmounts& amounts);

/// The codes the update writes.
struct RenewalCodes {
  std::int16_t renew_start_code = 0;  // RENEW-START-CODE
  std::int16_t renew_exp_code = 0;    // RENEW-EXP-CODE
};

/// The tenant record as read with only the renewal fields replaced: NEW-APT not 0 writes
/// NEW-APT-RENT-START, NEW-APT-RENT, APT-LEASE-START and APT-LEASE-EXP; NEW-PARK not 0 writes
/// NEW-PARK-RENT1-START, NEW-PARK-RENT1 and PARK-LEASE-EXP, and with NEW-PARK2 not 0 also
/// NEW-PARK-RENT2-START and NEW-PARK-RENT2; ADD-SEC-DUE not 0 writes ADD-SEC; NEW-RECUR not 0
/// writes RECUR-AMT1 when RECUR-CODE1 equals the charge-code letter, else RECUR-AMT2 when
/// RECUR-CODE2 does. Every other byte is the record's own. Throws OperationError(overflow) when an amount
/// cannot be stored; nothing is returned then.
data::TenantFileRecord updated_tenant_record(const data::TenantFileRecord& record, const TenantAmounts& amounts,
                                             const Mode3Parameters& parameters, RenewalCodes codes);

/// Update tenant record, in two steps. First the updated record is built through the
/// recovery at encode_tenant_record (an amount too large to store shows code 6; nothing is
/// written); codes holds RENEW-START-CODE and RENEW-EXP-CODE.
data::TenantFileRecord encode_tenant_update(ask::Recovery& recovery, const run::SelectedTenant& tenant,
                                            const TenantAmounts& amounts, const Mode3Parameters& parameters,
                                            RenewalCodes codes);

/// Then the whole record is handed to run control to be written as record ACCT of the open
/// tenant file through the recovery at write_tenant_record ("R" writes the same record
/// again), behind the commit of its before and after images when the run keeps its history
/// (run::OpenFiles::rewrite), and counted among the run's records written. The tenant's record
/// buffer then holds the new content.
void write_tenant_update(ask::Recovery& recovery, run::OpenFiles& open, run::SelectedTenant& tenant,
                         const data::TenantFileRecord& updated);

}  // namespace renewals::nonauto
