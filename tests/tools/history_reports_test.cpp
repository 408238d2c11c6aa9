// The history's reports from records made here: a text of the history with controls and bytes
// that are not UTF-8 reaches no terminal as a control in any report or format, amounts of any
// size a history holds are written whole in CSV and JSON and fitted to their columns in the
// tables, CSV text cells never open as formulas, a check run's counts are marked, and undo's
// status and its lines on standard error say what it did.
#include "history_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace renewals::datatool {
namespace {

using history::Offered;

// ESC and an operating system command, BEL, DEL, the C1 control CSI (U+009B) and a byte that
// is not UTF-8.
const std::string hostile =
    "EVIL\x1b]0;owned\x07\x7f\xc2\x9b"
    "2J\xff";
// How the tables show it.
const std::string hostile_shown = "EVIL\\x1b]0;owned\\x07\\x7f\\xc2\\x9b2J\\xff";

history::RunRecord run_of(std::int64_t number, const std::string& mode_name, const std::string& started) {
  history::RunRecord run;
  run.run = number;
  run.start.mode = 3;
  run.start.mode_name = mode_name;
  run.start.started = started;
  run.start.session = {"clerk", "office-pc", "/office/", "/office/LPT1.PRN"};
  run.end = history::RunEnd{started, history::RunOutcome::completed, {16, 16, 16}};
  return run;
}

history::TenantRecord tenant_of(const std::string& name, const std::string& apt_no, double amount) {
  history::TenantRecord record;
  record.run = 1;
  record.mode = 3;
  record.started = "2026-12-22T12:33:37+00:00";
  record.exp_code = 127;
  record.tenant.seq = 1;
  record.tenant.building = 1;
  record.tenant.account = 10;
  record.tenant.apt_no = apt_no;
  record.tenant.tenant_name = name;
  record.tenant.status_code = "A";
  record.tenant.current_rent = amount;
  record.tenant.offered[static_cast<std::size_t>(Offered::rent_1yr)].amount = amount;
  record.tenant.offered[static_cast<std::size_t>(Offered::rent_2yr)].amount = amount;
  record.tenant.offered[static_cast<std::size_t>(Offered::security_1yr)].amount = amount;
  return record;
}

history::DueLease due_of(const std::string& name, const std::string& apt_no, double amount) {
  history::DueLease lease;
  lease.building = 1;
  lease.account = 10;
  lease.apt_no = apt_no;
  lease.tenant_name = name;
  lease.exp_code = 127;
  lease.expires = std::chrono::year_month_day{std::chrono::year{2027}, std::chrono::January, std::chrono::day{31}};
  lease.days_left = 47;
  lease.last_offer = tenant_of(name, apt_no, amount);
  return lease;
}

history::UndoReport undo_of(const std::string& name, const std::string& mode_name) {
  history::UndoReport report;
  report.run = run_of(1, mode_name, "2026-12-22T12:33:37+00:00");
  report.records = {{1, 10, history::UndoResult::changed}, {1, 11, history::UndoResult::restored}};
  report.tenants = {tenant_of(name, "4A", 1000)};
  report.undo = 2;
  return report;
}

/// Every line of a report, without its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::size_t characters(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

/// What a terminal could take as a control: a C0 control other than the line ends, DEL, a C1
/// control, or a byte that is not part of valid UTF-8. Empty when there is none.
std::string control_in(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F) return "byte " + std::to_string(byte);
    if (byte < 0x80) continue;
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return "byte " + std::to_string(byte) + " is no UTF-8";
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return "byte " + std::to_string(byte) + " is no UTF-8";
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return "a C1 control";
    i += length - 1;
  }
  return {};
}

/// The field of that name in the one row of a CSV without quoted fields.
std::string csv_field(const std::string& csv, const std::string& name) {
  const auto lines = lines_of(csv);
  EXPECT_EQ(lines.size(), 2u) << csv;
  if (lines.size() != 2) return "?";
  const auto split = [](const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
  };
  const auto header = split(lines[0]), row = split(lines[1]);
  EXPECT_EQ(header.size(), row.size()) << csv;
  for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
    if (header[i] == name) return row[i];
  }
  ADD_FAILURE() << "no field " << name;
  return "?";
}

struct EscapeCase {
  const char* report;
  std::function<std::string(ReportFormat)> make;
};

// Each report in each format, the hostile text in each text it shows.
TEST(HistoryReports, TextsOfTheHistoryReachNoTerminalAsControls) {
  const std::vector<EscapeCase> cases = {
      {"runs",
       [](ReportFormat format) {
         history::RunRecord run = run_of(1, hostile, hostile);
         run.end->ended = hostile;
         run.start.session.user = hostile;
         return runs_report({run}, format);
       }},
      {"history", [](ReportFormat format) { return history_report({tenant_of(hostile, hostile, 1000)}, format); }},
      {"due", [](ReportFormat format) { return due_report({due_of(hostile, hostile, 1000)}, format); }},
      {"answers",
       [](ReportFormat format) {
         AnswerRow row;
         row.answer.run = 1;
         row.answer.response = history::Response::accepted;
         row.answer.term = 1;
         row.answer.answered = hostile;
         row.answer.signed_back = hostile;
         row.answer.user = hostile;
         row.answer.host = hostile;
         row.answer.recorded = hostile;
         row.offer = tenant_of(hostile, hostile, 1000);
         row.replaced = true;
         return answers_report({row, row}, format);
       }},
      {"undo", [](ReportFormat) { return undo_report(undo_of(hostile, hostile), false); }},
  };
  for (const EscapeCase& c : cases) {
    for (const ReportFormat format : {ReportFormat::table, ReportFormat::csv, ReportFormat::json}) {
      const std::string out = c.make(format);
      SCOPED_TRACE(std::string(c.report) + " as " + std::to_string(static_cast<int>(format)) + ":\n" + out);
      EXPECT_EQ(control_in(out), "");
      if (format == ReportFormat::table) {
        EXPECT_NE(out.find("EVIL\\x1b]0;"), std::string::npos) << "escaped as the program's messages are";
        for (const std::string& line : lines_of(out)) {
          if (std::string(c.report) != "undo") {
            EXPECT_LE(characters(line), 80u) << line;
          }
        }
      } else if (format == ReportFormat::csv) {
        EXPECT_NE(out.find(hostile_shown), std::string::npos);
      } else {
        // JSON keeps the text, only the byte that is no UTF-8 written as the tables write it.
        const auto json = nlohmann::json::parse(out);
        const std::string field = c.report == std::string("runs") ? "mode_name" : "tenant_name";
        EXPECT_EQ(json.at(0).at(field),
                  "EVIL\x1b]0;owned\x07\x7f\xc2\x9b"
                  "2J\\xff");
      }
      if (c.report == std::string("undo")) break;  // undo has its lines only
    }
  }
  // The table cuts the escaped text to its column, and the columns after it stay in place.
  const auto rows = lines_of(history_report({tenant_of(hostile, "4A", 1000)}, ReportFormat::table));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(22, 12), hostile_shown.substr(0, 12));
  EXPECT_EQ(rows[1].substr(71), "printed");
}

struct AmountCase {
  double amount;
  const char* table;  ///< as the 8 columns of a table show it
};

// Amounts of every size a history holds: an SQLite REAL holds every finite double and the
// infinities (a NaN it stores as NULL: none).
TEST(HistoryReports, AmountsAreWholeInCsvAndJsonAndFitTheirColumns) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<AmountCase> cases = {
      {1288.27, "1288.27"},
      {-12.5, "-12.50"},
      {0.01, "0.01"},
      {99999.99, "99999.99"},
      {-9999.99, "-9999.99"},
      {123456789.0, "1.23e+08"},
      {1e61, "1.00e+61"},
      {-1e61, "-1.0e+61"},
      {1e307, "1.0e+307"},
      {-1e307, "-1e+307"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::numeric_limits<double>::max(), "1.8e+308"},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.table);
    const history::TenantRecord record = tenant_of("GARCIA MARIA", "4A", c.amount);

    const std::string cell = csv_field(history_report({record}, ReportFormat::csv), "rent_1yr");
    if (std::isfinite(c.amount)) {
      EXPECT_EQ(std::strtod(cell.c_str(), nullptr), c.amount) << cell << ": every digit, no cut";
      EXPECT_EQ(cell.find('e'), std::string::npos) << cell;
      EXPECT_EQ(cell[cell.size() - 3], '.') << cell << ": two decimals";
      EXPECT_NE(cell.front(), '\'') << "numbers are untouched";
    } else {
      EXPECT_EQ(cell, c.amount > 0 ? "inf" : "-inf");
    }

    const auto json = nlohmann::json::parse(history_report({record}, ReportFormat::json));
    if (std::isfinite(c.amount)) {
      ASSERT_TRUE(json[0]["rent_1yr"].is_number()) << json[0]["rent_1yr"];
      EXPECT_EQ(json[0]["rent_1yr"].get<double>(), c.amount) << "the value as a number, never null";
    } else {
      EXPECT_TRUE(json[0]["rent_1yr"].is_null()) << "JSON has no number for an infinity";
    }

    // The table: each amount right in its column, the outcome after them where it always is.
    const auto table = lines_of(history_report({record}, ReportFormat::table));
    ASSERT_EQ(table.size(), 2u);
    const std::string expected = std::string(8 - std::string(c.table).size(), ' ') + c.table;
    EXPECT_EQ(table[1].substr(35, 8), expected) << table[1];
    EXPECT_EQ(table[1].substr(44, 8), expected);
    EXPECT_EQ(table[1].substr(53, 8), expected);
    EXPECT_EQ(table[1].substr(62, 8), expected);
    EXPECT_EQ(table[1].substr(71), "printed");
    // The leases due: the table shows their statuses, CSV the amounts.
    const auto due = lines_of(due_report({due_of("GARCIA, MARIA", "4A", c.amount)}, ReportFormat::table));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_LE(due[1].size(), 79u) << due[1];
    EXPECT_EQ(csv_field(due_report({due_of("GARCIA MARIA", "4A", c.amount)}, ReportFormat::csv), "rent_1yr"), cell);
  }

  // A NaN, which a history cannot hold, is none in every format.
  const history::TenantRecord nan = tenant_of("GARCIA MARIA", "4A", std::nan(""));
  EXPECT_TRUE(nlohmann::json::parse(history_report({nan}, ReportFormat::json))[0]["rent_1yr"].is_null());
  EXPECT_EQ(lines_of(history_report({nan}, ReportFormat::table))[1].substr(34, 36), std::string(36, ' '));
  EXPECT_EQ(csv_field(history_report({nan}, ReportFormat::csv), "rent_1yr"), "");
}

// A text cell that a spreadsheet would take for a formula gets a leading "'"; the quoting of
// RFC 4180 stays; other texts and every number are as they are.
TEST(HistoryReports, CsvTextCellsNeverOpenAsFormulas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+1-555", "'+1-555"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTAB", "'\tTAB"},
      {"\rCR", "\"'\rCR\""},
      {"GARCIA, MARIA", "\"GARCIA, MARIA\""},
      {"O'BRIEN", "O'BRIEN"},
      {"A=B", "A=B"},
      {"", ""},
  };
  for (const auto& [name, cell] : cases) {
    history::TenantRecord record = tenant_of(name, "4A", -12.5);
    const std::string csv = history_report({record}, ReportFormat::csv);
    EXPECT_NE(csv.find(",4A," + cell + ",A,"), std::string::npos) << name << ":\n" << csv;
    EXPECT_NE(csv.find(",-12.50,"), std::string::npos) << "a negative amount is a number, untouched";
    // JSON is for programs: the text as recorded.
    EXPECT_EQ(nlohmann::json::parse(history_report({record}, ReportFormat::json))[0]["tenant_name"], name);
  }
  history::RunRecord run = run_of(7, "-NON-AUTOMATIC", "2026-12-22T12:33:37+00:00");
  run.start.session.user = "=cmd|' /C calc'!A0";
  const std::string runs = runs_report({run}, ReportFormat::csv);
  EXPECT_NE(runs.find("\r\n7,letters,,3,'-NON-AUTOMATIC,"), std::string::npos) << runs;
  EXPECT_NE(runs.find(",'=cmd|' /C calc'!A0,"), std::string::npos) << runs;
}

// A check run printed nothing: the table shows what it would have printed in parentheses and
// no record, with a line that says so; an ordinary run's counts are plain.
TEST(HistoryReports, ACheckRunsCountsAreMarkedAsWhatItWouldHavePrinted) {
  history::RunRecord check = run_of(2, "AUTOMATIC % INCREASE", "2026-12-22T12:40:00+00:00");
  check.start.mode = 2;
  check.start.check = true;
  check.end->counts = {16, 17, 0};
  const history::RunRecord printed = run_of(1, "NON-AUTOMATIC", "2026-12-22T12:33:37+00:00");
  const auto lines = lines_of(runs_report({check, printed}, ReportFormat::table));
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(lines[1].substr(5, 18), "2 CHECK AUTOMATIC ");
  EXPECT_EQ(lines[1].substr(58), "   (16)  (17)       -");
  EXPECT_EQ(lines[2].substr(58), "     16    16      16");
  EXPECT_EQ(lines[3], "(n): what a check run would have printed; it printed nothing and wrote no record");
  EXPECT_EQ(lines_of(runs_report({printed}, ReportFormat::table)).size(), 2u) << "no such line without a check run";
  // CSV and JSON keep the counts, with check 1.
  const auto json = nlohmann::json::parse(runs_report({check}, ReportFormat::json));
  EXPECT_EQ(json[0]["check"], 1);
  EXPECT_EQ(json[0]["tenants_printed"], 16);
  // An undo whose writes stopped at a failure ended so.
  history::RunRecord stopped = run_of(3, "UNDO", "2026-12-22T12:50:00+00:00");
  stopped.undo = true;
  stopped.undoes = 1;
  stopped.end->outcome = history::RunOutcome::ended;
  EXPECT_EQ(lines_of(runs_report({stopped}, ReportFormat::table))[1].substr(5, 18), "UNDO OF RUN 1     ");
  EXPECT_EQ(lines_of(runs_report({stopped}, ReportFormat::table))[1].substr(45, 12), "stopped     ");
  // Counts too wide for their columns are fitted there too.
  history::RunRecord huge = printed;
  huge.end->counts = {2000000000, 123456789, 99999999};
  EXPECT_EQ(lines_of(runs_report({huge}, ReportFormat::table))[1].substr(58), "2.0e+09 1e+08 1.0e+08");
}

struct UndoCase {
  const char* what;
  std::vector<history::UndoResult> results;
  int unwritten;
  std::string stopped;
  std::string end_not_recorded;
  bool recorded;
  int status;
  const char* said;      ///< the last line on standard output
  const char* problems;  ///< the lines for standard error
};

TEST(HistoryReports, UndoStatusSaysWhatTheTenantFilesHoldWhateverFailedAfter) {
  using R = history::UndoResult;
  const std::vector<UndoCase> cases = {
      {"all put back",
       {R::restored, R::restored},
       0,
       "",
       "",
       true,
       0,
       "restored 2, already as before 0, left as they are 0; recorded as run 9",
       ""},
      {"nothing to write",
       {R::already, R::already},
       0,
       "",
       "",
       false,
       0,
       "nothing to undo: every record holds what it held before the run",
       ""},
      {"none could be put back",
       {R::changed, R::missing},
       0,
       "",
       "",
       false,
       undo_none_restored,
       "restored 0, already as before 0, left as they are 2; nothing written, not recorded",
       ""},
      {"some left",
       {R::restored, R::changed},
       0,
       "",
       "",
       true,
       undo_some_left,
       "restored 1, already as before 0, left as they are 1; recorded as run 9",
       ""},
      {"end not recorded",
       {R::restored, R::restored},
       0,
       "",
       "database is locked",
       true,
       0,
       "restored 2, already as before 0, left as they are 0; recorded as run 9",
       "database is locked: 2 records put back, but the end of the undo is not recorded (run 9 shows as "
       "interrupted)\n"},
      {"a write failed",
       {R::restored, R::restored, R::restored},
       2,
       "A-APT.1: input/output error",
       "",
       true,
       undo_some_left,
       "restored 1, already as before 0, left as they are 2; recorded as run 9",
       "A-APT.1: input/output error: the undo stopped there; 1 record put back, 2 not written\n"},
      {"the first write failed",
       {R::restored, R::already},
       1,
       "A-APT.1: input/output error",
       "",
       true,
       undo_some_left,
       "restored 0, already as before 1, left as they are 1; recorded as run 9",
       "A-APT.1: input/output error: the undo stopped there; 0 records put back, 1 not written\n"},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.what);
    history::UndoReport report = undo_of("GARCIA, MARIA", "NON-AUTOMATIC");
    report.records.clear();
    std::int16_t account = 10;
    for (const R result : c.results) report.records.push_back({1, account++, result});
    report.unwritten = c.unwritten;
    report.stopped = c.stopped;
    report.end_not_recorded = c.end_not_recorded;
    report.undo = c.recorded ? std::optional<std::int64_t>(9) : std::nullopt;
    EXPECT_EQ(undo_status(report), c.status);
    const auto lines = lines_of(undo_report(report, false));
    EXPECT_EQ(lines.back(), c.said);
    EXPECT_EQ(undo_problems(report), c.problems);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                              return line.ends_with(": not written (a write before it failed), left as it is");
                            }),
              c.unwritten);
  }
}

}  // namespace
}  // namespace renewals::datatool
