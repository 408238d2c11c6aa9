#include "history/due.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "data/field.h"
#include "data/file_names.h"
#include "data/layouts.h"
#include "platform/cp437.h"

namespace renewals::history {

namespace {

using namespace std::chrono;

std::string history_text(const data::TenantFileRecord& record, data::TextField field) {
  std::string text = platform::cp437_to_utf8(data::get(record, field));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int full_year(int two_digits) { return two_digits <= 80 ? 2000 + two_digits : 1900 + two_digits; }

/// The key of a lease's last offer.
using OfferKey = std::tuple<std::int16_t, std::int16_t, Lease, std::int16_t>;

std::map<OfferKey, TenantRecord> last_offers(const Database* database) {
  std::map<OfferKey, TenantRecord> offers;
  if (database == nullptr) return offers;
  TenantFilter filter;
  filter.offers_only = true;
  for (TenantRecord& record : database->tenants(filter)) {  // oldest run first: the last wins
    const TenantHandled& tenant = record.tenant;
    const std::int16_t code = record.exp_code;
    // The apartment lease was offered when the run took the tenant for it; the garage lease
    // when the run took the tenant for it, or when the letter offered a garage rent too.
    const bool garage_offered = tenant.offered[static_cast<std::size_t>(Offered::garage_rent_1yr)].amount ||
                                tenant.offered[static_cast<std::size_t>(Offered::garage_rent_2yr)].amount;
    if (tenant.lease == Lease::apartment && tenant.apt_lease_exp == code) {
      offers[{tenant.building, tenant.account, Lease::apartment, code}] = record;
    }
    if (tenant.park_lease_exp == code && (tenant.lease == Lease::garage || garage_offered)) {
      offers[{tenant.building, tenant.account, Lease::garage, code}] = record;
    }
  }
  return offers;
}

}  // namespace

std::optional<year_month_day> expiry_day(std::int16_t exp_code) {
  if (exp_code <= 0) return std::nullopt;
  const int month_number = exp_code / 100;
  if (month_number < 1 || month_number > 12) return std::nullopt;
  const year_month_day_last end_of_month{year{full_year(exp_code % 100)} / month{static_cast<unsigned>(month_number)} /
                                         std::chrono::last};
  return year_month_day{end_of_month};
}

std::optional<year_month_day> parse_date(const std::string& text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  for (const std::size_t at : {0, 1, 3, 4, 6, 7}) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
  }
  const int mm = std::stoi(text.substr(0, 2));
  const int dd = std::stoi(text.substr(3, 2));
  const int yy = std::stoi(text.substr(6, 2));
  const year_month_day date{year{full_year(yy)}, month{static_cast<unsigned>(mm)}, day{static_cast<unsigned>(dd)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::vector<DueLease> due_leases(platform::FileSystem& files, const std::string& prefix, const Database* database,
                                 year_month_day on, int days) {
  const sys_days first{on};
  const sys_days last = first + std::chrono::days{days};
  const std::map<OfferKey, TenantRecord> offers = last_offers(database);

  std::int16_t bldg_count = 0;
  {
    auto table = files.open(data::building_table_name(prefix), data::building_table::record_length,
                            platform::OpenMode::shared_read);
    data::building_table::Record record{};
    table->read(1, record);
    bldg_count = data::get(record, data::building_table::bldg_count);
    table->close();
  }

  std::vector<DueLease> due;
  for (std::int16_t bldg = 1; bldg >= 1 && bldg <= bldg_count; ++bldg) {
    const std::unique_ptr<platform::RecordFile> file =
        files
            .open_if_present(data::tenant_file_name(prefix, bldg), data::tenant_record_length,
                             platform::OpenMode::shared_read)
            .file;
    if (file == nullptr) continue;  // a building without a tenant file has no leases
    data::TenantFileRecord record{};
    file->read(data::header::building_record, record);
    if (data::get(record, data::header::bldg_no) != bldg) continue;
    for (int acct = data::first_account; acct <= data::last_account; ++acct) {
      file->read(acct, record);
      if (data::get(record, data::tenant::acct_no) != acct) break;
      const auto consider = [&](Lease lease, std::int16_t code) {
        const auto expires = expiry_day(code);
        if (!expires || sys_days{*expires} < first || sys_days{*expires} > last) return;
        DueLease lease_due;
        lease_due.building = bldg;
        lease_due.account = static_cast<std::int16_t>(acct);
        lease_due.apt_no = history_text(record, data::tenant::apt_no);
        lease_due.tenant_name = history_text(record, data::tenant::tenant_name);
        lease_due.lease = lease;
        lease_due.exp_code = code;
        lease_due.expires = *expires;
        lease_due.days_left = static_cast<int>((sys_days{*expires} - first).count());
        if (const auto found = offers.find({bldg, lease_due.account, lease, code}); found != offers.end()) {
          lease_due.last_offer = found->second;
        }
        due.push_back(std::move(lease_due));
      };
      consider(Lease::apartment, data::get(record, data::tenant::apt_lease_exp));
      consider(Lease::garage, data::get(record, data::tenant::park_lease_exp));
    }
    file->close();
  }
  std::stable_sort(due.begin(), due.end(), [](const DueLease& a, const DueLease& b) {
    return std::tuple(sys_days{a.expires}, a.building, a.account, a.lease) <
           std::tuple(sys_days{b.expires}, b.building, b.account, b.lease);
  });
  return due;
}

}  // namespace renewals::history
