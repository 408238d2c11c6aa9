/*
 * Builds the history's row for one handled tenant from the saved copy of its record, while the
 * outcome, the offer and the sequence number are taken over as the scan set them.
 */
#include "run/tenant_seen.h"

#include "data/field.h"
#include "platform/cp437.h"

namespace renewals::run {

namespace {

namespace tenant = data::tenant;

std::string history_text(const data::TenantFileRecord& record, data::TextField field) {
  std::string text = platform::cp437_to_utf8(data::get(record, field));
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the whole text goes;
  // "4B  " is cut from position 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

history::TenantHandled handled(const TenantSeen& seen) {
  const data::TenantFileRecord& record = seen.record;
  history::TenantHandled row;
  row.seq = seen.seq;
  row.building = seen.building;
  row.account = seen.account;
  row.apt_no = history_text(record, tenant::apt_no);
  row.tenant_name = history_text(record, tenant::tenant_name);
  row.status_code = history_text(record, tenant::status_code);
  row.action_code = history_text(record, tenant::action_code);
  row.apt_lease_exp = data::get(record, tenant::apt_lease_exp);
  row.park_lease_exp = data::get(record, tenant::park_lease_exp);
  row.lease = seen.lease;
  const float park_rent1 = data::get(record, tenant::park_rent1);
  const float park_rent2 = data::get(record, tenant::park_rent2);
  // A mode that takes garage leases only loads no current amounts, so these three are left unset;
  // the parking rents below are recorded either way.
  if (seen.amounts_loaded) {
    row.current_rent = data::get(record, tenant::apt_rent);
    // Added as float before widening, as the scan does, so both hold the same rounded sum.
    row.current_garage_rent = static_cast<double>(park_rent1 + park_rent2);  // CUR-PARK-RENT
    row.current_security = data::get(record, tenant::cur_sec);
  }
  row.park_rent1 = park_rent1;
  row.park_rent2 = park_rent2;
  row.current_recurring = seen.current_recurring;
  row.offered = seen.offered;
  row.recurring_name = seen.recurring_name;
  row.outcome = seen.outcome;
  row.passed_by = seen.passed_by;
  row.pdf_file = seen.pdf_file;
  return row;
}

}  // namespace renewals::run
