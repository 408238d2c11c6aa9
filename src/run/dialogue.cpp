#include "run/dialogue.h"

#include <string>

#include "data/field.h"
#include "data/file_names.h"
#include "format/plain.h"
#include "format/text_number.h"
#include "run/scan.h"

namespace renewals::run {

namespace {

std::int16_t text_value(std::string_view text) { return ask::integer_value(text).value_or(0); }

std::string last_two(const std::string& text) { return text.size() <= 2 ? text : text.substr(text.size() - 2); }

/// The plain number form without its trailing blank: " 7", "12".
std::string number_text(long value) {
  std::string text = format::plain_int(value);
  text.pop_back();
  return text;
}

void show_menu(ask::Screen& screen) {
  screen.colours(ask::heading_colours);
  screen.clear();
  screen.show("LEASE RENEWAL LETTER MODES ARE:");
  screen.end_line();
  screen.end_line();
  screen.colours(ask::prompt_colours);
  for (const char* line : {"  1=NEW YORK", "  2=AUTOMATIC % INCREASE", "  3=NON-AUTOMATIC", "  4=MARKET RENT - LASER",
                           "  5=GARAGE ONLY MARKET RENT(MANHATTAN)-LASER", "  6=NEW YORK STATE (LASER)"}) {
    screen.show(line);
    screen.end_line();
  }
  screen.end_line();
}

/// Steps 1 to 7 of the run dialogue, common to every mode.
void common_dialogue(RunContext& context) {
  ask::Answers& answers = context.answers;
  ask::Screen& screen = context.screen;
  RunParameters& run = context.run;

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

  for (;;) {
    const std::string restart = answers.item("RESTART MID-BLDING (Y-N):");
    if (restart == "N") {
      run.start_acct = 0;
      break;
    }
    if (restart != "Y") continue;
    do {
      screen.show("ACCOUNT NO. (10-998)");
      run.start_acct = answers.integer(" TO BEGIN WITH:");
    } while (run.start_acct < 10 || run.start_acct > 998);
    break;
  }

  if (run.mode != 5) {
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

  for (;;) {
    screen.end_line();
    run.expire_date = answers.line("LEASES EXPIRE (MM/DD/YY):");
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

/// One run, from the run dialogue to the end of the scan. Its files are closed when it ends,
/// however it ends. Returns the line that sums up a run that reached its scan.
std::string one_run(RunContext& menu_context, const ModeSteps& steps) {
  OpenFiles open(menu_context.files.flushes_to_disk());
  RunContext context{
      menu_context.screen, menu_context.answers, menu_context.recovery, menu_context.printer, menu_context.files,
      menu_context.prefix, menu_context.run,     menu_context.building, menu_context.tenant,  open};
  common_dialogue(context);
  if (!steps.questions(context)) return {};
  const ScanTally tally = scan(context, steps);
  open.close_all(context.recovery);
  std::string summary = "LAST RUN: " + std::to_string(tally.tenants_printed) + " TENANTS PRINTED, " +
                        std::to_string(tally.pages) + " PAGES";
  if (steps.tenant_file_mode && steps.tenant_file_mode() == platform::OpenMode::read_write) {
    summary += ", " + std::to_string(open.tenant_records_written) + " TENANT RECORDS REWRITTEN";
  }
  return summary;
}

/// The summary of the last run on row 25 of an interactive screen, the cursor left where it
/// was.
void show_summary(ask::Screen& screen, const std::string& summary) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({platform::screen_rows, 1});
  screen.colours(ask::prompt_colours);
  screen.show(summary.substr(0, platform::screen_columns - 1));
  screen.move_to(saved);
}

void clear_summary(ask::Screen& screen, const std::string& summary) {
  if (summary.empty() || !screen.terminal().interactive()) return;
  const platform::Position saved = screen.cursor();
  screen.move_to({platform::screen_rows, 1});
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
  return last_two(number_text(next_month)) + "/01/" + last_two(number_text(next_year + 100L));
}

void read_building_table(RunContext& context) {
  const std::string name = data::building_table_name(context.prefix);
  auto table = context.recovery.run(ask::Location::open_building_table, [&] {
    return context.files.open(name, data::building_table::record_length, platform::OpenMode::shared_read);
  });
  data::building_table::Record record{};
  context.recovery.run(ask::Location::read_building_table, [&] { table->read(1, record); });
  context.run.letter_date = data::get(record, data::building_table::letter_date);
  context.run.bldg_count = data::get(record, data::building_table::bldg_count);
  for (int r = data::charge_codes::first_record; r <= data::charge_codes::last_record; ++r) {
    context.recovery.run(ask::Location::read_building_table, [&] { table->read(r, record); });
    for (int j = 1; j <= data::charge_codes::entries_per_record; ++j) {
      const auto index = static_cast<std::size_t>(data::charge_codes::entries_per_record * (r - 3) + j - 1);
      context.run.charge_code_entry[index] = data::get(record, data::charge_codes::entry(j));
    }
  }
  context.recovery.run(ask::Location::read_building_table, [&] { table->close(); });
}

MenuExit mode_menu(RunContext& context, const ModeTable& table) {
  ask::Screen& screen = context.screen;
  RunParameters& run = context.run;
  std::string summary;
  for (;;) {
    // Step 1: every file of the last run is closed by now; the laser printer is reset after
    // a run that used it, and the run's print job ends.
    run.column_shift = 0;
    try {
      if (run.laser_used()) context.printer.escape("E");
      context.printer.end_job();
    } catch (const ask::RunAbandoned&) {
      context.printer.discard();
    }

    show_menu(screen);
    if (std::string notice = screen.take_notice(); !notice.empty()) summary = std::move(notice);
    std::string answer;
    for (;;) {
      screen.colours(ask::heading_colours);
      screen.show("MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):");
      show_summary(screen, summary);
      const auto typed = screen.read_line(false);
      clear_summary(screen, summary);
      summary.clear();
      if (!typed) return MenuExit::end_of_input;
      answer = *typed;
      screen.colours(ask::prompt_colours);
      if (!answer.empty() && (answer[0] == 'C' || answer[0] == 'E')) break;
      const auto mode = ask::integer_value(answer);
      if (answer.size() == 1 && mode && *mode >= 1 && *mode <= 6) {
        run.mode = *mode;
        break;
      }
    }
    if (answer[0] == 'E') return MenuExit::exit;

    try {
      if (answer[0] == 'C') {
        const int style = text_value(answer.substr(answer.size() - 1));
        if ((style == 2 || style == 3) && table.editor) table.editor(context, style);
        continue;
      }
      const ModeSteps& steps = table.mode(run.mode);
      if (!steps.questions) {
        screen.notice("MODE " + std::to_string(run.mode) + " IS NOT AVAILABLE YET");
        continue;
      }
      summary = one_run(context, steps);
    } catch (const ask::RunAbandoned&) {
      context.printer.discard();
    } catch (...) {
      context.printer.discard();
      throw;
    }
  }
}

void percentages_and_confirmation(RunContext& context, const std::function<void()>& renewal_options) {
  ask::Answers& answers = context.answers;
  ask::Screen& screen = context.screen;
  RunParameters& run = context.run;
  for (;;) {
    screen.end_line();
    run.pct_1yr = answers.single("1-YEAR % INCREASE (XX.XX):");
    run.pct_2yr = answers.single("2-YEAR % (XX.XX, 0=NONE) :");
    screen.end_line();
    if (run.mode == 1) {
      run.min_amt_flag = "N";
      for (;;) {
        run.min_rent_override = answers.single("OVER-RIDE $-AMT ON MINIMUM RENT OF (0=NONE OR XXX):");
        if (run.min_rent_override == 0) break;
        if (run.min_rent_override < 300 || run.min_rent_override > 1700) continue;
        for (int n = 1; n <= 2; ++n) {
          screen.end_line();
          screen.show(format::plain_int(n));
          screen.show("YEAR $-AMOUNT OVER-RIDE:");
          run.year_override_amt(n) = answers.single("");
        }
        screen.end_line();
        break;
      }
    }
    renewal_options();
    for (;;) {
      const std::string correct = answers.line("IS ABOVE CORRECT (Y-N):");
      if (correct == "Y") return;
      if (correct == "N") break;
    }
  }
}

bool mode1_printer(RunContext& context, const std::function<bool()>& laser_top_margin) {
  ask::Answers& answers = context.answers;
  RunParameters& run = context.run;
  for (;;) {
    run.printer = answers.line("(L)ASER OR (R)EGULAR PRINTER:");
    if (run.printer == "R" || run.printer == "L") break;
  }
  if (run.printer == "L") {
    for (;;) {
      run.copies_cmd = "&l1X";
      const std::string copies = answers.item("# OF COPIES (1,2,3):");
      run.copies_chosen = run.copies_cmd;
      if (copies == "1") break;
      const double value = format::text_to_number(copies);
      // The digit typed first becomes the count; an answer such as "+3" whose first character
      // is not that digit would send a broken command, so it is asked again.
      if (value < 2 || value > 3 || (copies[0] != '2' && copies[0] != '3')) continue;
      run.copies_chosen[2] = copies[0];
      break;
    }
    return laser_top_margin();
  }
  for (;;) {
    context.screen.end_line();
    const std::string ok = answers.item("ALIGNMENT OK (Y-N):");
    if (ok == "Y") return true;
    if (ok == "N") print_alignment_pattern(context);
  }
}

void print_alignment_pattern(RunContext& context) {
  printer::Printer& out = context.printer;
  out.tab(59);
  out.text(context.run.letter_date);
  out.end_line();
  for (int i = 0; i < 4; ++i) {
    out.tab(3);
    out.text(std::string(37, 'X'));
    out.end_line();
  }
  for (int i = 0; i < 79; ++i) out.end_line();
  out.send(ask::Location::print_alignment);
}

}  // namespace renewals::run
