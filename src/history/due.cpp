/*
 * Finds the leases that run out within a span of days and works out what each one waits for.
 * due_leases loads two maps from the database, the last offer by building, account, lease and
 * expiry code and the newest answer by run, seq and lease, then walks the tenant files and joins
 * both to each lease in the span. lease_status takes one such DueLease later and reads no file: it
 * goes by the lease, the windows and the day passed in, which should be the day given to
 * due_leases, as days_left was counted from it.
 */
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
  // For a field of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The century turns after 80: 80 gives 2080, 81 gives 1981. Expiry codes and parsed dates share
// it, so a change moves both.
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
    // One apartment record can be filed under both keys, when its letter also offered a garage
    // rent and both leases end in that month. Both entries then carry the same run and seq, and
    // only the lease in the answer's key tells their answers apart.
    if (tenant.park_lease_exp == code && (tenant.lease == Lease::garage || garage_offered)) {
      offers[{tenant.building, tenant.account, Lease::garage, code}] = record;
    }
  }
  return offers;
}

/// The newest answer to each offer (run, seq, lease).
std::map<std::tuple<std::int64_t, int, Lease>, OfferAnswer> newest_answers(const Database* database) {
  std::map<std::tuple<std::int64_t, int, Lease>, OfferAnswer> answers;
  if (database == nullptr) return answers;
  for (OfferAnswer& answer : database->offer_answers()) {  // oldest first: the newest wins
    // The key is built before the move: std::move is only a cast, and answer is emptied inside the
    // assignment, after the subscript has read it.
    answers[{answer.run, answer.seq, answer.lease}] = std::move(answer);
  }
  return answers;
}

}  // namespace

std::optional<year_month_day> expiry_day(std::int16_t exp_code) {
  if (exp_code <= 0) return std::nullopt;
  const int month_number = exp_code / 100;
  if (month_number < 1 || month_number > 12) return std::nullopt;
  // The calendar picks the last day, leap years included: 228 splits into month 2 and year 28 and
  // gives 2028-02-29.
  const year_month_day_last end_of_month{year{full_year(exp_code % 100)} / month{static_cast<unsigned>(month_number)} /
                                         std::chrono::last};
  return year_month_day{end_of_month};
}

std::optional<year_month_day> parse_date(const std::string& text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  // Digits are checked first because stoi would take a blank or a sign, as in " 1" or "+1", and
  // throws where it finds no number.
  for (const std::size_t at : {0, 1, 3, 4, 6, 7}) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
  }
  const int mm = std::stoi(text.substr(0, 2));
  const int dd = std::stoi(text.substr(3, 2));
  const int yy = std::stoi(text.substr(6, 2));
  const year_month_day date{year{full_year(yy)}, month{static_cast<unsigned>(mm)}, day{static_cast<unsigned>(dd)}};
  // The chrono types hold impossible dates without complaint, so 02/29/27 is only turned away
  // here.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::vector<DueLease> due_leases(platform::FileSystem& files, const std::string& prefix, const Database* database,
                                 year_month_day on, int days) {
  const sys_days first{on};
  const sys_days last = first + std::chrono::days{days};
  const std::map<OfferKey, TenantRecord> offers = last_offers(database);
  const auto answers = newest_answers(database);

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
  // With a count of 32767 the upper bound always holds; the increment then wraps to -32768, and
  // bldg >= 1 ends the loop.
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
      // The first record that does not carry its own number ends the building; accounts after such
      // a gap are not looked at.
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
        // The code is part of the key, so an offer made for an earlier expiry month is not
        // attached once the lease has a new one.
        if (const auto found = offers.find({bldg, lease_due.account, lease, code}); found != offers.end()) {
          lease_due.last_offer = found->second;
          if (const auto answer = answers.find({found->second.run, found->second.tenant.seq, lease});
              answer != answers.end()) {
            lease_due.answer = answer->second;
          }
        }
        due.push_back(std::move(lease_due));
      };
      consider(Lease::apartment, data::get(record, data::tenant::apt_lease_exp));
      consider(Lease::garage, data::get(record, data::tenant::park_lease_exp));
    }
    file->close();
  }
  // Sorted by the date, not the code: 1226 is December 2026 but a larger number than 127, January
  // 2027.
  std::stable_sort(due.begin(), due.end(), [](const DueLease& a, const DueLease& b) {
    return std::tuple(sys_days{a.expires}, a.building, a.account, a.lease) <
           std::tuple(sys_days{b.expires}, b.building, b.account, b.lease);
  });
  return due;
}

std::string_view due_status_name(DueStatus status) {
  switch (status) {
    case DueStatus::late: return "LATE";
    case DueStatus::no_offer: return "NO OFFER";
    case DueStatus::answer_overdue: return "ANSWER OVERDUE";
    case DueStatus::offered: return "OFFERED";
    case DueStatus::signed_lease_due: return "SIGNED LEASE DUE";
    case DueStatus::accepted_1yr: return "ACCEPTED 1-YR";
    case DueStatus::accepted_2yr: return "ACCEPTED 2-YR";
    case DueStatus::declined: return "DECLINED";
  }
  return "";
}

std::optional<DueStatus> due_status_of(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const DueStatus status : all_due_statuses) {
    if (due_status_name(status) == upper) return status;
  }
  return std::nullopt;
}

std::optional<year_month_day> iso_date(std::string_view text) { return date_of_time(text); }

LeaseStatus lease_status(const DueLease& lease, const NoticeWindows& windows, year_month_day on) {
  LeaseStatus status;
  const sys_days today{on};
  const auto days_to = [&](year_month_day day) { return static_cast<int>((sys_days{day} - today).count()); };
  const bool withdrawn = lease.answer && lease.answer->response == Response::withdrawn;
  if (!lease.last_offer || withdrawn) {
    if (lease.last_offer) status.offered = date_of_time(lease.last_offer->started);
    status.days_left = lease.days_left;
    // The minimum itself is still in time: with min_days 30, 30 days left is NO OFFER and 29 is
    // LATE.
    status.status = windows.offer && lease.days_left < windows.offer->min_days ? DueStatus::late : DueStatus::no_offer;
    return status;
  }
  status.offered = date_of_time(lease.last_offer->started);
  if (!lease.answer) {
    status.status = DueStatus::offered;
    if (windows.answer_days && status.offered) {
      // Offered 2026-12-01 with 30 answer days, the answer is due 2026-12-31: that day has 0 left
      // and stays OFFERED, the next has -1 and is ANSWER OVERDUE.
      status.answer_due = year_month_day{sys_days{*status.offered} + days{*windows.answer_days}};
      status.days_left = days_to(*status.answer_due);
      if (*status.days_left < 0) status.status = DueStatus::answer_overdue;
    }
    return status;
  }
  const OfferAnswer& answer = *lease.answer;
  status.answered = iso_date(answer.answered);
  if (answer.response == Response::declined) {
    status.status = DueStatus::declined;
    return status;
  }
  // From here on the response is neither withdrawn nor declined, and counts as accepted. The term
  // matters only once the lease is signed back, and anything but 2 reads as one year.
  if (answer.signed_back) {
    status.signed_back = iso_date(*answer.signed_back);
    status.status = answer.term == 2 ? DueStatus::accepted_2yr : DueStatus::accepted_1yr;
    return status;
  }
  status.status = DueStatus::signed_lease_due;
  if (windows.signed_back_days && status.answered) {
    status.signed_back_due = year_month_day{sys_days{*status.answered} + days{*windows.signed_back_days}};
    status.days_left = days_to(*status.signed_back_due);
  }
  return status;
}

}  // namespace renewals::history
