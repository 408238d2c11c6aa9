/*
 * Turns what a run gathered into fixed-width text and pages through it. check_review and
 * listed_not_printed each fill a ListScreen and touch no screen; show_list draws whichever it is
 * given, so layout and display meet only in that struct. The review's column names, tenant lines,
 * total and mark column are all derived from the same width constants and have to change together.
 * offer_days_line words the offer timing by itself and supplies the review's note.
 */
#include "run/review.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "data/field.h"
#include "platform/terminal.h"

namespace renewals::run {

namespace {

namespace tenant = data::tenant;
using history::Offered;

/// The rows of the list between the column names and the total line.
constexpr int first_list_row = 3;
// With the list on rows 3 to 22, the total falls on row 23 and the note on row 24, above the key
// help on the last row.
constexpr int list_rows = 20;
constexpr int total_row = first_list_row + list_rows;

// Pads or cuts to exactly width, so a long tenant name loses its end instead of pushing the later
// columns along.
std::string fit(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Unlike fit, never cuts: an amount longer than its column keeps all its digits and moves the rest
// of the line to the right.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// No amount gives an empty text, which the callers pad to a blank column; an amount of zero shows
// as "0.00".
std::string amount_text(std::optional<double> amount) {
  if (!amount) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", *amount);
  return text;
}

// Building 7, account 12 gives "  7-012"; the fixed padding keeps the hyphens of a list under one
// another.
std::string place_text(std::int16_t bldg, std::int16_t acct) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d-%03d", bldg, acct);
  return text;
}

const history::OfferedAmount& offered(const TenantSeen& seen, Offered item) {
  return seen.offered[static_cast<std::size_t>(item)];
}

/// The rent the letter offers for a term: the apartment rent, else the garage rent.
history::OfferedAmount rent_offered(const TenantSeen& seen, int term) {
  // Only a missing apartment rent leads to the garage rent; an offered apartment rent of 0 stands.
  // The wider flag returned belongs to the amount chosen.
  const history::OfferedAmount& rent = offered(seen, term == 1 ? Offered::rent_1yr : Offered::rent_2yr);
  if (rent.amount) return rent;
  return offered(seen, term == 1 ? Offered::garage_rent_1yr : Offered::garage_rent_2yr);
}

/// The current rent the offer is measured against: the apartment rent, else the garage rent.
std::optional<double> current_rent(const history::TenantHandled& row) {
  // A current apartment rent of 0 counts as none here, unlike an offered one. With neither
  // apartment nor garage rent, the two parking rents are added, a missing one as 0: 75 and none
  // give 75.
  if (row.current_rent && *row.current_rent != 0) return row.current_rent;
  if (row.current_garage_rent) return row.current_garage_rent;
  if (row.park_rent1 || row.park_rent2) return row.park_rent1.value_or(0) + row.park_rent2.value_or(0);
  return std::nullopt;
}

// Column widths of a review line.
constexpr std::size_t place_width = 9, name_width = 14, apt_width = 7, amount_width = 10, security_width = 9;

std::string review_columns() {
  return fit("BLDG-ACCT", place_width) + " " + fit("TENANT", name_width) + " " + fit("APT", apt_width) + " " +
         right("CURRENT", amount_width) + " " + right("1-YEAR", amount_width) + " " + right("2-YEAR", amount_width) +
         " " + right("ADD-SEC", security_width) + " " + "!%";
}

// The widths sum to 69 and seven single spaces separate the columns, so the marks start at column
// 77 and end at 78, within the 79 characters a line may have.
constexpr int review_mark_column =
    static_cast<int>(place_width + name_width + apt_width + 3 * amount_width + security_width + 7 + 1);

}  // namespace

std::string offer_days_line(const history::OfferTiming& timing, OfferDaysForm form) {
  // days_before is negative once the leases have ended; the count is told without its sign and the
  // side word carries the direction. Zero reads "0 DAYS BEFORE".
  const int days = timing.days_before < 0 ? -timing.days_before : timing.days_before;
  const std::string count = std::to_string(days) + (days == 1 ? " DAY" : " DAYS");
  const char* const side = timing.days_before < 0 ? " AFTER" : " BEFORE";
  constexpr const char* undated = " (NO LETTER DATE: TODAY)";
  std::string verdict;
  // The window is dereferenced for every verdict except no_window, so a timing with one of the
  // other three must hold a window.
  switch (timing.verdict) {
    case history::WindowVerdict::late:
    case history::WindowVerdict::early: verdict = "OUTSIDE " + history::window_text(*timing.window); break;
    case history::WindowVerdict::in_window: verdict = "WITHIN " + history::window_text(*timing.window); break;
    case history::WindowVerdict::no_window: verdict = "NO WINDOW SET"; break;
  }
  switch (form) {
    case OfferDaysForm::full: {
      if (timing.from_letter_date) return "OFFERS " + count + side + " THE LEASES END: " + verdict;
      std::string line = "OFFERS " + count + side + " THE LEASES END: " + verdict + undated;
      // Dropping "LEASES " saves seven characters. "OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE
      // 90-150 (NO LETTER DATE: TODAY)" has 76 and stays as it is.
      if (line.size() >= platform::screen_columns) line = "OFFERS " + count + side + " THE END: " + verdict + undated;
      return line;
    }
    case OfferDaysForm::shorter: return "OFFERS " + count + side + " THE END: " + verdict;
    // Before is the unmarked case in this form: 77 gives "OFFERS 77 DAYS: ", while -3 gives
    // "OFFERS 3 DAYS AFTER: ".
    case OfferDaysForm::short_: return "OFFERS " + count + (timing.days_before < 0 ? " AFTER: " : ": ") + verdict;
    case OfferDaysForm::least:
      switch (timing.verdict) {
        case history::WindowVerdict::late: return "OFFERS LATE";
        case history::WindowVerdict::early: return "OFFERS EARLY";
        case history::WindowVerdict::in_window: return "OFFERS IN WINDOW";
        // Without a window there is no late or early to tell, so the shortest form falls back to
        // the count.
        case history::WindowVerdict::no_window: return "OFFERS " + count + (timing.days_before < 0 ? " AFTER" : "");
      }
      break;
  }
  return "";
}

ListScreen check_review(const std::vector<TenantSeen>& tenants, const ScanTally& tally, int mode,
                        const std::optional<history::OfferTiming>& timing) {
  ListScreen list;
  list.title = "CHECK RUN OF MODE " + std::to_string(mode) + ": NOTHING WAS PRINTED, NO RECORD WRITTEN";
  list.columns = review_columns();
  list.mark_column = review_mark_column;
  double current_sum = 0;
  double offered_sum[2] = {0, 0};
  int count = 0;
  for (const TenantSeen& seen : tenants) {
    // Shared by both kinds of line. It fills 33 characters, its closing space included, so the
    // current rent starts at column 34 in either.
    const auto place_name_apt = [&] {
      return fit(place_text(seen.building, seen.account), place_width) + " " +
             fit(data::get(seen.record, tenant::tenant_name), name_width) + " " +
             fit(data::get(seen.record, tenant::apt_no), apt_width) + " ";
    };
    if (seen.outcome == history::Outcome::passed) {
      // A tenant the run passes because there is nothing to offer is named, with the reason in
      // place of the offer: the operator sees who gets no letter. Other passes were his own.
      if (seen.passed_by == history::PassedBy::nothing_to_offer) {
        // The reason starts where the 1-YEAR column does, at column 45, and "NOTHING TO OFFER"
        // ends at 60, short of the mark column, so show_list draws no marks on this line.
        list.lines.push_back(place_name_apt() + right(amount_text(current_rent(handled(seen))), amount_width) + " " +
                             std::string(not_printed_text(NotPrinted::nothing_to_offer)));
      }
      // Leaves for every passed tenant, named or not, before the count and the sums are touched.
      continue;
    }
    ++count;
    const history::TenantHandled row = handled(seen);
    const std::optional<double> current = current_rent(row);
    current_sum += current.value_or(0);
    bool wider = false;
    bool increase = false;
    std::string offers;
    for (int term = 1; term <= 2; ++term) {
      const history::OfferedAmount rent = rent_offered(seen, term);
      offered_sum[term - 1] += rent.amount.value_or(0);
      wider = wider || rent.wider;
      // Strictly more than 10 %: from 1000.00 an offer of 1100.00 is not marked, 1100.01 is. A
      // missing or zero current rent gives nothing to measure against. Either term alone sets the
      // mark.
      if (rent.amount && current && *current > 0 && *rent.amount - *current > *current * 0.10) increase = true;
      offers += " " + right(amount_text(rent.amount), amount_width);
    }
    // The line has one security column, so the two-year amount appears only where no one-year
    // amount exists.
    history::OfferedAmount security = offered(seen, Offered::security_1yr);
    if (!security.amount) security = offered(seen, Offered::security_2yr);
    // Goes through all offered amounts, so the mark also tells of one the line does not show, such
    // as a two-year security behind a one-year one.
    for (const Offered item : history::all_offered()) wider = wider || offered(seen, item).wider;
    std::string marks;
    // An unset mark leaves a blank, which keeps '%' in the second position whether or not '!' is
    // there.
    marks += increase ? increase_mark : ' ';
    marks += wider ? wider_mark : ' ';
    list.lines.push_back(place_name_apt() + right(amount_text(current), amount_width) + offers + " " +
                         right(amount_text(security.amount), security_width) + " " + marks);
  }
  const std::string counts = std::to_string(count) + (count == 1 ? " TENANT, " : " TENANTS, ") +
                             std::to_string(tally.pages) + (tally.pages == 1 ? " PAGE" : " PAGES");
  // The label takes the 32 characters of the first three columns and the two spaces between them,
  // which puts the sums under CURRENT, 1-YEAR and 2-YEAR.
  list.total = fit("TOTAL " + counts, place_width + name_width + apt_width + 2) + " " +
               right(amount_text(current_sum), amount_width) + " " + right(amount_text(offered_sum[0]), amount_width) +
               " " + right(amount_text(offered_sum[1]), amount_width);
  if (timing) list.note = offer_days_line(*timing, OfferDaysForm::full);
  return list;
}

ListScreen listed_not_printed(const TenantList& list, const ScanTally& tally, const RunRange& range, bool check) {
  ListScreen shown;
  shown.title = check ? "TENANTS LISTED (--only) THAT THE RUN WOULD NOT PRINT"
                      : "TENANTS LISTED (--only) THAT THE RUN DID NOT PRINT";
  shown.columns = fit("BLDG-ACCT", place_width) + " REASON";
  int printed = 0;
  for (const Place& place : list.places()) {
    NotPrinted reason = NotPrinted::no_record;
    // What the scan recorded for a tenant goes before the range test; an entry without a reason
    // means printed. Only a place the scan has no entry for is judged by the range, and inside it
    // stays no_record.
    if (const auto seen = tally.listed_seen.find(place); seen != tally.listed_seen.end()) {
      if (!seen->second) {
        ++printed;
        continue;
      }
      reason = *seen->second;
    } else if (place.first < range.from || place.first > range.thru ||
               (place.first == range.from && place.second < range.start_acct)) {
      reason = NotPrinted::outside_range;
    }
    shown.lines.push_back(fit(place_text(place.first, place.second), place_width) + " " +
                          std::string(not_printed_text(reason)));
  }
  shown.total = std::to_string(printed) + " OF " + std::to_string(list.places().size()) +
                (check ? " LISTED WOULD PRINT" : " LISTED PRINTED");
  return shown;
}

void show_list(ask::Screen& screen, const ListScreen& list) {
  platform::Terminal& terminal = screen.terminal();
  if (!terminal.interactive()) {
    for (const std::string* line : {&list.title, &list.columns}) {
      screen.show(*line);
      screen.end_line();
    }
    for (const std::string& line : list.lines) {
      screen.show(line);
      screen.end_line();
    }
    screen.show(list.total);
    screen.end_line();
    if (!list.note.empty()) {
      screen.show(list.note);
      screen.end_line();
    }
    return;
  }
  const int count = static_cast<int>(list.lines.size());
  // The highest first line that still fills the screen: 45 lines give 25, and 20 or fewer give 0,
  // so a short list does not move.
  const int last_top = std::max(0, count - list_rows);
  int top = 0;
  const auto row_of = [&](int row, const std::string& text, platform::Colours colours) {
    screen.move_to({row, 1});
    screen.colours(colours);
    // Padding to one less than the screen width covers the whole row in its colours yet leaves the
    // last column unwritten, where many terminals would wrap or scroll.
    screen.show(fit(text, platform::screen_columns - 1));
  };
  for (;;) {
    screen.colours(ask::prompt_colours);
    screen.clear();
    row_of(1, list.title, ask::heading_colours);
    row_of(2, list.columns, ask::heading_colours);
    for (int r = 0; r < list_rows; ++r) {
      const int at = top + r;
      const std::string line = at < count ? list.lines[static_cast<std::size_t>(at)] : std::string();
      row_of(first_list_row + r, line, ask::prompt_colours);
      // Draws the tail of the line a second time in the tenant colours. Columns count from 1 and
      // substr from 0, hence the minus one; lines ending before the mark column are skipped.
      if (list.mark_column > 0 && line.size() >= static_cast<std::size_t>(list.mark_column)) {
        screen.move_to({first_list_row + r, list.mark_column});
        screen.colours(ask::tenant_colours);
        screen.show(line.substr(static_cast<std::size_t>(list.mark_column - 1)));
      }
    }
    row_of(total_row, list.total, ask::heading_colours);
    if (!list.note.empty()) row_of(total_row + 1, list.note, ask::heading_colours);
    const std::string where = count == 0 ? "NO LINES"
                                         : "LINES " + std::to_string(top + 1) + "-" +
                                               std::to_string(std::min(count, top + list_rows)) + " OF " +
                                               std::to_string(count);
    row_of(platform::screen_rows, where + "   ARROWS PGUP PGDN HOME END MOVE, ENTER OR ESC: MODE MENU",
           ask::prompt_colours);
    screen.move_to({platform::screen_rows, platform::screen_columns - 1});
    // Each move keeps top between 0 and last_top, and the loop then redraws the whole screen.
    switch (terminal.read_list_key()) {
      case platform::ListKey::up: top = std::max(0, top - 1); break;
      case platform::ListKey::down: top = std::min(last_top, top + 1); break;
      case platform::ListKey::page_up: top = std::max(0, top - list_rows); break;
      case platform::ListKey::page_down: top = std::min(last_top, top + list_rows); break;
      case platform::ListKey::home: top = 0; break;
      case platform::ListKey::end: top = last_top; break;
      case platform::ListKey::enter:
      case platform::ListKey::escape:
      // End of input has to leave as Enter does, since no later key could end the loop.
      case platform::ListKey::end_of_input: return;
      case platform::ListKey::other: screen.beep(); break;
    }
  }
}

}  // namespace renewals::run
