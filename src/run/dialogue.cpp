#include "run/dialogue.h"

#include <array>
#include <cassert>
#include <string>

#include "data/field.h"
#include "data/file_names.h"
#include "format/plain.h"
#include "format/text.h"
#include "format/text_number.h"
#include "history/session.h"
#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "printer/pcl.h"
#include "run/review.h"
#include "run/scan.h"
#include "run/settle_before_wait.h"

namespace renewals::run {

namespace {

std::int16_t text_value(std::string_view text) { return ask::integer_value(text).value_or(0); }

void show_menu(ask::Screen& screen, const ModeTable& table) {
  screen.colours(ask::heading_colours);
  screen.clear();
  screen.show("LEASE RENEWAL LETTER MODES ARE:");
  screen.end_line();
  screen.end_line();
  screen.colours(ask::prompt_colours);
  for (const Mode& mode : table) {
    screen.show(mode.menu_line);
    screen.end_line();
  }
  screen.end_line();
}

/// The line a real screen shows on row 24 while the expiry date is asked again: the form the
/// answer must have. A scripted run shows nothing, as before.
constexpr std::string_view date_form = "TYPE THE DATE AS MM/DD/YY, FOR EXAMPLE 01/31/27";

/// Shows date_form on row 24, the prompt that follows kept above it: at the foot of the screen
/// the questions move up a row first.
void show_date_form(ask::Screen& screen) {
  if (!screen.terminal().interactive()) return;
  constexpr int form_row = platform::screen_rows - 1;
  if (screen.cursor().row >= form_row) {
    screen.end_line();
    screen.move_to({form_row - 1, 1});
  }
  const platform::Position saved = screen.cursor();
  screen.move_to({form_row, 1});
  screen.colours(ask::prompt_colours);
  screen.show(date_form);
  screen.move_to(saved);
}

/// Blanks row 24 again once the date has been answered.
void clear_date_form(ask::Screen& screen) {
  if (!screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({platform::screen_rows - 1, 1});
  screen.show(std::string(date_form.size(), ' '));
  screen.move_to(saved);
}

/// Steps 1 to 7 of the run dialogue, common to every mode: the building range, the restart
/// account, the status and action letters where the mode asks them, and the expiry date with
/// its codes. Sets those run parameters.
void common_dialogue(ask::Answers& answers, RunParameters& run, bool asks_letters) {
  ask::Screen& screen = answers.screen();
  for (bool range_done = false; !range_done;) {
    screen.end_line();
    screen.show("FROM ");
    screen.show("BUILDING N0. (1-198)");
    const std::string from = answers.item(" (A=ALL):");
    if (from == "A") {
      run.bldg = 1;
      run.thru_bldg = run.bldg_count;
      break;
    }
    const auto bldg = ask::integer_value(from);
    if (!bldg || *bldg < 1 || *bldg > run.bldg_count) continue;
    run.bldg = *bldg;
    run.thru_bldg = answers.integer("THRU BUILDING NO. (1-198):");
    range_done = run.bldg <= run.thru_bldg && run.thru_bldg <= run.bldg_count;
  }

  run.start_acct = 0;
  if (answers.yes_no("RESTART MID-BLDING (Y-N):")) {
    do {
      screen.show("ACCOUNT NO. (10-998)");
      run.start_acct = answers.integer(" TO BEGIN WITH:");
    } while (run.start_acct < 10 || run.start_acct > 998);
  }

  if (asks_letters) {
    do {
      screen.end_line();
      run.status_letters = answers.line("STATUS CODE LETTER(S) FOR LEASES (1-8 LETTERS):");
    } while (run.status_letters.empty() || run.status_letters.size() > 8);
    for (;;) {
      run.pass_letters = answers.line("ACTION CODE LETTER(S) TO PASS (A-Z LETTERS):");
      bool letters_only = true;
      for (const char c : run.pass_letters) letters_only = letters_only && c >= 'A' && c <= 'Z';
      if (letters_only) break;
    }
  }

  for (bool refused = false;; refused = true) {
    screen.end_line();
    if (refused) show_date_form(screen);
    // The year is the answer's last two characters: a blank typed after the date, which the
    // screen does not show, is not part of it.
    run.expire_date = format::trim_end(answers.line("LEASES EXPIRE (MM/DD/YY):"));
    if (refused) clear_date_form(screen);
    if (const auto codes = expiry_codes(run.expire_date)) {
      run.exp_code = codes->exp_code;
      run.renew_exp_code = codes->renew_exp_code;
      run.next_month = codes->next_month;
      run.next_year = codes->next_year;
      run.renew_start_code = codes->renew_start_code;
      run.commence_date = commence_date(run.next_month, run.next_year);
      break;
    }
  }
}

bool updates_tenant_files(const Mode& mode) { return mode.updates_tenant_files && mode.updates_tenant_files(); }

/// The mode's name in the history: its menu line without the number, "NON-AUTOMATIC".
std::string mode_name(const Mode& mode) {
  const auto equals = mode.menu_line.find('=');
  return std::string(format::trim(equals == std::string::npos ? mode.menu_line : mode.menu_line.substr(equals + 1)));
}

/// What the mode menu keeps of the last run for row 25, also when it ended at the error line.
struct RunRecord {
  bool started = false;  ///< a run (not the letter editor) was asked
  std::int16_t mode = 0;
  std::int16_t from = 0;  ///< BLDG and THRU-BLDG as the dialogue set them
  std::int16_t thru = 0;
  ScanTally tally;
  /// After "E" at a failure of the history: the tenants printed that it does not hold, and
  /// the first and last of those printed whose records were not rewritten (a run that updates the tenant files).
  int not_in_history = 0;
  std::optional<TenantPlace> first_not_rewritten;
  std::optional<TenantPlace> last_not_rewritten;
};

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

/// "N BUILDINGS SKIPPED", or "1 BUILDING SKIPPED".
std::string skipped_text(int buildings, const char* word) {
  return std::to_string(buildings) + " " + word + (buildings == 1 ? "" : "S") + " SKIPPED";
}

/// The line that sums up a run that reached the end of its scan; shortened where the full
/// words do not fit the row.
std::string run_summary(const ScanTally& tally, bool updates, int records_written) {
  const std::string tenants = std::to_string(tally.tenants_printed);
  const std::string pages = std::to_string(tally.pages);
  const std::string records = std::to_string(records_written);
  std::string summary = "LAST RUN: " + tenants + " TENANTS PRINTED, " + pages + " PAGES";
  if (updates) summary += ", " + records + " TENANT RECORDS REWRITTEN";
  if (tally.buildings_skipped > 0) summary += ", " + skipped_text(tally.buildings_skipped, "BUILDING");
  if (summary.size() < platform::screen_columns) return summary;
  summary = "LAST RUN: " + tenants + " PRINTED, " + pages + " PAGES";
  if (updates) summary += ", " + records + " REWRITTEN";
  if (tally.buildings_skipped > 0) summary += ", " + skipped_text(tally.buildings_skipped, "BLDG");
  return summary;
}

/// The line that sums up a check run that reached the end of its scan.
std::string check_summary(const ScanTally& tally) {
  return "CHECK RUN: " + std::to_string(tally.tenants_printed) + " TENANTS, " + std::to_string(tally.pages) +
         " PAGES, NOTHING PRINTED, NO RECORD WRITTEN";
}

/// What row 25 (standard error when scripted) says once in a session of check runs.
constexpr const char* check_line = "CHECK RUN: NOTHING IS PRINTED AND NO RECORD IS WRITTEN";

/// Row 25 after a print command failed and the operator answered "E": the command is given
/// the whole job again on "R", so nothing of the job may have printed. Nothing for any other
/// failure or printer.
std::optional<std::string> failed_job(const RunRecord& record, const std::optional<ask::Failure>& failure,
                                      printer::Resend resend) {
  if (!record.started || resend != printer::Resend::whole_job || !failure || !is_printer_error(failure->code)) {
    return std::nullopt;
  }
  return "PRINT JOB OF MODE " + std::to_string(record.mode) + ", BLDGS " + std::to_string(record.from) + "-" +
         std::to_string(record.thru) + " FAILED: NOTHING OF IT MAY HAVE PRINTED";
}

/// After "E" at the error line: what the run printed but did not send is thrown away, and
/// when it was the printer that failed, its print job is given up (a print command is not
/// given the failed job again with the next run's pages).
void abandon_failed_job(RunContext& context) {
  const std::optional<ask::Failure>& failure = context.recovery.abandoned();
  if (failure && is_printer_error(failure->code)) {
    context.printer.abandon_job();
  } else {
    context.printer.discard();
  }
}

/// Row 25 after a run that the operator ended at the error line: the last tenant printed and
/// the answers that go on from the next one.
std::string how_far(const RunRecord& record) {
  const std::optional<TenantPlace>& last = record.tally.last_printed;
  if (!last) return "RUN ENDED BEFORE ANY TENANT WAS PRINTED: START IT AGAIN AS BEFORE";
  std::string text = "LAST PRINTED: BLDG " + std::to_string(last->bldg) + " ACCT " + std::to_string(last->acct);
  if (last->acct < data::last_account) {
    return text + ". GO ON WITH FROM " + std::to_string(last->bldg) + ", RESTART Y, ACCOUNT " +
           std::to_string(last->acct + 1);
  }
  if (last->bldg < record.thru) return text + ". GO ON WITH FROM " + std::to_string(last->bldg + 1) + ", RESTART N";
  return text + ", THE END OF THE RANGE";
}

/// Row 24 after "E" at a failure of the history: how many tenants printed it does not hold,
/// and in an update the letters printed whose records were not rewritten (the first and the
/// last in the scan's order; those between them too).
std::string not_in_history(const RunRecord& record) {
  std::string text = "HISTORY FAILED: " + std::to_string(record.not_in_history) + " PRINTED NOT IN IT";
  if (record.first_not_rewritten && record.last_not_rewritten) {
    const auto place = [](const TenantPlace& p) { return std::to_string(p.bldg) + "-" + std::to_string(p.acct); };
    text += ", NO NEW RECORD: " + place(*record.first_not_rewritten);
    if (!(record.last_not_rewritten->bldg == record.first_not_rewritten->bldg &&
          record.last_not_rewritten->acct == record.first_not_rewritten->acct)) {
      text += " TO " + place(*record.last_not_rewritten);
    }
  }
  return text;
}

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

/// One run, from the run dialogue to the end of the scan. Its files are closed when it ends,
/// however it ends; record follows it. A run that reaches its scan is recorded in the history
/// from then on. Returns the line that sums up a run that reached the end of its scan.
std::string one_run(RunContext& menu_context, const Mode& mode, RunRecord& record) {
  OpenFiles open(menu_context.files.flushes_to_disk());
  RunHistory history(menu_context.history.session());
  Offer offer;
  RunContext context{menu_context.screen,
                     menu_context.answers,
                     menu_context.recovery,
                     menu_context.printer,
                     menu_context.files,
                     menu_context.prefix,
                     menu_context.run,
                     menu_context.building,
                     menu_context.tenant,
                     open,
                     history,
                     offer};
  record = RunRecord{};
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
  if (run.check) show_list(context.screen, check_review(reviewed, tally, run.mode));
  if (!run.only.empty()) {
    const ListScreen missed =
        listed_not_printed(run.only, tally, {record.from, record.thru, run.start_acct}, run.check);
    if (!missed.lines.empty()) show_list(context.screen, missed);
  }
  if (run.check) return check_summary(tally);
  std::string summary = run_summary(tally, updates_tenant_files(mode), open.tenant_records_written);
  if (history.told_not_kept()) summary += ", NO HISTORY KEPT";
  return summary;
}

/// The mode of the last run: the row of MODE, none before the first run.
const Mode* last_mode(const ModeTable& table, const RunParameters& run) {
  if (run.mode < 1 || static_cast<std::size_t>(run.mode) > table.size()) return nullptr;
  return &table[static_cast<std::size_t>(run.mode - 1)];
}

/// Whether the last run used the laser printer.
bool laser_used(const Mode* mode, const RunParameters& run) {
  return (mode != nullptr && mode->printer == PrinterUse::laser) || run.printer == PrinterChoice::laser;
}

/// The summary of the last run on a row (25, or 24 for the line above it) of an interactive
/// screen, the cursor left where it was.
void show_summary(ask::Screen& screen, const std::string& summary, int row = platform::screen_rows) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({row, 1});
  screen.colours(ask::prompt_colours);
  screen.show(summary.substr(0, platform::screen_columns - 1));
  screen.move_to(saved);
}

void clear_summary(ask::Screen& screen, const std::string& summary, int row = platform::screen_rows) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({row, 1});
  screen.show(std::string(platform::screen_columns - 1, ' '));
  screen.move_to(saved);
}

}  // namespace

std::optional<ExpiryCodes> expiry_codes(std::string_view expire_date) {
  if (expire_date.size() < 6 || expire_date[2] != '/' || expire_date[5] != '/') return std::nullopt;
  const double month_value = format::round_to_integer(format::text_to_number(expire_date.substr(0, 2)));
  if (!(month_value >= 1 && month_value <= 12)) return std::nullopt;
  const auto month = static_cast<std::int16_t>(month_value);
  const std::string year_text(expire_date.substr(expire_date.size() - 2));
  const std::int16_t year = text_value(year_text);

  ExpiryCodes codes{};
  codes.exp_code = text_value(std::string(expire_date.substr(0, 2)) + year_text);
  codes.renew_exp_code = static_cast<std::int16_t>(month * 100 + year + 1);
  if (year == 99) codes.renew_exp_code = static_cast<std::int16_t>(codes.renew_exp_code - 100);
  codes.next_month = static_cast<std::int16_t>(month + 1);
  codes.next_year = year;
  if (codes.next_month == 13) {
    codes.next_month = 1;
    codes.next_year = static_cast<std::int16_t>(codes.next_year + 1);
    if (codes.next_year == 100) codes.next_year = 0;
  }
  codes.renew_start_code = static_cast<std::int16_t>(codes.next_month * 100 + codes.next_year);
  return codes;
}

std::string commence_date(std::int16_t next_month, std::int16_t next_year) {
  return format::last_two(format::number_text(next_month)) + "/01/" +
         format::last_two(format::number_text(next_year + 100L));
}

void read_building_table(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                         RunParameters& run) {
  const std::string name = data::building_table_name(prefix);
  // A record that the end of the table cuts (another program may be writing it) is never
  // taken with zeros for its missing fields, and record 1, the office date and the building
  // count, must be there whole; a count below 0 is a damaged table, as a cut one is. Records
  // 3 to 5 wholly beyond the end are an empty charge-code list. "R" after any of these opens
  // the table again and reads it all from record 1: the operator may have mended it in place
  // (the bytes read before are not kept) or replaced it (the file opened before is not read).
  const auto read_record = [](platform::RecordFile& table, int recno, data::building_table::Record& record,
                              bool required) {
    const std::size_t present = table.read(recno, record);
    if ((present != 0 || required) && present < record.size()) {
      throw OperationError(ErrorCode::device_io, "record " + std::to_string(recno) + " of the building table is " +
                                                     (present == 0 ? "missing" : "cut by the end of the file"));
    }
    // Buildings are numbered from 1.
    if (recno != 1) return;
    if (const auto count = data::get(record, data::building_table::bldg_count); count < 0) {
      throw OperationError(ErrorCode::device_io,
                           "the building count " + std::to_string(count) + " of the building table is below 0");
    }
  };
  // The values are taken once every record is read: "E" at a failure takes nothing.
  data::building_table::Record header{};
  std::array<data::building_table::Record, data::charge_codes::last_record - data::charge_codes::first_record + 1>
      charge_records{};
  for (;;) {
    auto table = recovery.run(ask::Location::open_building_table, [&] {
      return files.open(name, data::building_table::record_length, platform::OpenMode::shared_read);
    });
    try {
      read_record(*table, 1, header, true);
      for (int r = data::charge_codes::first_record; r <= data::charge_codes::last_record; ++r) {
        read_record(*table, r, charge_records[static_cast<std::size_t>(r - data::charge_codes::first_record)], false);
      }
    } catch (const OperationError& error) {
      // Let go before the error line waits, so that the operator's repair finds the table
      // free; a table only read has nothing of this program's to lose.
      table.reset();
      recovery.report(ask::Location::read_building_table, error);  // returns on "R"
      continue;
    }
    recovery.run(ask::Location::read_building_table, [&] { table->close(); });
    break;
  }

  run.letter_date = data::get(header, data::building_table::letter_date);
  run.bldg_count = data::get(header, data::building_table::bldg_count);
  for (int r = data::charge_codes::first_record; r <= data::charge_codes::last_record; ++r) {
    const auto& record = charge_records[static_cast<std::size_t>(r - data::charge_codes::first_record)];
    for (int j = 1; j <= data::charge_codes::entries_per_record; ++j) {
      const auto index = static_cast<std::size_t>(data::charge_codes::entries_per_record * (r - 3) + j - 1);
      run.charge_code_entry[index] = data::get(record, data::charge_codes::entry(j));
    }
  }
}

std::string mode_prompt(const ModeTable& table) {
  std::string editors;
  for (std::size_t n = 1; n <= table.size(); ++n) {
    if (!table[n - 1].letter_editor) continue;
    if (!editors.empty()) editors += ",";
    editors += std::to_string(n);
  }
  std::string prompt = "MODE #(1-" + std::to_string(table.size()) + ", ";
  if (!editors.empty()) prompt += "C+MODE#(" + editors + ")=CHANGE LETTER, ";
  return prompt + "E=EXIT):";
}

MenuExit mode_menu(RunContext& context, const ModeTable& table) {
  assert(!table.empty() && table.size() <= 9 && "the mode prompt takes one digit");
  ask::Screen& screen = context.screen;
  RunParameters& run = context.run;
  const std::string prompt = mode_prompt(table);
  const auto modes = static_cast<std::int16_t>(table.size());
  std::string summary;
  std::string lacking;  // row 24: the tenants printed that the history lacks after "E" at its failure
  if (run.check) {
    summary = check_line;
    if (!screen.terminal().interactive()) screen.terminal().diagnostic(check_line);
  }
  RunRecord record;
  for (;;) {
    // Step 1: every file of the last run is closed by now; the laser printer is reset after
    // a run that used it, and the run's print job ends.
    run.column_shift = 0;
    try {
      if (laser_used(last_mode(table, run), run)) printer::laser_reset(context.printer);
      context.printer.end_job();
    } catch (const ask::RunAbandoned&) {
      abandon_failed_job(context);
      if (auto line = failed_job(record, context.recovery.abandoned(), context.printer.resend())) summary = *line;
    }

    show_menu(screen, table);
    if (std::string notice = screen.take_notice(); !notice.empty()) summary = std::move(notice);
    std::string answer;
    for (;;) {
      screen.colours(ask::heading_colours);
      screen.show(prompt);
      show_summary(screen, summary);
      show_summary(screen, lacking, platform::screen_rows - 1);
      const auto typed = screen.read_line(false);
      clear_summary(screen, summary);
      clear_summary(screen, lacking, platform::screen_rows - 1);
      summary.clear();
      lacking.clear();
      if (!typed) return MenuExit::end_of_input;
      answer = *typed;
      screen.colours(ask::prompt_colours);
      if (!answer.empty() && (answer[0] == 'C' || answer[0] == 'E')) break;
      const auto mode = ask::integer_value(answer);
      if (answer.size() == 1 && mode && *mode >= 1 && *mode <= modes) {
        run.mode = *mode;
        break;
      }
    }
    if (answer[0] == 'E') return MenuExit::exit;

    try {
      if (answer[0] == 'C') {
        record = RunRecord{};
        const int style = text_value(answer.substr(answer.size() - 1));
        if (style >= 1 && style <= modes) {
          const Mode& edited = table[static_cast<std::size_t>(style - 1)];
          if (edited.letter_editor) edited.letter_editor(context);
        }
        continue;
      }
      summary = one_run(context, table[static_cast<std::size_t>(run.mode - 1)], record);
    } catch (const ask::RunAbandoned&) {
      abandon_failed_job(context);
      if (record.started) {
        summary = failed_job(record, context.recovery.abandoned(), context.printer.resend()).value_or(how_far(record));
        if (record.not_in_history > 0) {
          // Above the line that says where to go on: what the history lacks.
          lacking = not_in_history(record);
          if (!screen.terminal().interactive()) screen.terminal().diagnostic(lacking);
        }
      }
    } catch (const platform::EscapeTyped&) {
      // Esc at a question before anything was printed: back to the menu, nothing to sum up.
      context.printer.discard();
    } catch (...) {
      context.printer.discard();
      throw;
    }
  }
}

}  // namespace renewals::run
