// The renewal history from the outside: the program keeps it where its options and settings
// say, refuses a file that is no history of its own, and the data tool's runs, history, due
// and undo report it in 80 columns, CSV and JSON, and undo a run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace renewals {
namespace {

namespace fs = std::filesystem;
// Runs the built program and data tool as child processes and checks their exit status, their
// output and the files they leave. The fixture makes a demo office for each test; renewals() feeds
// a scripted session to the program, which records its runs, and data() then asks the data tool
// about them. Both go through run(), which uses the shell and captures output in files beside the
// office's. CSV passes through parse_csv and by_name, so checks go by column name. Runs are
// numbered from 1 in the order a test makes them, so reordering commands changes the expected
// numbers and row counts.
const std::string tool = RENEWALS_DATA_TOOL;
const std::string program = RENEWALS_PROGRAM;
// A shared library, not a command: one test loads it into the data tool through LD_PRELOAD to make
// chosen writes fail.
const std::string write_faults = RENEWALS_WRITE_FAULTS;

// Makes one shell word of the text, so spaces and shell characters pass unchanged. Nothing is
// escaped, so the text must hold no single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Reads in binary, so record bytes and CRLF arrive unchanged. A file that cannot be opened reads
// as an empty string, not as an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a finished command left behind. The status stays -1 when the shell did not end by a normal
// exit, which matches no status the tests expect.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs the command line; input goes to its standard input.
Ran run(const fs::path& folder, const std::string& command, const std::string& input = "") {
  const fs::path in = folder / "stdin.txt", out = folder / "stdout.txt", err = folder / "stderr.txt";
  // The unnamed stream closes at the end of this statement, so the input is complete on disk
  // before the command starts.
  std::ofstream(in, std::ios::binary) << input;
  // The redirections follow the command text, so a redirection inside a plain command would lose
  // to them. A caller with its own must wrap the command in braces.
  const int status = std::system((command + " <" + quote(in) + " >" + quote(out) + " 2>" + quote(err)).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

// Each answer becomes one input line. An empty string becomes a bare line end, which is Enter
// pressed at a prompt.
std::string answers(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Answers are matched to prompts by position alone, starting with the mode, so a prompt added or
// removed in the program shifts all that follow it. The scripts can be joined end to end to make
// several runs in one session.
const std::vector<std::string> mode2 = {"2", "A", "N", "ABG", "", "01/31/27", "3", "5", "Y", "1", "1", "Y"};
const std::vector<std::string> mode3_update = {"3", "A", "N", "ABG", "", "01/31/27", "Y", "5", "10", "1.5", "1", "Y"};
const std::vector<std::string> mode5 = {"5", "A", "N", "01/31/27", "250", "Y"};

/// Parses RFC 4180 CSV: fields quoted or not, quotes doubled, records ended by CRLF.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote and both characters are consumed:
      // "a""b" gives a"b. This must be tested before the closing quote, or the first of the pair
      // would end the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // The exchange hands over the finished field and leaves an empty one for the next, so two
      // commas in a row give an empty field.
      row.push_back(std::exchange(field, {}));
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Only CR and LF together, outside quotes, end a record. A lone CR or LF falls through to
      // the last branch and becomes part of the field, so a report with bare line feeds fails the
      // check at the end.
      row.push_back(std::exchange(field, {}));
      rows.push_back(std::exchange(row, {}));
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && row.empty()) << "the last record has no CRLF";
  return rows;
}

/// The width of each line of a table, in characters of UTF-8.
std::size_t widest_line(const std::string& table) {
  std::size_t widest = 0;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a character counts
    // once whatever its length: "JOSÉ" is five bytes and four characters.
    for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    widest = std::max(widest, n);
  }
  return widest;
}

// Pairs the header with one row by position. Cells beyond the shorter of the two are dropped, so a
// missing column shows up as an exception from at() in the test that asks for it.
std::map<std::string, std::string> by_name(const std::vector<std::string>& header,
                                           const std::vector<std::string>& row) {
  std::map<std::string, std::string> fields;
  for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) fields[header[i]] = row[i];
  return fields;
}

// Gives each test its own folder with a fresh demo office, so no history or changed record carries
// over from one test to another.
class HistoryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so a broken demo command is not
    // reported as a history failure.
    ASSERT_EQ(run(folder.path(), quote(tool) + " demo " + quote(prefix())).status, 0);
    // A tenant named in letters beyond ASCII: code page 437 "MÜLLER, JOSÉ".
    std::string building = slurp(folder.path() / "A-APT.1");
    // Byte 0x9A is Ü and 0x90 is É in code page 437. The first escape ends where it should because
    // L is not a hexadecimal digit.
    std::string name = "M\x9aLLER, JOS\x90";
    name.resize(24, ' ');  // TENANT-NAME, blank-filled
    // Records are 256 bytes, so account 10 is the tenth and begins at 9 * 256 = 2304; its name
    // begins 8 bytes in, at 2312. The padded name replaces exactly as many bytes, which keeps the
    // later records in place.
    building.replace(9 * 256 + 8, name.size(), name);
    std::ofstream(folder.path() / "A-APT.1", std::ios::binary) << building;
    // Taken after the name is changed, so an undo is measured against the office as the program
    // first sees it.
    before = office();
  }
  std::string prefix() const { return folder.prefix(); }
  std::map<std::string, std::string> office() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      // Only the tenant files count. The history, the printer file and the captured streams share
      // the folder and change with each command, so including them would break comparisons between
      // snapshots.
      if (name.starts_with("A-APT.") || name.starts_with("B-APT.")) files[name] = slurp(entry.path());
    }
    return files;
  }
  Ran renewals(const std::vector<std::string>& lines, const std::string& options = "") {
    // The options go into the command line unquoted, so one string can carry several arguments;
    // callers quote any path in it.
    return run(folder.path(),
               quote(program) + " --printer " + quote(prefix() + "LPT1.PRN") + " --phone '(212) 555-0100' " +
                   "--menu-program true " + options + " " + quote(prefix()),
               answers(lines));
  }
  Ran data(const std::string& arguments) { return run(folder.path(), quote(tool) + " " + arguments); }

  testing::TempFolder folder;
  // The tenant files by name, byte for byte, as they were before the test's first run.
  std::map<std::string, std::string> before;
};

TEST_F(HistoryCommands, RunsAndHistoryInEightyColumnsCsvAndJson) {
  // Three scripts in one session make runs 1, 2 and 3, in modes 2, 3 and 5.
  std::vector<std::string> three = mode2;
  three.insert(three.end(), mode3_update.begin(), mode3_update.end());
  three.insert(three.end(), mode5.begin(), mode5.end());
  ASSERT_EQ(renewals(three).status, 0);
  ASSERT_TRUE(fs::exists(folder.path() / "RENEWALS.DB")) << "the history beside the office's files";

  const Ran table = data("runs " + quote(prefix()));
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_LE(widest_line(table.out), 80u) << table.out;
  // Four lines: the headings and one line for each of the three runs.
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 4) << table.out;

  const auto runs = parse_csv(data("runs --format csv " + quote(prefix())).out);
  ASSERT_EQ(runs.size(), 4u);
  const auto& header = runs[0];
  for (const char* field :
       {"run", "mode", "started", "ended", "outcome", "tenants_printed", "pages", "records_rewritten"}) {
    EXPECT_NE(std::find(header.begin(), header.end(), field), header.end()) << field;
  }
  const auto newest = by_name(header, runs[1]);
  EXPECT_EQ(newest.at("run"), "3") << "newest first";
  EXPECT_EQ(newest.at("mode"), "5");
  EXPECT_EQ(newest.at("outcome"), "completed");
  // Row 0 is the header and the newest run follows, so row 2 is run 2, the update that rewrote 16
  // records.
  EXPECT_EQ(by_name(header, runs[2]).at("records_rewritten"), "16");

  const auto json = nlohmann::json::parse(data("runs --format json " + quote(prefix())).out);
  // JSON has no header row, so three runs give three entries, and the last, index 2, is the
  // oldest.
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[2]["run"], 1);
  EXPECT_EQ(json[2]["mode_name"], "AUTOMATIC % INCREASE");

  const Ran history_table = data("history " + quote(prefix()));
  EXPECT_LE(widest_line(history_table.out), 80u) << history_table.out;
  const auto rows = parse_csv(data("history --format csv " + quote(prefix())).out);
  ASSERT_GT(rows.size(), 30u);
  const auto& columns = rows[0];
  for (const char* field : {"run", "mode", "building", "account", "apt_no", "tenant_name", "lease_expires",
                            "current_rent", "outcome", "rent_1yr", "rent_2yr", "garage_rent_1yr", "garage_rent_2yr",
                            "garage_tax", "security_1yr", "security_2yr", "recurring_charge", "wider"}) {
    EXPECT_NE(std::find(columns.begin(), columns.end(), field), columns.end()) << field;
  }
  const auto first = by_name(columns, rows[1]);
  EXPECT_EQ(first.at("tenant_name"), "MÜLLER, JOSÉ") << "UTF-8 from code page 437, the comma quoted";
  EXPECT_EQ(first.at("lease_expires"), "2027-01");
  EXPECT_EQ(first.at("current_rent"), "1250.75");
  // 1250.75 raised by the 3 percent answered in the script is 1288.2725, shown as 1288.27.
  EXPECT_EQ(first.at("rent_1yr"), "1288.27");
  EXPECT_EQ(first.at("outcome"), "printed");
  std::map<std::string, int> outcomes;
  for (std::size_t i = 1; i < rows.size(); ++i) ++outcomes[by_name(columns, rows[i]).at("outcome")];
  // Counted over all three runs, and still 16: only the update rewrote records, in agreement with
  // its records_rewritten above.
  EXPECT_EQ(outcomes["rewritten"], 16);

  // The filters combine: a run, a building and an account together leave one row below the header.
  const auto one = parse_csv(data("history --format csv --run 2 --building 1 --account 10 " + quote(prefix())).out);
  ASSERT_EQ(one.size(), 2u);
  const auto rewritten = by_name(one[0], one[1]);
  EXPECT_EQ(rewritten.at("run"), "2");
  EXPECT_EQ(rewritten.at("outcome"), "rewritten");
  // 1250.75 raised by 5 percent is 1313.2875, shown as 1313.29. The base is still the original
  // rent, so run 1 printed its offer without changing the tenant's record.
  EXPECT_EQ(rewritten.at("rent_1yr"), "1313.29");
  // Mode 5 after the update finds only the garage leases the update did not renew.
  EXPECT_EQ(nlohmann::json::parse(data("history --format json --run 3 " + quote(prefix())).out).size(),
            static_cast<std::size_t>(std::stoi(newest.at("tenants_printed"))));
}

// Checks the order of the due list by walking it, so it does not depend on which demo tenants are
// listed.
TEST_F(HistoryCommands, DueListsEveryLeaseWithItsLastOfferOrNone) {
  ASSERT_EQ(renewals(mode2).status, 0);
  const Ran table = data("due --on 11/15/26 " + quote(prefix()));
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_LE(widest_line(table.out), 80u) << table.out;
  EXPECT_NE(table.out.find("NO OFFER"), std::string::npos);
  const auto rows = parse_csv(data("due --on 11/15/26 --days 150 --format csv " + quote(prefix())).out);
  ASSERT_GT(rows.size(), 10u);
  std::string last_expiry, last_status;
  int offered = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto lease = by_name(rows[0], rows[i]);
    // The most pressing status first, then the oldest expiry first.
    if (lease.at("status") != last_status) last_expiry.clear();
    last_status = lease.at("status");
    // Compared as text. After a change of status the last expiry is empty, which sorts before any
    // date, so the first lease of each status passes.
    EXPECT_LE(last_expiry, lease.at("expires")) << "oldest expiry first";
    last_expiry = lease.at("expires");
    // An empty offer_run marks a lease without an offer. Where there is one it must come from mode
    // 2, the only mode run in this test.
    if (!lease.at("offer_run").empty()) {
      ++offered;
      EXPECT_EQ(lease.at("offer_mode"), "2");
    }
  }
  EXPECT_GT(offered, 10);
  EXPECT_EQ(data("due --on 13/01/26 " + quote(prefix())).status, 2) << "a date that is none";
  // With no lease to list the report is still valid JSON, an empty array.
  EXPECT_TRUE(nlohmann::json::parse(data("due --on 01/01/30 --format json " + quote(prefix())).out).empty());
}

// A mode-1 run records its window's verdict; answers to its offers go on record through the
// data tool, each refusal in one line with status 2 and nothing recorded; due gives each
// lease its status.
TEST_F(HistoryCommands, AnswersOnRecordAndTheStatusesDue) {
  const std::vector<std::string> mode1 = {"1", "A", "N", "ABG", "",  "01/31/27", "3", "5",
                                          "0", "Y", "1", "0",   "Y", "R",        "N", "Y"};
  // No history yet: no offer, and no history made to say so.
  const Ran none = data("answer 1-10 declined " + quote(prefix()));
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("no offer on record"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(folder.path() / "RENEWALS.DB"));

  // /dev/null reads as an empty settings file, so no setting from elsewhere decides the verdict on
  // the notice window.
  ASSERT_EQ(renewals(mode1, "--config /dev/null").status, 0);
  const auto runs = parse_csv(data("runs --format csv " + quote(prefix())).out);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(by_name(runs[0], runs[1]).at("notice_window"), "late") << "11/15/26 is 77 days before 01/31/27";

  const Ran recorded = data("answer 001-010 accepted --term 1 " + quote(prefix()));
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  // rfind with position 0 tests how the output begins. The date after "on" is left out because it
  // depends on the day the test runs. The tenant was typed as 001-010 and is reported without
  // leading zeros.
  EXPECT_EQ(recorded.out.rfind("recorded: tenant 1-10, apartment lease: accepted, 1 year, on ", 0), 0u) << recorded.out;
  ASSERT_EQ(data("answer 1-11 declined " + quote(prefix())).status, 0);

  struct Refusal {
    const char* arguments;
    const char* says;
  };
  // The two --on dates at the year's edge show how two digits are read: 99 must be 1999 to lie
  // before the offer, and 79 must be 2079 to lie in the future. The last case is refused by due,
  // not by answer.
  const Refusal refusals[] = {
      {"answer 1-999 declined", "the tenant is B-A"},
      {"answer 1-10 accepted", "accepted needs --term"},
      {"answer 1-10 maybe", "ANSWER"},
      {"answer 1-10 declined --on 13/01/26", "--on must be a date MM/DD/YY"},
      {"answer 1-10 declined --on 12/31/99", "is before the offer of run 1"},
      {"answer 1-10 declined --on 12/31/79", "is in the future"},
      {"answer 1-10 declined --run 7", "there is no run 7 on record"},
      {"answer 1-10 declined --lease attic", "--lease"},
      {"answer 1-10 accepted --term 3", "--term"},
      {"due --status LATER --config /dev/null", "--status: no status \"LATER\""},
  };
  for (const Refusal& r : refusals) {
    const Ran refused = data(std::string(r.arguments) + " " + quote(prefix()));
    EXPECT_EQ(refused.status, 2) << r.arguments;
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << r.arguments << ": " << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }

  const auto listed = parse_csv(data("answers --format csv " + quote(prefix())).out);
  // The header and the two answers accepted above; a refusal that recorded anything would add a
  // row.
  ASSERT_EQ(listed.size(), 3u) << "the refusals recorded nothing";
  const auto first = by_name(listed[0], listed[1]);
  EXPECT_EQ(first.at("building"), "1");
  EXPECT_EQ(first.at("account"), "10");
  EXPECT_EQ(first.at("response"), "accepted");
  EXPECT_EQ(first.at("term"), "1");
  // The name depends on the account running the test, so only its presence is checked.
  EXPECT_FALSE(first.at("user").empty());
  EXPECT_EQ(first.at("replaced"), "0");
  EXPECT_LE(widest_line(data("answers " + quote(prefix())).out), 80u);

  // The statuses: mode 1's 30 signed-back days for 1-10, its declining for 1-11, and the
  // others of the run offered with 60 days to answer.
  const auto due =
      parse_csv(data("due --config /dev/null --on 12/15/26 --days 60 --format csv " + quote(prefix())).out);
  // From 12/15/26 to 01/31/27 is 16 + 31 = 47 days, inside the 60 asked for, so leases ending then
  // are listed.
  ASSERT_GT(due.size(), 3u);
  std::map<std::string, std::string> status_of;
  for (std::size_t i = 1; i < due.size(); ++i) {
    const auto lease = by_name(due[0], due[i]);
    // The kind of lease is part of the key, since a tenant can have more than one lease and the
    // later row would replace the earlier.
    status_of[lease.at("building") + "-" + lease.at("account") + " " + lease.at("lease")] = lease.at("status");
  }
  EXPECT_EQ(status_of.at("1-10 apartment"), "SIGNED LEASE DUE");
  EXPECT_EQ(status_of.at("1-11 apartment"), "DECLINED");
  EXPECT_EQ(status_of.at("1-16 apartment"), "OFFERED");
  EXPECT_EQ(status_of.at("1-14 apartment"), "LATE") << "not offered, 47 days before its end";
  // The statuses are given in lower case and in the opposite order to the one expected back: the
  // option chooses rows, while the report keeps its own order.
  const auto kept = parse_csv(
      data("due --config /dev/null --on 12/15/26 --days 60 --status 'declined,signed lease due' --format csv " +
           quote(prefix()))
          .out);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(by_name(kept[0], kept[1]).at("status"), "SIGNED LEASE DUE") << "the most pressing first";
  EXPECT_EQ(by_name(kept[0], kept[2]).at("status"), "DECLINED");
  EXPECT_LE(widest_line(data("due --config /dev/null " + quote(prefix())).out), 80u);
}

TEST_F(HistoryCommands, UndoPutsBackTheRunsRecordsAndSaysWhatItDid) {
  ASSERT_EQ(renewals(mode3_update).status, 0);
  // Guards the checks that follow: had the run changed nothing, finding the office equal to before
  // would prove nothing about the undo.
  ASSERT_NE(office(), before);
  const std::map<std::string, std::string> renewed = office();

  const Ran dry = data("undo --dry-run 1 " + quote(prefix()));
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("would restore 16"), std::string::npos) << dry.out;
  EXPECT_EQ(office(), renewed) << "a dry run writes nothing";

  const Ran undone = data("undo 1 " + quote(prefix()));
  EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
  EXPECT_NE(undone.out.find("restored 16"), std::string::npos) << undone.out;
  EXPECT_TRUE(office() == before) << "every file byte for byte as before the run";

  // A repeated undo succeeds without writing and names the run that already did the work. The
  // first undo is itself run 2, and this is what lets it be undone in turn.
  const Ran again = data("undo 1 " + quote(prefix()));
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("nothing to undo"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("undone by run 2"), std::string::npos) << again.out;
  EXPECT_TRUE(office() == before);

  // The undo undone, then one record changed by another program: some put back, it is not.
  EXPECT_EQ(data("undo 2 " + quote(prefix())).status, 0);
  // Undoing run 2 brings back the renewed bytes, so run 1 has records to put back once more.
  EXPECT_EQ(office(), renewed);
  std::string building = slurp(folder.path() / "A-APT.1");
  // Flipping one bit makes the byte differ whatever it held, so the record no longer matches what
  // the run wrote.
  building[9 * 256 + 40] ^= 0x01;  // account 10
  std::ofstream(folder.path() / "A-APT.1", std::ios::binary) << building;
  const Ran some = data("undo 1 " + quote(prefix()));
  // Status 3 means some records were put back and some left alone; 0 means none had to be left,
  // and 4 that none could be restored.
  EXPECT_EQ(some.status, 3) << some.out;
  EXPECT_NE(some.out.find("A-APT.1 account 10"), std::string::npos) << some.out;
  EXPECT_NE(some.out.find("left as it is"), std::string::npos) << some.out;
  // Only this record's 256 bytes are compared, because the undo rightly changes others in the same
  // file.
  EXPECT_EQ(slurp(folder.path() / "A-APT.1").substr(9 * 256, 256), building.substr(9 * 256, 256))
      << "the changed record is as the other program left it";

  const Ran none = data("undo 99 " + quote(prefix()));
  // A run that is not on record gives status 1, while a malformed run number is a usage error with
  // status 2.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
  EXPECT_EQ(none.err, "renewals-data: the history has no run 99\n") << "no error code: no file failed";
}

TEST_F(HistoryCommands, UndoOfARunWhoseRecordsAllChangedRestoresNoneAndSaysSo) {
  ASSERT_EQ(renewals(mode3_update).status, 0);
  for (const char* name : {"A-APT.1", "A-APT.2", "A-APT.3"}) {
    std::string bytes = slurp(folder.path() / name);
    // Alters one byte in each record from account 10 to the end of the file, whether or not the
    // run rewrote it. The step keeps to offset 100 of each 256-byte record, so the files must be
    // whole records long.
    for (std::size_t at = 9 * 256; at < bytes.size(); at += 256) bytes[at + 100] ^= 0x10;
    std::ofstream(folder.path() / name, std::ios::binary) << bytes;
  }
  const std::map<std::string, std::string> changed = office();
  const Ran undone = data("undo 1 " + quote(prefix()));
  EXPECT_EQ(undone.status, 4) << undone.out;
  // The snapshot was taken after the bytes were altered, so equality shows that the undo kept the
  // other changes and wrote nothing.
  EXPECT_EQ(office(), changed);
}

TEST_F(HistoryCommands, AFileThatIsNoHistoryIsRefusedWithOneLineAndLeftAlone) {
  const fs::path file = folder.path() / "RENEWALS.DB";
  // Plain text at the place where the history is kept by default, so the program and the tool both
  // meet it without being pointed to it.
  std::ofstream(file) << "these are the office's notes, not a database\n";
  const std::string notes = slurp(file);
  const Ran refused = renewals(mode2);
  // The program refuses with status 2, the data tool below with status 1; both name the file in a
  // single line.
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_NE(refused.err.find(file.string()), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(prefix() + "LPT1.PRN")) << "nothing printed";
  for (const char* command : {"runs", "history", "due"}) {
    const Ran report = data(std::string(command) + " " + quote(prefix()));
    EXPECT_EQ(report.status, 1) << command;
    EXPECT_EQ(std::count(report.err.begin(), report.err.end(), '\n'), 1) << command << ": " << report.err;
    EXPECT_NE(report.err.find(file.string()), std::string::npos) << report.err;
  }
  EXPECT_EQ(data("undo 1 " + quote(prefix())).status, 1);
  EXPECT_EQ(slurp(file), notes) << "the file refused is never written";

  // Shows that the refusal comes from the history alone: the same session succeeds once the
  // history is not used, with the file still in place.
  EXPECT_EQ(renewals(mode2, "--no-history").status, 0) << "without the history the program prints";
  EXPECT_EQ(slurp(file), notes);
}

TEST_F(HistoryCommands, TheHistoryGoesWhereTheOptionsAndTheSettingSay) {
  const fs::path elsewhere = folder.path() / "kept" / "office.history";
  fs::create_directories(elsewhere.parent_path());
  EXPECT_EQ(renewals(mode2, "--history " + quote(elsewhere.string())).status, 0);
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_FALSE(fs::exists(folder.path() / "RENEWALS.DB"));
  // Two rows, the header and the one run: the tool reads the history from the place the program
  // was told to write it.
  EXPECT_EQ(
      parse_csv(data("runs --format csv --history " + quote(elsewhere.string()) + " " + quote(prefix())).out).size(),
      2u);

  EXPECT_EQ(renewals(mode2, "--no-history").status, 0);
  EXPECT_FALSE(fs::exists(folder.path() / "RENEWALS.DB"));
  const fs::path settings = folder.path() / "renewals.conf";
  // Each opening truncates the file, so the settings hold one history line at a time.
  std::ofstream(settings) << "history = off\n";
  EXPECT_EQ(renewals(mode2, "--config " + quote(settings.string())).status, 0);
  EXPECT_FALSE(fs::exists(folder.path() / "RENEWALS.DB"));
  std::ofstream(settings) << "history = " << elsewhere.string() << "\n";
  EXPECT_EQ(renewals(mode2, "--config " + quote(settings.string())).status, 0);
  // The header and two runs, one sent here by the option and one by the setting. The two sessions
  // between them, with the history off, added nothing.
  EXPECT_EQ(
      parse_csv(data("runs --format csv --history " + quote(elsewhere.string()) + " " + quote(prefix())).out).size(),
      3u);
  EXPECT_EQ(renewals(mode2, "--history x --no-history").status, 2) << "the two options exclude each other";
  std::ofstream(settings) << "history =\n";
  // A setting without a value is refused like a wrong option, not taken as off or as the default
  // place.
  EXPECT_EQ(renewals(mode2, "--config " + quote(settings.string())).status, 2);
}

TEST_F(HistoryCommands, EveryCommandHasItsHelp) {
  for (const char* command : {"runs", "history", "due", "undo"}) {
    const Ran help = data(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("--history"), std::string::npos) << command;
    // The undo command has no output formats, so its own option is looked for instead. Making a
    // std::string of one side compares the text; two bare character pointers would compare
    // addresses.
    EXPECT_NE(help.out.find(command == std::string("undo") ? "--dry-run" : "--format"), std::string::npos) << command;
    EXPECT_EQ(help.out.find("JSON FORMAT"), std::string::npos) << command << ": the JSON form is dump's and load's";
  }
  for (const char* command : {"dump", "load"}) {
    EXPECT_NE(data(std::string(command) + " --help").out.find("JSON FORMAT"), std::string::npos) << command;
  }
  const Ran help = data("--help");
  EXPECT_EQ(help.out.find("JSON FORMAT"), std::string::npos);
  EXPECT_NE(help.out.find("renewals-data dump --help"), std::string::npos) << "it says where the JSON form is";
}

// An undo without its run's number, or with one that is none, says its usage in one line.
TEST_F(HistoryCommands, AnUndoCommandLineThatIsWrongSaysItsUsage) {
  // Covers a missing run, no arguments, zero, a word, a missing prefix and a fraction; all must
  // give the same usage line, so none is taken for a run.
  for (const std::string& arguments :
       {"undo " + quote(prefix()), std::string("undo"), "undo 0 " + quote(prefix()), "undo x " + quote(prefix()),
        std::string("undo 1"), "undo --dry-run 1.5 " + quote(prefix())}) {
    const Ran wrong = data(arguments);
    EXPECT_EQ(wrong.status, 2) << arguments;
    EXPECT_EQ(wrong.err,
              "renewals-data: usage: renewals-data undo [--dry-run] [--history FILE] RUN PREFIX (RUN: a run's number "
              "from renewals-data runs)\n")
        << arguments;
  }
  // The option takes the first prefix as its value, as when a user forgets the number.
  const Ran run = data("history --run " + quote(prefix()) + " " + quote(prefix()));
  EXPECT_EQ(run.status, 2);
  // These are the leading digits of the largest double, which would show up if the message printed
  // the upper bound of a floating-point range in full.
  EXPECT_EQ(run.err.find("179769"), std::string::npos) << "no range of 300 digits: " << run.err;
  EXPECT_NE(run.err.find("a run's number is a whole number from 1"), std::string::npos) << run.err;
}

// The status of an undo says what the tenant files hold, even when its standard output
// cannot be written or its end cannot be recorded in the history; standard error says what
// failed.
TEST_F(HistoryCommands, UndoSaysWhatItDidWhenItsOutputOrItsEndFails) {
  ASSERT_EQ(renewals(mode3_update).status, 0);
  const std::map<std::string, std::string> renewed = office();

  // The braces keep the inner redirection to /dev/full in force, since run() adds its own outside
  // them. Writes to that device fail as on a full disk.
  const Ran dry = run(folder.path(), "{ " + quote(tool) + " undo --dry-run 1 " + quote(prefix()) + " >/dev/full; }");
  EXPECT_EQ(dry.status, 1) << "a dry run is only what it says";
  EXPECT_EQ(dry.err, "renewals-data: cannot write standard output\n");
  const Ran full = run(folder.path(), "{ " + quote(tool) + " undo 1 " + quote(prefix()) + " >/dev/full; }");
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_TRUE(office() == before) << "the records are put back";
  // With standard output lost, the counts and the run number must reach the user through standard
  // error.
  EXPECT_EQ(full.err,
            "renewals-data: cannot write standard output; the undo: restored 16, already as before 0, left as they "
            "are 0; recorded as run 2\n");

  // The undo undone, with every write of the history failing once its first record is written.
  const std::string office_folder = fs::canonical(folder.path()).string();
  const Ran unrecorded =
      run(folder.path(), "ASAN_OPTIONS=verify_asan_link_order=0 FAULTS_AFTER=" + quote(office_folder + "/A-APT.1") +
                             " FAULTS_IN=" + quote(office_folder + "/RENEWALS.DB") +
                             " LD_PRELOAD=" + quote(write_faults) + " " + quote(tool) + " undo 2 " + quote(prefix()));
  EXPECT_EQ(unrecorded.status, 0) << unrecorded.out << unrecorded.err;
  EXPECT_TRUE(office() == renewed) << "the records are put back";
  EXPECT_NE(unrecorded.out.find("restored 16"), std::string::npos) << unrecorded.out;
  EXPECT_EQ(std::count(unrecorded.err.begin(), unrecorded.err.end(), '\n'), 1) << unrecorded.err;
  EXPECT_NE(unrecorded.err.find("16 records put back, but the end of the undo is not recorded (run 3 shows as "
                                "interrupted)"),
            std::string::npos)
      << unrecorded.err;
  const auto runs = parse_csv(data("runs --format csv " + quote(prefix())).out);
  // The header and three runs: the update, its undo, and the undo of that undo, whose end could
  // not be recorded.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(by_name(runs[0], runs[1]).at("outcome"), "interrupted");
  // Its images are recorded: it can be undone itself.
  const Ran again = data("undo 3 " + quote(prefix()));
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  // Run 4 undoes run 3, so the files are back where run 2 had left them, which is the state before
  // run 1.
  EXPECT_TRUE(office() == before);

  // Nothing to write: said, and not recorded.
  const Ran nothing = data("undo 1 " + quote(prefix()));
  EXPECT_EQ(nothing.status, 0);
  EXPECT_NE(nothing.out.find("nothing to undo"), std::string::npos) << nothing.out;
  // The header and runs 1 to 4; the last command found nothing to write and so took no number.
  EXPECT_EQ(parse_csv(data("runs --format csv " + quote(prefix())).out).size(), 5u) << "runs 1 to 4 only";
}

// A check run printed nothing: runs shows its counts as what it would have printed.
TEST_F(HistoryCommands, RunsMarksACheckRunsCounts) {
  ASSERT_EQ(renewals(mode2, "--check").status, 0);
  const Ran table = data("runs " + quote(prefix()));
  ASSERT_EQ(table.status, 0) << table.err;
  const auto csv = parse_csv(data("runs --format csv " + quote(prefix())).out);
  ASSERT_EQ(csv.size(), 2u);
  const auto run = by_name(csv[0], csv[1]);
  EXPECT_EQ(run.at("check"), "1");
  const std::string printed = "(" + run.at("tenants_printed") + ")";
  EXPECT_NE(table.out.find(" CHECK "), std::string::npos) << table.out;
  // The counts come from the CSV, so the two formats must agree. The spacing assumes a two-digit
  // page count: in parentheses it fills four places of a column of six, leaving two blanks. The
  // dash stands where an ordinary run shows its records.
  EXPECT_NE(table.out.find(printed + "  (" + run.at("pages") + ")       -\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("(n): what a check run would have printed"), std::string::npos) << table.out;
  EXPECT_LE(widest_line(table.out), 80u);
}

}  // namespace
}  // namespace renewals
