#include "run/dispatch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "data/field.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "printer/printer.h"

namespace renewals::run {

namespace {

using data::get;
namespace tenant = data::tenant;

/// The selected tenant (or the tenant passed by its action letter) as the history takes it,
/// with its record as the scan read it.
TenantSeen tenant_seen(RunContext& context, const Mode& mode, const data::TenantFileRecord& record,
                       history::Outcome outcome, history::PassedBy passed_by) {
  TenantSeen seen;
  seen.seq = context.history.next_seq();
  seen.building = context.run.bldg;
  seen.account = context.tenant.acct;
  seen.record = record;
  seen.amounts_loaded = mode.selection.leases != Leases::garage_tenant_garage;
  seen.lease =
      get(record, tenant::apt_lease_exp) == context.run.exp_code ? history::Lease::apartment : history::Lease::garage;
  seen.offered = context.offer.amounts;
  seen.current_recurring = context.offer.current_recurring;
  seen.recurring_name = context.offer.recurring_name;
  seen.outcome = outcome;
  seen.passed_by = passed_by;
  return seen;
}

/// The tenant's own file around its step, when the printer's pages are watched: a step that
/// ends before its pages are all sent (the run ended, or the input) leaves no file.
class TenantFile {
 public:
  explicit TenantFile(printer::Printer& printer) : watched(printer.watched()), printer_(printer) {}
  ~TenantFile() {
    if (open_) printer_.tenant_dropped();
  }
  TenantFile(const TenantFile&) = delete;
  TenantFile& operator=(const TenantFile&) = delete;

  void begins(const printer::TenantLabel& tenant) {
    printer_.tenant_begins(tenant);
    open_ = true;
  }
  /// Writes the file when the step printed (through the recovery); returns its name.
  std::string ends(bool printed) {
    open_ = false;
    if (!printed) {
      printer_.tenant_dropped();
      return {};
    }
    return printer_.tenant_ends();
  }

  const bool watched;

 private:
  printer::Printer& printer_;
  bool open_ = false;
};

printer::TenantLabel label_of(const RunContext& context, const printer::Letter& letter,
                              const data::TenantFileRecord& record) {
  printer::TenantLabel label;
  label.letter = letter;
  label.building = context.run.bldg;
  label.account = context.tenant.acct;
  label.name = get(record, tenant::tenant_name);
  label.apartment = get(record, tenant::apt_no);
  label.run = context.history.label();
  return label;
}

}  // namespace

TenantDispatch::TenantDispatch(RunContext& context, const Mode& mode, ScanTally& tally, printer::Letter letter)
    : context_(context),
      mode_(mode),
      tally_(tally),
      letter_(std::move(letter)),
      form_feeds_before_(context.printer.form_feeds()),
      progress_(context.screen) {}

void TenantDispatch::count_pages() {
  const std::size_t form_feeds = context_.printer.form_feeds() - form_feeds_before_;
  tally_.pages = std::max(form_feeds, static_cast<std::size_t>(tally_.tenants_printed));
}

void TenantDispatch::building_opened() {
  progress_.update(context_.run.bldg, context_.run.thru_bldg, tally_.tenants_printed, true);
}

void TenantDispatch::record_action_letter_pass() {
  context_.offer = Offer{};
  context_.history.add(
      tenant_seen(context_, mode_, context_.tenant.record, history::Outcome::passed, history::PassedBy::action_letter));
}

void TenantDispatch::hand_over(bool listed) {
  platform::throw_if_ending_signal();  // between two tenants: the one before is done whole
  context_.offer = Offer{};
  const std::size_t before = context_.printer.bytes_printed();
  const std::size_t sent_before = context_.printer.bytes_sent();
  const int handed_before = context_.open.rewrites_handed;
  std::optional<data::TenantFileRecord> as_read;
  if (context_.history.records()) as_read = context_.tenant.record;
  TenantFile tenant_file(context_.printer);
  if (tenant_file.watched) tenant_file.begins(label_of(context_, letter_, context_.tenant.record));
  mode_.tenant_step(context_);
  if (context_.printer.bytes_printed() != before) {
    ++tally_.tenants_printed;
    if (context_.printer.bytes_sent() == context_.printer.bytes_printed())
      tally_.last_printed = {context_.run.bldg, context_.tenant.acct};
  }
  count_pages();
  if (listed) {
    tally_.listed_seen[{context_.run.bldg, context_.tenant.acct}] =
        context_.printer.bytes_printed() != before
            ? std::nullopt
            : std::optional(context_.offer.nothing_to_offer ? NotPrinted::nothing_to_offer : NotPrinted::passed);
  }
  int seq = 0;
  if (context_.history.records()) {
    const bool printed = context_.printer.bytes_sent() != sent_before;
    if (printed || context_.offer.passed_at_typed_rent || context_.offer.nothing_to_offer) {
      const history::PassedBy passed_by = printed                           ? history::PassedBy::none
                                          : context_.offer.nothing_to_offer ? history::PassedBy::nothing_to_offer
                                                                            : history::PassedBy::typed_99;
      TenantSeen row = tenant_seen(context_, mode_, *as_read,
                                   printed ? history::Outcome::printed : history::Outcome::passed, passed_by);
      seq = row.seq;
      if (context_.open.rewrites_handed != handed_before) {
        context_.open.attach_row(std::move(row));
      } else {
        context_.history.add(std::move(row));
      }
    }
    context_.open.write_ready(context_.recovery);
  }
  // The tenant's own file once the tenant is done as it would be without one (its row
  // handed over, its record written), so that "E" at the file ends the run there.
  if (tenant_file.watched) {
    std::string file = tenant_file.ends(context_.printer.bytes_sent() != sent_before);
    if (seq != 0 && !file.empty() && !context_.open.name_pdf(seq, file)) {
      context_.history.add(history::TenantPdf{seq, std::move(file)});
    }
  }
  progress_.update(context_.run.bldg, context_.run.thru_bldg, tally_.tenants_printed, false);
}

}  // namespace renewals::run
