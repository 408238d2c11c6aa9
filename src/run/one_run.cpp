#include "run/one_run.h"

#include <chrono>
#include <string>
#include <vector>

#include "format/text.h"
#include "history/session.h"
#include "history/windows.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "run/dialogue.h"
#include "run/review.h"
#include "run/scan.h"
#include "run/settle_before_wait.h"
#include "run/summary.h"

namespace renewals::run {

namespace {

bool updates_tenant_files(const Mode& mode) { return mode.updates_tenant_files && mode.updates_tenant_files(); }

/// The mode's name in the history: its menu line without the number, "NON-AUTOMATIC".
std::string mode_name(const Mode& mode) {
  const auto equals = mode.menu_line.find('=');
  return std::string(format::trim(equals == std::string::npos ? mode.menu_line : mode.menu_line.substr(equals + 1)));
}

/// While a run's questions are asked and nothing has been printed, Esc typed at an answer
/// leaves the run for the mode menu.
class EscapeToMenu {
 public:
  EscapeToMenu(ask::Screen& screen, const printer::Printer& printer, const bool& scanning) : screen_(screen) {
    const std::size_t before = printer.bytes_printed();
    screen_.escape_leaves_while(
        [&printer, &scanning, before] { return !scanning && printer.bytes_printed() == before; });
  }
  ~EscapeToMenu() { screen_.escape_leaves_while({}); }
  EscapeToMenu(const EscapeToMenu&) = delete;
  EscapeToMenu& operator=(const EscapeToMenu&) = delete;

 private:
  ask::Screen& screen_;
};

/// Stops the transcript of the answers when the dialogue ends, however it ends.
class Transcript {
 public:
  explicit Transcript(ask::Answers& answers) : answers_(answers) { answers_.transcribe(&typed); }
  ~Transcript() { stop(); }
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;
  void stop() { answers_.transcribe(nullptr); }

  std::vector<std::string> typed;

 private:
  ask::Answers& answers_;
};

/// The day of a run started at started (the history's time), or today where that is no date.
std::chrono::year_month_day run_day(const std::string& started) {
  if (const auto day = history::date_of_time(started)) return *day;
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

}  // namespace

std::string one_run(MenuContext& menu, const Mode& mode, LastRun& record) {
  OpenFiles open(menu.files.flushes_to_disk());
  RunHistory history(menu.history);
  Offer offer;
  RunContext context{menu.screen, menu.answers,  menu.recovery, menu.printer, menu.files, menu.prefix,
                     menu.run,    menu.building, menu.tenant,   open,         history,    offer};
  record = LastRun{};
  record.started = true;
  record.mode = context.run.mode;
  bool scanning = false;
  const EscapeToMenu escape(context.screen, context.printer, scanning);
  const std::string started = history::now();
  Transcript transcript(context.answers);
  common_dialogue(context.answers, context.run, mode.asks_letters);
  record.from = context.run.bldg;
  record.thru = context.run.thru_bldg;
  if (mode.questions && !mode.questions(context)) return {};
  transcript.stop();

  const RunParameters& run = context.run;
  history::RunStart start;
  start.started = started;
  start.mode = run.mode;
  start.mode_name = mode_name(mode);
  start.check = run.check;
  start.updates = updates_tenant_files(mode) && !run.check;  // a check run rewrites nothing
  start.first_building = run.bldg;
  start.thru_building = run.thru_bldg;
  start.start_account = run.start_acct;
  start.expire_date = run.expire_date;
  start.exp_code = run.exp_code;
  for (const std::string& answer : transcript.typed) start.answers.push_back(platform::cp437_to_utf8(answer));
  // The run's offers against the mode's window, judged once for the run and recorded with it.
  const std::optional<history::OfferTiming> timing =
      history::offer_timing(run.letter_date, run.exp_code, run_day(started), mode.windows.offer);
  if (timing) start.window = timing->verdict;
  scanning = true;
  std::vector<TenantSeen> reviewed;
  if (run.check) history.copy_tenants_to(&reviewed);
  history.begin(context.recovery, context.screen, std::move(start));
  open.history = &history;
  open.check = run.check;

  ScanTally& tally = record.tally;
  const auto counts = [&] {
    return history::RunCounts{tally.tenants_printed, tally.pages, open.tenant_records_written};
  };
  const auto end_with = [&](history::RunOutcome outcome) {
    std::vector<TenantSeen> unwritten = open.take_unwritten();
    if (!unwritten.empty()) {
      // Their letters printed but their records were not renewed: the run goes on from the
      // last tenant renewed, and the scan takes them again.
      tally.last_printed.reset();
      if (open.last_written) tally.last_printed = TenantPlace{open.last_written->first, open.last_written->second};
    }
    if (!unwritten.empty()) {
      record.first_not_rewritten = TenantPlace{unwritten.front().building, unwritten.front().account};
      record.last_not_rewritten = TenantPlace{unwritten.back().building, unwritten.back().account};
    }
    for (TenantSeen& row : unwritten) history.add(std::move(row));
    try {
      history.end(context.recovery, outcome, counts());
    } catch (...) {
      record.not_in_history = history.printed_not_kept();
      throw;
    }
    record.not_in_history = history.printed_not_kept();
  };
  try {
    const SettleBeforeWaiting settle(open, context.recovery);
    scan(context, mode, tally);
    open.close_all(context.recovery);
  } catch (const ask::RunAbandoned&) {
    end_with(history::RunOutcome::ended);
    throw;
  } catch (const ask::EndOfInput&) {
    end_with(history::RunOutcome::end_of_input);
    throw;
  } catch (const platform::EndingSignal&) {
    // The rows handed over are committed and the run's end recorded with its counts; a
    // failure of the history meanwhile asks nothing (its read ends at once by the signal).
    end_with(history::RunOutcome::interrupted);
    throw;
  }
  end_with(history::RunOutcome::completed);
  if (run.check) show_list(context.screen, check_review(reviewed, tally, run.mode, timing));
  if (!run.only.empty()) {
    const ListScreen missed =
        listed_not_printed(run.only, tally, {record.from, record.thru, run.start_acct}, run.check);
    if (!missed.lines.empty()) show_list(context.screen, missed);
  }
  if (run.check) return check_summary(tally);
  return run_summary(tally, updates_tenant_files(mode), open.tenant_records_written,
                     history.told_not_kept() ? ", NO HISTORY KEPT" : "", timing);
}

}  // namespace renewals::run
