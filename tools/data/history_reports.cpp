/*
 * Turns records of letter runs, tenants, due leases, answers and undos into text for a terminal or
 * another program. The four list reports work alike: a table is built line by line with fit, right
 * and line, while CSV and JSON go through rows of named Field values that structured writes out.
 * Tables shorten what is too wide and escape controls, while CSV and JSON keep whole values and
 * tell a missing value from zero. The undo functions take one finished report and give its text,
 * its exit status and its problem lines separately. Nothing here opens a file or keeps state
 * between calls.
 */
#include "history_reports.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace renewals::datatool {

namespace {

using history::column_name;
using history::Offered;
using Json = nlohmann::ordered_json;

// The column widths of each report's header line, blanks between them included, add up to at most
// this; the tenant history fills it exactly.
constexpr std::size_t table_width = 80;

/// One value of a row: text, a whole number, an amount, or none.
struct Field {
  // Says which one of the members below holds the value; the others keep their empty or zero
  // state. A default Field is none, which is how the reports write a value that does not exist.
  enum class Kind { text, number, amount, none } kind = Kind::none;
  std::string text;
  long long number = 0;
  double amount = 0;

  static Field of(std::string value) { return {Kind::text, std::move(value), 0, 0}; }
  static Field of(long long value) { return {Kind::number, {}, value, 0}; }
  // NaN counts as no value, because neither a JSON number nor a useful CSV amount can be made of
  // it. The writers further down can therefore rely on an amount not being NaN.
  static Field of(const std::optional<double>& value) {
    if (!value || std::isnan(*value)) return {};
    return {Kind::amount, {}, 0, *value};
  }
  // A missing number stays none instead of turning into 0, so a reader can tell "not recorded"
  // from a real zero.
  static Field of(const std::optional<std::int64_t>& value) {
    if (!value) return {};
    return of(static_cast<long long>(*value));
  }
};
using Row = std::vector<std::pair<std::string, Field>>;

/// An amount with two decimals, every digit of it: 1e61 has its 62 digits.
std::string amount_text(double amount) {
  // The first call only measures: 1234.5 gives 7 for "1234.50". The buffer gets one more byte for
  // the terminating zero snprintf writes, and the resize takes it off again. A fixed buffer would
  // have to allow for more than 300 digits.
  const int length = std::snprintf(nullptr, 0, "%.2f", amount);
  if (length <= 0) return "";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.2f", amount);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

/// The text with every byte that is not part of valid UTF-8 written as \xHH, as the table
/// writes it: CSV and JSON are always valid UTF-8, and the byte can still be told.
std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = platform::decode_utf8(text, c);
    // A length of 0 means the text does not begin with a valid character. Exactly one byte is then
    // escaped and skipped, so the loop moves on and picks up the next valid character: "A", 0xFF,
    // "B" keeps both letters.
    if (length == 0) {
      out += platform::escape_controls(text.substr(0, 1));
      length = 1;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

/// A text cell of the CSV: controls escaped as the table escapes them, except the tab and the
/// line breaks, which the quoting keeps; and a leading "'" where a spreadsheet would take the
/// cell for a formula (it begins with "=", "+", "-", "@", a tab or a carriage return).
std::string csv_cell(std::string_view text) {
  std::string out;
  // The text is escaped piece by piece between tabs and line breaks, which are copied unchanged.
  // The test is <= so that empty text, or text ending in a separator, still gets a last empty
  // piece and leaves through the break: "a\n" gives "a", the line feed, then a piece of length 0.
  for (std::size_t start = 0; start <= text.size();) {
    // find_first_of gives npos when no separator is left; the min turns that into the end of the
    // text.
    const std::size_t stop = std::min(text.find_first_of("\t\r\n", start), text.size());
    out += platform::escape_controls(text.substr(start, stop - start));
    if (stop == text.size()) break;
    out += text[stop];
    start = stop + 1;
  }
  // Tested after escaping: a tab or carriage return is still itself here, while another leading
  // control has already become a backslash sequence and needs no apostrophe.
  if (!out.empty() && std::string_view("=+-@\t\r").find(out.front()) != std::string_view::npos) out.insert(0, "'");
  return out;
}

// Only text passes through csv_cell. Numbers and amounts skip it, so a negative amount stays
// "-25.00" and gets no apostrophe that would make it text. None and empty text both become an
// empty cell; only the JSON tells them apart, as null and "".
std::string csv_text(const Field& field) {
  switch (field.kind) {
    case Field::Kind::text: return csv_cell(field.text);
    case Field::Kind::number: return std::to_string(field.number);
    case Field::Kind::amount: return amount_text(field.amount);
    case Field::Kind::none: return "";
  }
  return "";
}

/// A CSV field: quoted when it holds a comma, a quote or a line break, quotes doubled.
std::string csv_quoted(const std::string& text) {
  // Most cells leave here unchanged. Otherwise each quote is doubled inside the outer pair: 5"
  // PIPE becomes "5"" PIPE".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

/// Above this an amount has no cents a double could hold apart: it is written as it is.
constexpr double whole_amounts = 1e15;

// Gives amounts as JSON numbers, not text, so they carry no fixed count of decimals: what the CSV
// writes as 1250.50 is 1250.5 here.
Json json_value(const Field& field) {
  switch (field.kind) {
    case Field::Kind::text: return valid_utf8(field.text);
    case Field::Kind::number: return field.number;
    case Field::Kind::amount:
      // An infinite amount (no run writes one) has no JSON number: null.
      if (std::isinf(field.amount)) return nullptr;
      // Must come before the rounding: multiplying an amount this large by 100 passes the range in
      // which a double holds every whole number, so rounding could change the value instead of
      // tidying it.
      if (std::fabs(field.amount) >= whole_amounts) return field.amount;
      // Rounds to cents, so that arithmetic residue does not show: 850.004 becomes 85000.4, then
      // 85000, then 850.
      return std::round(field.amount * 100) / 100;
    case Field::Kind::none: return nullptr;
  }
  return nullptr;
}

/// JSON text with DEL and the C1 controls (U+0080 to U+009F) written as \u escapes too, as
/// the C0 controls are: nothing in it reaches a terminal as a control.
std::string json_without_controls(const std::string& text) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The last byte has no successor; 0 stands in for it and lies outside the range tested below,
    // so a final 0xC2 is simply copied.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0x7F) {
      out += "\\u007f";
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "\\u00";
      out += digits[next >> 4];
      out += digits[next & 15];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

/// The rows as CSV with a header row (the names of the first row's fields, or of the given
/// header when there are no rows), or as a JSON array of objects.
std::string structured(const std::vector<Row>& rows, const std::vector<std::string>& header, ReportFormat format) {
  if (format == ReportFormat::json) {
    // The header is not used for JSON, since each object carries its own names in the order of the
    // row. No rows give an empty array, which is still a valid document.
    Json all = Json::array();
    for (const Row& row : rows) {
      Json object = Json::object();
      for (const auto& [name, field] : row) object[name] = json_value(field);
      all.push_back(std::move(object));
    }
    // One blank of indent per level, and characters outside ASCII stay as they are. The replace
    // handler keeps dump from throwing on invalid UTF-8; texts have already been through
    // valid_utf8, so it should find nothing to replace.
    return json_without_controls(all.dump(1, ' ', false, Json::error_handler_t::replace)) + "\n";
  }
  std::string out;
  // The header line comes from the list passed in, whether or not there are rows. Rows are then
  // written by position and their names are not compared, so the list must have the same fields in
  // the same order as every row.
  for (std::size_t i = 0; i < header.size(); ++i) out += (i ? "," : "") + csv_quoted(header[i]);
  out += "\r\n";
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + csv_quoted(csv_text(row[i].second));
    out += "\r\n";
  }
  return out;
}

// Lets a report take its CSV header from a row built from an empty record, so the names are there
// even without rows and cannot drift from the data.
std::vector<std::string> names_of(const Row& row) {
  std::vector<std::string> names;
  for (const auto& [name, field] : row) names.push_back(name);
  return names;
}

/// Counts the characters of UTF-8 text.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character begun earlier, so counting all the others
  // counts characters. The tables treat one character as one column.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

/// Text of the history cut or blank-filled to width characters, its controls and the bytes
/// that are not valid UTF-8 escaped first (\x1b), as the program's messages show them.
std::string fit(std::string_view raw, std::size_t width) {
  // Escaping comes before measuring because it lengthens the text: one escape byte takes the four
  // columns of \x1b. Measured the other way round, the columns after it would shift.
  const std::string text = platform::escape_controls(raw);
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    // The first byte tells how many bytes the character has, so a cut falls between characters and
    // the output stays valid UTF-8.
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    // Checked before appending, so n does not pass width and the fill below cannot wrap below
    // zero. With width 5, "RIVERSIDE" gives "RIVER" and "2B" gets three blanks.
    if (n == width) break;
    out.append(text.substr(i, length));
    ++n;
    i += length;
  }
  return out + std::string(width - n, ' ');
}

/// Text right-aligned in width characters, escaped as fit escapes it (a longer one is not cut:
/// the numbers of the tables are fitted before, by fitted_number).
std::string right(std::string_view raw, std::size_t width) {
  const std::string text = platform::escape_controls(raw);
  const std::size_t n = characters(text);
  // The comparison also protects the subtraction: both values are unsigned, and a longer text
  // would otherwise ask for an enormous run of blanks.
  return n >= width ? text : std::string(width - n, ' ') + text;
}

/// A table line, cut to the table's width.
std::string line(const std::string& text) {
  // The smaller of the two widths means that a short line is not padded, only a long one is cut.
  std::string cut = fit(text, std::min(characters(text), table_width));
  // Drops trailing blanks left by the last padded cell. For a line of blanks only, npos + 1 is 0
  // and the whole text is erased, leaving just the line feed.
  cut.erase(cut.find_last_not_of(' ') + 1);
  return cut + "\n";
}

/// A number that is too wide for its column in exponent form, with as many digits as fit:
/// 123456789.00 in 8 columns is "1.23e+08", -1e307 is "-1e+307". The "e" marks it: the
/// table never shows a cut number as if it were whole.
std::string fitted_number(std::string text, double value, std::size_t width) {
  // Text that fits is returned unchanged. Otherwise the precision falls by one each pass until it
  // fits: for 123456789.00 in 8 columns, 8 digits give the 14 characters of "1.23456789e+08", and
  // 2 digits give "1.23e+08", which has 8.
  for (int digits = static_cast<int>(width); text.size() > width && digits >= 0; --digits) {
    char exponent[64];
    std::snprintf(exponent, sizeof exponent, "%.*e", digits, value);
    text = exponent;
  }
  return text;
}

/// An amount for a column of width characters: with its cents where it fits, "inf" or "-inf"
/// for an infinite one, none for none.
std::string table_amount(const std::optional<double>& amount, std::size_t width) {
  if (!amount || std::isnan(*amount)) return "";
  if (std::isinf(*amount)) return *amount > 0 ? "inf" : "-inf";
  return fitted_number(amount_text(*amount), *amount, width);
}

/// A count or a run's number for a column of width characters.
std::string table_count(long long value, std::size_t width) {
  // The conversion to double matters only for the exponent form; a count that fits is printed
  // exactly from the integer.
  return fitted_number(std::to_string(value), static_cast<double>(value), width);
}

// The outcome for CSV and JSON, taken from the history's own names. A run with no end record
// counts as interrupted, since nothing was stored about how it finished.
std::string outcome_of(const history::RunRecord& run) {
  if (!run.end) return "interrupted";
  return std::string(history::run_outcome_name(run.end->outcome));
}

// The wording for the table. It may differ from outcome_of, and each text must fit the 12 columns
// of OUTCOME; "end of input" fills them exactly.
std::string outcome_shown(const history::RunRecord& run) {
  if (!run.end) return "interrupted";
  switch (run.end->outcome) {
    case history::RunOutcome::completed: return "completed";
    case history::RunOutcome::ended: return run.undo ? "stopped" : "ended (E)";  // an undo: a write failed
    case history::RunOutcome::end_of_input: return "end of input";
    case history::RunOutcome::interrupted: return "interrupted";
  }
  return "";
}

// Names the run for people, in the runs table and the undo report. An undo shows the run it
// reversed instead of a mode, and a check run has CHECK between the mode's number and name.
std::string mode_shown(const history::RunRecord& run) {
  if (run.undo) return "UNDO OF RUN " + std::to_string(run.undoes.value_or(0));
  return std::to_string(run.start.mode) + (run.start.check ? " CHECK " : " ") + run.start.mode_name;
}

/// "2027-01" for an expiry code.
std::string expiry_month(std::int16_t exp_code) {
  const auto day = history::expiry_day(exp_code);
  // A code that stands for no month gives an empty text, not an error. That is also needed for the
  // blank record from which history_report takes its column names.
  if (!day) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(day->year()), static_cast<unsigned>(day->month()));
  return text;
}

// Form for CSV and JSON, where year first makes the text sort by date: 2027-01-31.
std::string iso_day(const std::chrono::year_month_day& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

// Form for the tables: January 31, 2027 is 01/31/27, which fills the 8-column date cells exactly.
std::string short_day(const std::chrono::year_month_day& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()), static_cast<int>(day.year()) % 100);
  return text;
}

// Packs the names of all offered amounts with the wider flag into one cell, separated by blanks;
// empty when none has it.
std::string wider_names(const history::OfferedAmounts& offered) {
  std::string names;
  for (const Offered item : history::all_offered()) {
    if (!offered[static_cast<std::size_t>(item)].wider) continue;
    if (!names.empty()) names += ' ';
    names += column_name(item);
  }
  return names;
}

// Adds a column for every offered item, in the order of all_offered, even where there is no
// amount. Every row thus has the same columns, as the header written by position requires.
void add_offered(Row& row, const history::OfferedAmounts& offered, std::string_view prefix = "") {
  for (const Offered item : history::all_offered()) {
    row.emplace_back(std::string(prefix) + std::string(column_name(item)),
                     Field::of(offered[static_cast<std::size_t>(item)].amount));
  }
}

/// The first rent of an offer for a table: the one-year rent, or the garage rent where the
/// offer has no rent of its own; likewise for the two-year term.
std::optional<double> shown_rent(const history::OfferedAmounts& offered, int term) {
  const auto& rent = offered[static_cast<std::size_t>(term == 1 ? Offered::rent_1yr : Offered::rent_2yr)];
  // Tests whether a rent is present, not whether it is above zero: an offered apartment rent of 0
  // is shown as 0.00 and does not fall back to the garage rent.
  if (rent.amount) return rent.amount;
  return offered[static_cast<std::size_t>(term == 1 ? Offered::garage_rent_1yr : Offered::garage_rent_2yr)].amount;
}

}  // namespace

// Names must match exactly, in lower case. Anything else gives no value, and the caller decides
// what to do about it.
std::optional<ReportFormat> report_format(std::string_view name) {
  if (name == "table") return ReportFormat::table;
  if (name == "csv") return ReportFormat::csv;
  if (name == "json") return ReportFormat::json;
  return std::nullopt;
}

std::string short_time(std::string_view recorded) {
  // "2026-12-22T12:33:37+00:00"
  if (recorded.size() < 16 || recorded[4] != '-' || recorded[10] != 'T') return std::string(recorded);
  return std::string(recorded.substr(5, 2)) + "/" + std::string(recorded.substr(8, 2)) + "/" +
         std::string(recorded.substr(2, 2)) + " " + std::string(recorded.substr(11, 5));
}

std::string runs_report(const std::vector<history::RunRecord>& runs, ReportFormat format) {
  if (format == ReportFormat::table) {
    std::string out =
        line(right("RUN", 4) + " " + fit("MODE", 18) + " " + fit("STARTED", 14) + " " + fit("ENDED", 5) + " " +
             fit("OUTCOME", 12) + " " + right("PRINTED", 7) + " " + right("PAGES", 5) + " " + right("RECORDS", 7));
    bool any_check = false;
    for (const history::RunRecord& run : runs) {
      std::string ended;
      if (run.end) {
        const std::string end = short_time(run.end->ended);
        const std::string start = short_time(run.start.started);
        // A run that ended on the day it started shows the time, "12:40"; one that ended on
        // another day shows that day, "12/23". Both take 5 columns. The test for 14 characters
        // protects substr(9), which throws when a time came back from short_time unshortened and
        // too short.
        ended = end.substr(0, 8) == start.substr(0, 8) && end.size() >= 14 ? end.substr(9) : end.substr(0, 5);
      }
      // A check run printed nothing: its counts, in parentheses, are what it would have
      // printed, and it wrote no record.
      const bool check = run.start.check && !run.undo;
      // Gives a blank for a run without an end record, so an unfinished run is not shown as having
      // printed 0. The parentheses of a check run take 2 of the columns, so its number is fitted
      // to the rest.
      const auto count = [&](auto value, std::size_t width) {
        if (!run.end) return std::string();
        const long long n = static_cast<long long>(value);
        return check ? "(" + table_count(n, width - 2) + ")" : table_count(n, width);
      };
      // The arguments test run.end although count does so too: they are evaluated before count is
      // entered, and reading the counts of a missing end would be undefined.
      out += line(right(std::to_string(run.run), 4) + " " + fit(mode_shown(run), 18) + " " +
                  fit(short_time(run.start.started), 14) + " " + fit(ended, 5) + " " + fit(outcome_shown(run), 12) +
                  " " + right(count(run.end ? run.end->counts.tenants_printed : 0, 7), 7) + " " +
                  right(count(run.end ? run.end->counts.pages : 0, 5), 5) + " " +
                  right(check && run.end ? "-" : count(run.end ? run.end->counts.records_rewritten : 0, 7), 7));
      // Only a finished check run shows numbers in parentheses, so only such a run calls for the
      // explaining line below the table.
      any_check = any_check || (check && run.end);
    }
    if (any_check) out += line("(n): what a check run would have printed; it printed nothing and wrote no record");
    return out;
  }
  std::vector<Row> rows;
  for (const history::RunRecord& run : runs) {
    Row row;
    row.emplace_back("run", Field::of(static_cast<long long>(run.run)));
    row.emplace_back("kind", Field::of(std::string(run.undo ? "undo" : "letters")));
    row.emplace_back("undoes", Field::of(run.undoes));
    // An undo has no letter mode of its own, so the field is none; undoes tells which run it
    // reversed.
    row.emplace_back("mode", run.undo ? Field{} : Field::of(static_cast<long long>(run.start.mode)));
    row.emplace_back("mode_name", Field::of(run.start.mode_name));
    row.emplace_back("started", Field::of(run.start.started));
    row.emplace_back("ended", run.end ? Field::of(run.end->ended) : Field{});
    row.emplace_back("outcome", Field::of(outcome_of(run)));
    row.emplace_back("user", Field::of(run.start.session.user));
    row.emplace_back("host", Field::of(run.start.session.host));
    row.emplace_back("data_prefix", Field::of(run.start.session.data_prefix));
    row.emplace_back("printer", Field::of(run.start.session.printer));
    // Yes and no are written as 1 and 0 in both formats, here and in the check and replaced
    // columns.
    row.emplace_back("updates", Field::of(static_cast<long long>(run.start.updates ? 1 : 0)));
    row.emplace_back("check", Field::of(static_cast<long long>(run.start.check ? 1 : 0)));
    row.emplace_back("first_building", Field::of(static_cast<long long>(run.start.first_building)));
    row.emplace_back("thru_building", Field::of(static_cast<long long>(run.start.thru_building)));
    row.emplace_back("start_account", Field::of(static_cast<long long>(run.start.start_account)));
    row.emplace_back("expire_date", Field::of(run.start.expire_date));
    row.emplace_back("notice_window", run.start.window
                                          ? Field::of(std::string(history::window_verdict_name(*run.start.window)))
                                          : Field{});
    // Counts are none while a run has no end record. Those of a check run appear as plain numbers,
    // without the table's parentheses, so a reader must look at the check column to know that
    // nothing was printed.
    row.emplace_back("tenants_printed",
                     run.end ? Field::of(static_cast<long long>(run.end->counts.tenants_printed)) : Field{});
    row.emplace_back("pages", run.end ? Field::of(static_cast<long long>(run.end->counts.pages)) : Field{});
    row.emplace_back("records_rewritten",
                     run.end ? Field::of(static_cast<long long>(run.end->counts.records_rewritten)) : Field{});
    rows.push_back(std::move(row));
  }
  // Written out by hand, unlike the headers of the other reports: a field added, moved or renamed
  // above must be changed here too, or the CSV would put names over the wrong columns. The JSON
  // takes its names from the rows.
  static const std::vector<std::string> header = {"run",
                                                  "kind",
                                                  "undoes",
                                                  "mode",
                                                  "mode_name",
                                                  "started",
                                                  "ended",
                                                  "outcome",
                                                  "user",
                                                  "host",
                                                  "data_prefix",
                                                  "printer",
                                                  "updates",
                                                  "check",
                                                  "first_building",
                                                  "thru_building",
                                                  "start_account",
                                                  "expire_date",
                                                  "notice_window",
                                                  "tenants_printed",
                                                  "pages",
                                                  "records_rewritten"};
  return structured(rows, header, format);
}

// One line or row for each tenant record, in the order given; nothing is sorted or merged, so a
// tenant handled by several runs appears several times.
std::string history_report(const std::vector<history::TenantRecord>& tenants, ReportFormat format) {
  if (format == ReportFormat::table) {
    std::string out = line(right("RUN", 4) + " " + fit("BLDG-ACCT", 9) + " " + fit("APT", 6) + " " + fit("TENANT", 12) +
                           " " + right("CURRENT", 8) + " " + right("1-YEAR", 8) + " " + right("2-YEAR", 8) + " " +
                           right("SECURITY", 8) + " " + fit("OUTCOME", 9));
    for (const history::TenantRecord& record : tenants) {
      const history::TenantHandled& tenant = record.tenant;
      // A rent of 0 is treated like a missing one and gives way to the garage rent, so a tenant
      // who rents only a garage shows the amount he pays. CSV and JSON keep the two rents in
      // separate columns.
      const std::optional<double> current =
          tenant.current_rent && *tenant.current_rent != 0 ? tenant.current_rent : tenant.current_garage_rent;
      // The building is right-aligned in 3 columns so that the hyphens line up: building 12,
      // account 10 is " 12-10". The outcome is not padded; 71 columns come before it, and line
      // cuts whatever passes the 80th.
      out += line(right(std::to_string(record.run), 4) + " " +
                  fit(right(std::to_string(tenant.building), 3) + "-" + std::to_string(tenant.account), 9) + " " +
                  fit(tenant.apt_no, 6) + " " + fit(tenant.tenant_name, 12) + " " + right(table_amount(current, 8), 8) +
                  " " + right(table_amount(shown_rent(tenant.offered, 1), 8), 8) + " " +
                  right(table_amount(shown_rent(tenant.offered, 2), 8), 8) + " " +
                  right(table_amount(tenant.offered[static_cast<std::size_t>(Offered::security_1yr)].amount, 8), 8) +
                  " " + std::string(history::outcome_name(tenant.outcome)));
    }
    return out;
  }
  std::vector<Row> rows;
  Row header_row;
  // Builds both the data rows and, from a blank record, the header. Each field must therefore be
  // added on every call, as none where it has no value, and not left out under a condition.
  const auto row_of = [](const history::TenantRecord& record) {
    const history::TenantHandled& tenant = record.tenant;
    Row row;
    row.emplace_back("run", Field::of(static_cast<long long>(record.run)));
    row.emplace_back("mode", Field::of(static_cast<long long>(record.mode)));
    row.emplace_back("started", Field::of(record.started));
    row.emplace_back("building", Field::of(static_cast<long long>(tenant.building)));
    row.emplace_back("account", Field::of(static_cast<long long>(tenant.account)));
    row.emplace_back("apt_no", Field::of(tenant.apt_no));
    row.emplace_back("tenant_name", Field::of(tenant.tenant_name));
    row.emplace_back("status_code", Field::of(tenant.status_code));
    row.emplace_back("action_code", Field::of(tenant.action_code));
    row.emplace_back("lease", Field::of(std::string(history::lease_name(tenant.lease))));
    row.emplace_back("lease_expires", Field::of(expiry_month(record.exp_code)));
    row.emplace_back("apt_lease_exp", Field::of(static_cast<long long>(tenant.apt_lease_exp)));
    row.emplace_back("park_lease_exp", Field::of(static_cast<long long>(tenant.park_lease_exp)));
    row.emplace_back("current_rent", Field::of(tenant.current_rent));
    row.emplace_back("current_garage_rent", Field::of(tenant.current_garage_rent));
    row.emplace_back("current_security", Field::of(tenant.current_security));
    row.emplace_back("park_rent1", Field::of(tenant.park_rent1));
    row.emplace_back("park_rent2", Field::of(tenant.park_rent2));
    row.emplace_back("current_recurring", Field::of(tenant.current_recurring));
    add_offered(row, tenant.offered);
    row.emplace_back("recurring_name", Field::of(tenant.recurring_name));
    row.emplace_back("wider", Field::of(wider_names(tenant.offered)));
    row.emplace_back("outcome", Field::of(std::string(history::outcome_name(tenant.outcome))));
    row.emplace_back("passed_by", Field::of(std::string(history::passed_by_name(tenant.passed_by))));
    row.emplace_back("pdf_file", Field::of(tenant.pdf_file));
    return row;
  };
  for (const history::TenantRecord& record : tenants) rows.push_back(row_of(record));
  // The values of this blank record are thrown away; only its column names are used.
  return structured(rows, names_of(row_of(history::TenantRecord{})), format);
}

// One line or row for each due lease, in the order given. The table has room only for the last
// offer's run and date; CSV and JSON also carry the offered amounts and the answer.
std::string due_report(const std::vector<DueRow>& due, ReportFormat format) {
  const auto day_or_none = [](const std::optional<std::chrono::year_month_day>& day) {
    return day ? Field::of(iso_day(*day)) : Field{};
  };
  if (format == ReportFormat::table) {
    std::string out = line(fit("STATUS", 16) + " " + right("LEFT", 4) + " " + fit("EXPIRES", 8) + " " +
                           fit("BLDG-ACCT", 9) + " " + fit("APT", 6) + " " + fit("TENANT", 13) + " " + fit("LSE", 3) +
                           " " + right("RUN", 4) + " " + fit("OFFERED", 8));
    for (const DueRow& row : due) {
      const history::DueLease& lease = row.lease;
      // Stays empty for a lease without an offer. With one, it holds the RUN and OFFERED cells
      // together, and the date part may still be missing when the status has no offered day.
      std::string offer;
      if (lease.last_offer) {
        offer = right(table_count(lease.last_offer->run, 4), 4) + " " +
                (row.status.offered ? short_day(*row.status.offered) : std::string());
      }
      // LEFT shows the days left that belong to the status, and is blank when the status has none.
      // These need not be the days until the lease expires.
      out += line(fit(std::string(history::due_status_name(row.status.status)), 16) + " " +
                  right(row.status.days_left ? table_count(*row.status.days_left, 4) : std::string(), 4) + " " +
                  fit(short_day(lease.expires), 8) + " " +
                  fit(right(std::to_string(lease.building), 3) + "-" + std::to_string(lease.account), 9) + " " +
                  fit(lease.apt_no, 6) + " " + fit(lease.tenant_name, 13) + " " +
                  fit(lease.lease == history::Lease::apartment ? "APT" : "GAR", 3) + " " + offer);
    }
    return out;
  }
  const auto row_of = [&](const DueRow& due_row) {
    const history::DueLease& lease = due_row.lease;
    const history::LeaseStatus& status = due_row.status;
    Row row;
    row.emplace_back("status", Field::of(std::string(history::due_status_name(status.status))));
    // Two different counts: this one comes from the status and may be missing, while days_left
    // below comes from the lease itself and is always written.
    row.emplace_back("status_days_left",
                     status.days_left ? Field::of(static_cast<long long>(*status.days_left)) : Field{});
    row.emplace_back("expires", Field::of(iso_day(lease.expires)));
    row.emplace_back("days_left", Field::of(static_cast<long long>(lease.days_left)));
    row.emplace_back("building", Field::of(static_cast<long long>(lease.building)));
    row.emplace_back("account", Field::of(static_cast<long long>(lease.account)));
    row.emplace_back("apt_no", Field::of(lease.apt_no));
    row.emplace_back("tenant_name", Field::of(lease.tenant_name));
    row.emplace_back("lease", Field::of(std::string(history::lease_name(lease.lease))));
    // Points into the lease, and is null when there was no offer. It is used only while this row
    // is being built, so it does not outlive the record.
    const history::TenantRecord* last = lease.last_offer ? &*lease.last_offer : nullptr;
    row.emplace_back("offer_run", last ? Field::of(static_cast<long long>(last->run)) : Field{});
    row.emplace_back("offer_started", last ? Field::of(last->started) : Field{});
    row.emplace_back("offer_mode", last ? Field::of(static_cast<long long>(last->mode)) : Field{});
    row.emplace_back("offer_outcome",
                     last ? Field::of(std::string(history::outcome_name(last->tenant.outcome))) : Field{});
    // Without an offer, an empty set of amounts still adds every offered column, each as none, and
    // keeps the later columns in place.
    add_offered(row, last ? last->tenant.offered : history::OfferedAmounts{});
    row.emplace_back("offered", day_or_none(status.offered));
    row.emplace_back("answer_due", day_or_none(status.answer_due));
    const history::OfferAnswer* answer = lease.answer ? &*lease.answer : nullptr;
    row.emplace_back("response", answer ? Field::of(std::string(history::response_name(answer->response))) : Field{});
    // An answer may be present without a term, so both are tested before the term is read.
    row.emplace_back("term", answer && answer->term ? Field::of(static_cast<long long>(*answer->term)) : Field{});
    row.emplace_back("answered", day_or_none(status.answered));
    row.emplace_back("signed_back_due", day_or_none(status.signed_back_due));
    row.emplace_back("signed_back", day_or_none(status.signed_back));
    return row;
  };
  std::vector<Row> rows;
  for (const DueRow& row : due) rows.push_back(row_of(row));
  return structured(rows, names_of(row_of(DueRow(history::DueLease{}))), format);
}

std::string answers_report(const std::vector<AnswerRow>& answers, ReportFormat format) {
  // Shows a recorded date in the table's short form; text that is not an ISO date is shown as it
  // was stored instead of being lost.
  const auto day_of = [](const std::string& iso) {
    const auto day = history::iso_date(iso);
    return day ? short_day(*day) : iso;
  };
  if (format == ReportFormat::table) {
    std::string out = line(right("RUN", 4) + " " + fit("BLDG-ACCT", 9) + " " + fit("APT", 6) + " " + fit("TENANT", 13) +
                           " " + fit("LSE", 3) + " " + fit("ANSWER", 10) + " " + fit("T", 1) + " " +
                           fit("ANSWERED", 8) + " " + fit("SIGNED", 8) + " " + fit("BY", 8));
    bool any_replaced = false;
    for (const AnswerRow& row : answers) {
      const history::OfferAnswer& answer = row.answer;
      any_replaced = any_replaced || row.replaced;
      // An answer whose offer was not found has no building or account, so its place, apartment
      // and tenant are left blank while the answer itself is still listed.
      const std::string place = row.offer ? right(std::to_string(row.offer->tenant.building), 3) + "-" +
                                                std::to_string(row.offer->tenant.account)
                                          : std::string();
      // The star is added before fitting and counts towards the 10 columns of ANSWER, so a
      // response name may have at most 9 characters for the mark to remain visible.
      out += line(right(table_count(answer.run, 4), 4) + " " + fit(place, 9) + " " +
                  fit(row.offer ? row.offer->tenant.apt_no : std::string(), 6) + " " +
                  fit(row.offer ? row.offer->tenant.tenant_name : std::string(), 13) + " " +
                  fit(answer.lease == history::Lease::apartment ? "APT" : "GAR", 3) + " " +
                  fit(std::string(history::response_name(answer.response)) + (row.replaced ? "*" : ""), 10) + " " +
                  fit(answer.term ? std::to_string(*answer.term) : std::string(), 1) + " " +
                  fit(day_of(answer.answered), 8) + " " +
                  fit(answer.signed_back ? day_of(*answer.signed_back) : "", 8) + " " + fit(answer.user, 8));
    }
    if (any_replaced) out += line("* replaced by a later answer to the same offer, which counts");
    return out;
  }
  // Dates are passed on as recorded, without day_of. The fields taken from the offer are none when
  // there is no offer, which also lets a blank AnswerRow supply the header.
  const auto row_of = [](const AnswerRow& answer_row) {
    const history::OfferAnswer& answer = answer_row.answer;
    const history::TenantRecord* offer = answer_row.offer ? &*answer_row.offer : nullptr;
    Row row;
    row.emplace_back("id", Field::of(static_cast<long long>(answer.id)));
    row.emplace_back("run", Field::of(static_cast<long long>(answer.run)));
    row.emplace_back("seq", Field::of(static_cast<long long>(answer.seq)));
    row.emplace_back("building", offer ? Field::of(static_cast<long long>(offer->tenant.building)) : Field{});
    row.emplace_back("account", offer ? Field::of(static_cast<long long>(offer->tenant.account)) : Field{});
    row.emplace_back("apt_no", offer ? Field::of(offer->tenant.apt_no) : Field{});
    row.emplace_back("tenant_name", offer ? Field::of(offer->tenant.tenant_name) : Field{});
    row.emplace_back("lease", Field::of(std::string(history::lease_name(answer.lease))));
    row.emplace_back("response", Field::of(std::string(history::response_name(answer.response))));
    row.emplace_back("term", answer.term ? Field::of(static_cast<long long>(*answer.term)) : Field{});
    row.emplace_back("answered", Field::of(answer.answered));
    row.emplace_back("signed_back", answer.signed_back ? Field::of(*answer.signed_back) : Field{});
    row.emplace_back("user", Field::of(answer.user));
    row.emplace_back("host", Field::of(answer.host));
    row.emplace_back("recorded", Field::of(answer.recorded));
    row.emplace_back("replaced", Field::of(static_cast<long long>(answer_row.replaced ? 1 : 0)));
    return row;
  };
  std::vector<Row> rows;
  for (const AnswerRow& row : answers) rows.push_back(row_of(row));
  return structured(rows, names_of(row_of(AnswerRow{})), format);
}

// Gives a heading, then a line for each record that was not put back, then one closing sentence
// with the totals. Records restored or already as before appear only in the totals.
std::string undo_report(const history::UndoReport& report, bool dry_run) {
  std::ostringstream out;
  const history::RunRecord& run = report.run;
  // Texts of the history are escaped as in the tables.
  using platform::escape_controls;
  out << "run " << run.run << " (" << escape_controls(mode_shown(run)) << ", "
      << escape_controls(short_time(run.start.started)) << "): " << report.records.size()
      << (report.records.size() == 1 ? " record" : " records") << " rewritten\n";
  // Finds the tenant by building and account, the first match counting. Without a match it gives
  // an empty text, so the record is still named by its file and account.
  const auto name_of = [&](const history::UndoneRecord& record) {
    for (const history::TenantRecord& tenant : report.tenants) {
      if (tenant.tenant.building == record.building && tenant.tenant.account == record.account) {
        return " (" + escape_controls(tenant.tenant.apt_no) + " " + escape_controls(tenant.tenant.tenant_name) + ")";
      }
    }
    return std::string();
  };
  // Records marked restored can outnumber those count reports as restored, when a write failed
  // partway. They are taken in order: with three marked and a count of 2, the third is listed as
  // not written. This relies on the records standing in the order of writing.
  int restored_seen = 0;
  const int restored_written = report.count(history::UndoResult::restored);
  for (const history::UndoneRecord& record : report.records) {
    const std::string where =
        "  A-APT." + std::to_string(record.building) + " account " + std::to_string(record.account) + name_of(record);
    // The && matters: the counter goes up only for records marked restored, so the others do not
    // use up the number written.
    if (record.result == history::UndoResult::restored && ++restored_seen > restored_written) {
      out << where << ": not written (a write before it failed), left as it is\n";
    } else if (record.result == history::UndoResult::changed) {
      out << where << ": changed since the run, left as it is\n";
    } else if (record.result == history::UndoResult::missing) {
      out << where << ": its tenant file is missing, nothing written\n";
    }
  }
  const int restored = report.count(history::UndoResult::restored);
  const int already = report.count(history::UndoResult::already);
  // Records that were never written because the undo stopped count as left too, so a failed undo
  // cannot end in "nothing to undo".
  const int left =
      report.count(history::UndoResult::changed) + report.count(history::UndoResult::missing) + report.unwritten;
  if (report.records.empty()) {
    out << "nothing to undo: the run rewrote no record\n";
  } else if (restored == 0 && left == 0) {
    out << "nothing to undo: every record holds what it held before the run";
    if (!report.earlier_undos.empty()) {
      // When there were several earlier undos, the first in the list is the one named.
      const history::RunRecord& first = report.earlier_undos.front();
      out << " (undone by run " << first.run << " on " << escape_controls(short_time(first.start.started)) << ")";
    }
    out << "\n";
  } else {
    out << (dry_run ? "would restore " : "restored ") << restored << ", already as before " << already
        << ", left as they are " << left;
    // The number exists only when the undo was recorded as a run of its own. Without it, a real
    // undo says that nothing was written, while a dry run adds nothing, since "would restore"
    // already says so.
    if (report.undo) {
      out << "; recorded as run " << *report.undo;
    } else if (!dry_run) {
      out << "; nothing written, not recorded";
    }
    out << "\n";
  }
  return out.str();
}

int undo_status(const history::UndoReport& report) {
  // This case is asked first because it is the narrower one: the test below could also hold for it
  // and would return undo_some_left. A status of 0 means that every record is as it was before the
  // run.
  if (report.none_as_before()) return undo_none_restored;
  if (!report.all_as_before()) return undo_some_left;
  return 0;
}

// Collects what went wrong during the undo, apart from the report itself. The result is empty when
// there was no problem, and both lines appear when both happened.
std::string undo_problems(const history::UndoReport& report) {
  std::string lines;
  const int restored = report.count(history::UndoResult::restored);
  if (!report.stopped.empty()) {
    lines += platform::escape_controls(report.stopped) + ": the undo stopped there; " + std::to_string(restored) +
             (restored == 1 ? " record" : " records") + " put back, " + std::to_string(report.unwritten) +
             " not written\n";
  }
  // The run number is needed for the message, so an end that could not be recorded is reported
  // only if the undo itself got a number. The records are already put back at this point; only the
  // history lacks the end, which is why outcome_of shows such a run as interrupted.
  if (!report.end_not_recorded.empty() && report.undo) {
    lines += platform::escape_controls(report.end_not_recorded) + ": " + std::to_string(restored) +
             (restored == 1 ? " record" : " records") + " put back, but the end of the undo is not recorded (run " +
             std::to_string(*report.undo) + " shows as interrupted)\n";
  }
  return lines;
}

}  // namespace renewals::datatool
