#include "run/scan.h"

#include <algorithm>
#include <optional>
#include <string>

#include "data/field.h"
#include "data/file_names.h"
#include "format/line_model.h"
#include "platform/error.h"
#include "run/dispatch.h"

namespace renewals::run {

namespace {

using data::get;
namespace tenant = data::tenant;
namespace header = data::header;

/// The one character of a 1-character text field, read in place.
char code_of(data::ConstBytes record, data::TextField field) {
  static_assert(data::tenant::status_code.width == 1 && data::tenant::action_code.width == 1);
  return static_cast<char>(record[field.offset]);
}

/// Whether code is one of letters (a few letters: looked at in a loop, without a call).
bool contains(const std::string& letters, char code) {
  for (const char letter : letters) {
    if (letter == code) return true;
  }
  return false;
}

/// A 16-bit field of a whole record, read in place by the int16 rule (two bytes, low byte
/// first); a record too short for it goes to data::get, which refuses it.
std::int16_t int16_of(data::ConstBytes record, data::Int16Field field) {
  if (record.size() < 2 || field.offset > record.size() - 2) return get(record, field);
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(record[field.offset] | static_cast<unsigned>(record[field.offset + 1]) << 8));
}

/// Whether every text of the building holds no control byte.
bool free_of_controls(const BuildingValues& building) {
  const auto free = [](const std::string& text) { return format::free_of_controls(text); };
  return free(building.bldg_addr1) && free(building.bldg_addr2) && free(building.landlord_line1) &&
         free(building.landlord_line2) && free(building.landlord_line3) && free(building.landlord_line4) &&
         std::ranges::all_of(building.alt_addr_, free) && free(building.owner_name);
}

/// Opens building `from` (BLDG becomes it), or the next one with a valid header, counting the
/// buildings passed over. Returns false when the range is finished. The building counted is an
/// int: the building after THRU-BLDG 32767 ends the range, it is not building -32768.
bool open_building(RunContext& context, platform::OpenMode mode, int from, int& skipped) {
  RunParameters& run = context.run;
  for (int bldg = from; bldg <= run.thru_bldg; ++bldg) {
    run.bldg = static_cast<std::int16_t>(bldg);
    context.open.close_building(context.recovery);
    const std::string name = data::tenant_file_name(context.prefix, run.bldg);
    context.recovery.run(ask::Location::open_tenant_file, [&] {
      context.open.tenant_file = context.files.open_if_present(name, data::tenant_record_length, mode).file;
    });
    // A building without a tenant file has no tenants: it is skipped like an empty one.
    if (context.open.tenant_file == nullptr) {
      ++skipped;
      context.history.add(history::SkippedBuilding{run.bldg, history::SkipReason::missing});
      continue;
    }

    data::TenantFileRecord record{};
    std::size_t present = 0;
    context.recovery.run(ask::Location::read_building_header,
                         [&] { present = context.open.tenant_file->read(header::building_record, record); });
    if (get(record, header::bldg_no) != run.bldg) {
      ++skipped;
      context.history.add(
          history::SkippedBuilding{run.bldg, present == 0 ? history::SkipReason::empty : history::SkipReason::foreign});
      continue;
    }
    context.open.building = run.bldg;

    BuildingValues& building = context.building;
    building.free_of_controls = false;  // until every text below is read and looked at
    building.bldg_addr1 = get(record, header::bldg_addr1);
    building.bldg_addr2 = get(record, header::bldg_addr2);
    building.landlord_line1 = get(record, header::landlord_line1);
    building.landlord_line2 = get(record, header::landlord_line2);
    building.landlord_line3 = get(record, header::landlord_line3);
    building.landlord_line4 = get(record, header::landlord_line4).substr(0, 12);

    const std::string second = data::second_file_name(context.prefix, run.bldg);
    context.recovery.run(ask::Location::open_second_file, [&] {
      context.open.second_file =
          context.files.open(second, data::tenant_record_length, platform::OpenMode::shared_read);
    });
    context.recovery.run(ask::Location::read_second_header,
                         [&] { context.open.tenant_file->read(header::second_record, record); });
    for (int n = 1; n <= 5; ++n) building.alt_addr_[static_cast<std::size_t>(n - 1)] = get(record, header::alt_addr(n));
    building.owner_name = get(record, header::owner_name);
    building.free_of_controls = free_of_controls(building);
    return true;
  }
  context.open.close_all(context.recovery);
  return false;
}

void load_current_amounts(SelectedTenant& selected) {
  const auto& record = selected.record;
  selected.cur_apt_rent = get(record, tenant::apt_rent);
  const float park = get(record, tenant::park_rent1) + get(record, tenant::park_rent2);
  selected.cur_park_rent = park;
  selected.cur_sec_amt = get(record, tenant::cur_sec);
}

/// The lease rule of the mode, the letters not looked at. Each lease date is read only when
/// the rule comes to it: the apartment's lease first (every rule but the garage tenants'
/// garages takes it), then the status letter of the rules for a garage tenant's garage, then
/// the garage's lease.
inline bool lease_selects(const RunParameters& run, const Mode& mode, data::ConstBytes record) {
  const Leases leases = mode.selection.leases;
  if (leases != Leases::garage_tenant_garage && int16_of(record, tenant::apt_lease_exp) == run.exp_code) return true;
  if (leases == Leases::apartment) return false;
  if (leases != Leases::apartment_or_any_garage && code_of(record, tenant::status_code) != 'G') return false;
  return int16_of(record, tenant::park_lease_exp) == run.exp_code;
}

/// Whether the tenant would be selected but for its action letter.
bool passed_by_action_letter(const RunParameters& run, const Mode& mode, data::ConstBytes record) {
  return mode.asks_letters && mode.selection.leases != Leases::garage_tenant_garage &&
         lease_selects(run, mode, record) && contains(run.status_letters, code_of(record, tenant::status_code)) &&
         contains(run.pass_letters, code_of(record, tenant::action_code));
}

/// Why the selection rule does not take a tenant record: its lease first, then its letters.
NotPrinted not_selected_because(const RunParameters& run, const Mode& mode, data::ConstBytes record) {
  if (!lease_selects(run, mode, record)) return NotPrinted::lease;
  if (!contains(run.status_letters, code_of(record, tenant::status_code))) return NotPrinted::status_letter;
  return NotPrinted::action_letter;
}

/// selected(), laid out in the scan's loop (every record of the office comes here).
[[gnu::always_inline]] inline bool selects(const RunParameters& run, const Mode& mode, data::ConstBytes record) {
  // The lease first: it turns away all but about one tenant in twelve with a date or two
  // compared, and the letters are looked up only for the rest.
  if (!lease_selects(run, mode, record)) return false;
  if (mode.selection.leases != Leases::garage_tenant_garage && mode.asks_letters) {
    if (!contains(run.status_letters, code_of(record, tenant::status_code))) return false;
    if (contains(run.pass_letters, code_of(record, tenant::action_code))) return false;
  }
  return true;
}

}  // namespace

bool selected(const RunParameters& run, const Mode& mode, data::ConstBytes record) {
  return selects(run, mode, record);
}

ScanTally scan(RunContext& context, const Mode& mode) {
  ScanTally tally;
  scan(context, mode, tally);
  return tally;
}

void scan(RunContext& context, const Mode& mode, ScanTally& tally) {
  RunParameters& run = context.run;
  SelectedTenant& chosen = context.tenant;
  tally = ScanTally{};
  // The letter the run prints: its mark in the tenants' file names and its stationery.
  const printer::Letter letter = mode.letter ? mode.letter(run) : printer::Letter{};
  // Pages are counted from here: what the mode's scan start prints is among them.
  TenantDispatch dispatch(context, mode, tally, letter);
  bool listed = false;  // the tenant being looked at is one of the session's list
  int acct = run.start_acct == 0 ? data::first_account : run.start_acct;
  if (mode.scan_start) mode.scan_start(context);
  context.printer.stationery(letter.stationery);
  const platform::OpenMode open_mode = mode.updates_tenant_files && mode.updates_tenant_files() && !run.check
                                           ? platform::OpenMode::read_write
                                           : platform::OpenMode::shared_read;

  bool open = open_building(context, open_mode, run.bldg, tally.buildings_skipped);
  if (open) dispatch.building_opened();
  // The whole records after the one read that the tenant file's block holds in place: the
  // next accounts are looked at there without a call on the file. Dropped whenever the scan
  // hands a tenant over or moves to the next building (the file may be used meanwhile).
  data::ConstBytes ahead;
  while (open) {
    bool accounts_left = acct <= data::last_account;
    // The record as read: in place in the file's block, copied to the selected tenant only
    // when the scan takes it.
    data::ConstBytes record = chosen.record;
    if (accounts_left && ahead.size() >= data::tenant_record_length) {
      record = ahead.first(data::tenant_record_length);
      ahead = ahead.subspan(data::tenant_record_length);
      accounts_left = int16_of(record, tenant::acct_no) == acct;
    } else if (accounts_left) {
      context.recovery.run(ask::Location::read_tenant_record, [&] {
        std::size_t present = 0;
        ahead = context.open.tenant_file->records_in_place(acct, chosen.record, present);
        record = ahead.first(std::min(ahead.size(), chosen.record.size()));
        ahead = ahead.subspan(record.size());
        // A tenant record that the end of the file cuts (another program may be writing it
        // right now) is never taken with zeros for its missing fields: "R" reads it again.
        if (present != 0 && present < record.size() && get(record, tenant::acct_no) == acct) {
          throw OperationError(ErrorCode::device_io,
                               "tenant record " + std::to_string(acct) + " is cut by the end of the file");
        }
      });
      accounts_left = int16_of(record, tenant::acct_no) == acct;
    }
    if (!accounts_left) {
      ahead = {};
      open = open_building(context, open_mode, run.bldg + 1, tally.buildings_skipped);
      acct = data::first_account;
      if (open) dispatch.building_opened();
      continue;
    }
    chosen.acct = static_cast<std::int16_t>(acct);
    listed = !run.only.empty();
    if (listed && !run.only.contains(run.bldg, chosen.acct)) {
      ++acct;
      continue;
    }
    if (listed && !selects(run, mode, record)) {
      tally.listed_seen[{run.bldg, chosen.acct}] = not_selected_because(run, mode, record);
    }
    const auto take = [&] {
      if (record.data() != chosen.record.data()) std::copy(record.begin(), record.end(), chosen.record.begin());
      ahead = {};
    };
    if (selects(run, mode, record)) {
      take();
      if (mode.selection.leases == Leases::garage_tenant_garage) {
        dispatch.hand_over(listed);
      } else {
        load_current_amounts(chosen);
        const bool garage_without_rent =
            code_of(chosen.record, tenant::status_code) == 'G' && chosen.cur_park_rent == 0;
        if (mode.selection.garage_tenant_without_rent || !garage_without_rent) {
          dispatch.hand_over(listed);
        } else if (listed) {
          tally.listed_seen[{run.bldg, chosen.acct}] = NotPrinted::garage_without_rent;
        }
      }
    } else if (context.history.records() && passed_by_action_letter(run, mode, record)) {
      take();
      dispatch.record_action_letter_pass();
    }
    ++acct;
  }
  dispatch.count_pages();
}

bool SelectedTenant::has_name2() const { return get(record, tenant::name2_flag) != "N"; }

}  // namespace renewals::run
