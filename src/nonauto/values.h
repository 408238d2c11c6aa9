// The values of a non-automatic (mode 3) run: its run parameters and the amounts of the
// tenant being renewed.
#pragma once

#include <string>
#include <string_view>

namespace renewals::nonauto {

/// Run parameters of mode 3, set afresh by every mode-3 run dialogue. In every percentage
/// 99 means the amount is typed per tenant and 0 means no increase.
struct Mode3Parameters {
  bool update_flag = false;  // UPDATE-FLAG is "Y": the new amounts are written into the tenant record
  float apt_rent_pct = 0;    // APT-RENT-PCT: 0, 99 or 1 to 20
  float park_rent_pct = 0;   // PARK-RENT-PCT: 0, 99 or 1 to 20
  bool recur_setup = false;  // RECUR-SETUP is "Y": a recurring monthly charge is increased
  std::string recur_code;    // RECUR-CODE: the answer to the charge-code question, as typed
  std::string recur_name;    // RECUR-NAME: last 12 characters of the charge code's entry
  float recur_pct = 0;       // RECUR-PCT: 99 or 1 to 30; no meaning unless RECUR-SETUP is "Y"

  /// The charge-code letter: the first character of RECUR-CODE. The answer may go on after
  /// its letter ("W " or "WX" name the charge of "W", as RECUR-NAME does), so the tenants'
  /// RECUR-CODE1 and RECUR-CODE2 are compared with this letter, never with the whole answer.
  std::string_view recur_letter() const { return std::string_view(recur_code).substr(0, 1); }
};

/// The amounts of the tenant being renewed, all zero at the start of each tenant.
struct TenantAmounts {
  double new_apt = 0;      // NEW-APT: 0 = no new apartment rent
  float new_park1 = 0;     // NEW-PARK1
  float new_park2 = 0;     // NEW-PARK2
  double new_park = 0;     // NEW-PARK = NEW-PARK1 + NEW-PARK2; 0 = no new parking rent
  float cur_recur = 0;     // CUR-RECUR: the tenant's current amount of the chosen charge
  double new_recur = 0;    // NEW-RECUR
  double add_sec_due = 0;  // ADD-SEC-DUE: additional security required
};

}  // namespace renewals::nonauto
