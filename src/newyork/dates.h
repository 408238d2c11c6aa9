// The renewal dates of a run and the address lines of a tenant.
#pragma once

#include <string>
#include <string_view>

#include "data/field.h"
#include "data/layouts.h"
#include "run/building.h"
#include "run/open_files.h"

namespace renewals::newyork {

/// The printed dates of a renewal, 8 characters each, built once per run by the runs that print them.
struct RenewalDates {
  std::string lease_start_date;  // LEASE-START-DATE: " 7/01/89"
  std::string end_date_1yr;      // END-DATE-1YR: "06/30/90"
  std::string end_date_2yr;      // END-DATE-2YR: "06/30/91"
};

/// From EXPIRE-DATE as typed (its characters 3 and 6 are "/"): 06/30/89 gives " 7/01/89",
/// "06/30/90", "06/30/91"; 12/31/99 gives " 1/01/00", "12/31/00", "12/31/01". The end dates
/// keep the first six characters as typed (no calendar check: 02/29 stays 02/29) and take
/// the year plus one and plus two; a year below 10 gets its 0 ("12/31/08" ends "12/31/09").
/// The start date is the first of the next month, with a leading blank below 10; December
/// goes on to January of the next year. Its year is that of the answer, so a year that is
/// not two digits gives what its characters give ("06/30/ 8" starts " 7/01/08").
RenewalDates renewal_dates(std::string_view expire_date);

/// What a tenant with address code 9 (a mailing address) gets.
enum class MailingAddress {
  lines,                    ///< the mailing lines; APT-NO as stored
  lines_without_apartment,  ///< the mailing lines; the apartment number a single blank
  building_lines,           ///< the building's lines (the second record is still read)
};

/// The two address lines under a tenant's name and the apartment number beside them. The
/// lines are views of where they lie: the building's values, the tenant's record, or the
/// mailing record of the second per-building file, which is read into this value and kept
/// with it (so a copy carries its own). Valid while the building's values and the selected
/// tenant are, which outlive every letter; nothing is allocated per tenant.
class AddressLines {
 public:
  int addr_code_num = 0;   // ADDR-CODE-NUM
  float mailing_used = 0;  // MAILING-USED, 1 when the mailing address was chosen

  std::string_view addr_line1() const {  // ADDR-LINE1
    return from_mail_ ? data::view(mail_, data::second::mail_addr1) : line1_;
  }
  std::string_view addr_line2() const {  // ADDR-LINE2
    return from_mail_ ? data::view(mail_, data::second::mail_addr2) : line2_;
  }
  /// The apartment number to print for this tenant: APT-NO as stored, or a single blank where
  /// a form leaves it out for a tenant written to at the mailing address.
  std::string_view apt_no() const { return apt_no_; }

 private:
  friend AddressLines address_routine(const run::BuildingValues& building, const run::SelectedTenant& tenant,
                                      const run::SecondFile& second, MailingAddress mailing);
  std::string_view line1_;  // of the building's values when the mailing lines are not used
  std::string_view line2_;
  std::string_view apt_no_;  // of the tenant's record, or " "
  bool from_mail_ = false;   // the lines are those of mail_
  data::TenantFileRecord mail_{};
};

/// The address routine for the selected tenant: code 0 (or not a digit) the building's
/// lines; 1 to 5 ALT-ADDR(code) and BLDG-ADDR2; 9 as mailing says, from record ACCT of the
/// second per-building file, which is read for every code 9. Codes 6 to 8 name no stored
/// line and get the building's lines. Reads ADDR-CODE, APT-NO and the building values; sets
/// all four results for every call. A failed read goes to the recovery; its "E" throws
/// ask::RunAbandoned.
AddressLines address_routine(const run::BuildingValues& building, const run::SelectedTenant& tenant,
                             const run::SecondFile& second, MailingAddress mailing = MailingAddress::lines);

/// The century of the expiry year on the New York letters: "20" when the value of the last
/// two characters of EXPIRE-DATE is 80 or less, otherwise "19".
std::string expiry_century(std::string_view expire_date);

}  // namespace renewals::newyork
