// The renewal dates of a run and the address lines of a tenant.
#pragma once

#include <string>
#include <string_view>

#include "run/context.h"

namespace renewals::newyork {

/// The printed dates of a renewal, 8 characters each, built once per run in modes 1 and 6.
struct RenewalDates {
  std::string lease_start_date;  // LEASE-START-DATE: " 7/01/89"
  std::string end_date_1yr;      // END-DATE-1YR: "06/30/90"
  std::string end_date_2yr;      // END-DATE-2YR: "06/30/91"
};

/// From EXPIRE-DATE as typed (its characters 3 and 6 are "/"): 06/30/89 gives " 7/01/89",
/// "06/30/90", "06/30/91"; 12/31/99 gives " 1/01/00", "12/31/00", "12/31/01".
RenewalDates renewal_dates(std::string_view expire_date);

/// The two address lines under a tenant's name.
struct AddressLines {
  int addr_code_num = 0;    // ADDR-CODE-NUM
  std::string addr_line1;   // ADDR-LINE1
  std::string addr_line2;   // ADDR-LINE2
  float mailing_used = 0;   // MAILING-USED, 1 when the mailing address was chosen
  /// The apartment number to print for this tenant: APT-NO as stored, or a single blank in
  /// mode 6 when the mailing address was chosen.
  std::string apt_no;
};

/// The address routine for the selected tenant: code 0 (or not a digit) the building's
/// lines; 1 to 5 ALT-ADDR(code) and BLDG-ADDR2; 9 the mailing address of record ACCT of the
/// second per-building file (read through the recovery), except in mode 6 with
/// mail_or_building "B". Codes 6 to 8 name no stored line and get the building's lines.
AddressLines address_routine(run::RunContext& context, std::string_view mail_or_building = "");

}  // namespace renewals::newyork
