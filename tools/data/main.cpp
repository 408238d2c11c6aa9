// renewals-data: dump, load and demo of the office's shared data files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "app/settings.h"
#include "data/file_names.h"
#include "demo_office.h"
#include "history/database.h"
#include "history/due.h"
#include "history/session.h"
#include "history/undo.h"
#include "history_reports.h"
#include "offer_answer.h"
#include "office_files.h"
#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/paths.h"
#include "platform/printable.h"
#include "platform/record_file.h"
#include "platform/version.h"
#include "platform/whole_file.h"

namespace {

using namespace renewals::datatool;

// The raw string opens with a line break, so in the help the text starts on a line of its own.
// Line breaks and column alignment are printed as they stand here.
const char* const format_help = R"(
JSON FORMAT (dump writes it, load reads it; dump then load gives back every byte):
  {"format": "renewals-data", "version": 1, "files": [FILE, ...]}
  FILE:   {"name": "A-APT.3", "record_length": 256, "record_count": N,
           "trailing": HEX, "records": [RECORD, ...]}
          name is the file's name after the prefix: A-APT.TAB, A-APT.n, B-APT.n,
          B-APT.LS2, B-APT.LSE. The file is record_count whole records followed by the
          bytes of "trailing" (a partial last record; "" when there is none).
  RECORD: {"record": r, FIELD: VALUE, ...}   fields by their names in the record layouts
          (building table records 1 and 3-5, tenant file records 1, 2 and 10 on, every
          record of the second files and the letter texts), or
          {"record": r, "hex": HEX}          the whole record (table record 2 and 6 on,
          tenant file records 3-9), or
          {"record": r, "zero": true}        a record of zero bytes.
          A record not listed, and a field not given, is zero bytes. A file may leave
          out records up to the last one the programs read (A-APT.TAB 5, A-APT.n and
          B-APT.n 998, the letter texts 7); beyond it record_count is the last record
          listed (dump lists every record).
  VALUE:  int16: a JSON integer. MBF single/double: a JSON number; when the stored bytes
          do not come back from the number (E = 0 with other bytes set, a single with E 1
          or 2, a double's 3 dropped fraction bits not 0, a double rounded up past E 255)
          the object {"value": NUMBER, "hex": HEX} with the exact bytes, hex wins on load.
          Text: a string, the bytes decoded from code page 437, one character per byte:
          ASCII for 20-7E, the PC screen's glyphs for 01-1F and 7F (U+263A ... U+2302),
          the code page's letters and box characters for 80-FE, U+00A0 for FF and U+2400
          for 00; load also takes U+0000-U+001F and U+007F for their bytes. A shorter
          text is blank-filled on load, a longer one refused.
          Not interpreted: a hex string of the field's bytes (HEX: two lower-case digits
          per byte, load takes either case).
)";

// Prints one message on standard error and hands the exit status back, so that main can end with
// "return fail(...)". The text passes through escape_controls because it can carry file names and
// command line words; the line break is added outside it. A failure that names no code ends with
// status 1.
int fail(const std::string& what, int code = 1) {
  std::cerr << "renewals-data: " << renewals::platform::escape_controls(what) << '\n';
  return code;
}

/// The usage of undo, the one line said for a command line of it that cannot be understood.
const char* const undo_usage =
    "usage: renewals-data undo [--dry-run] [--history FILE] RUN PREFIX (RUN: a run's number from renewals-data runs)";

/// A run's number: a whole number from 1. The refusal names what was given, not a range.
CLI::Validator run_number_check() {
  // CLI11 takes an empty string from the function as "valid" and other text as the refusal. The
  // second argument is the type name shown in the help.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Receives how many characters stoll consumed. stoll stops quietly at the first character
        // that is no digit, so "12x" gives n = 12 with used = 2 against a size of 3, and is
        // refused below.
        std::size_t used = 0;
        long long n = 0;
        try {
          n = std::stoll(text, &used);
        } catch (const std::exception&) {
          // stoll throws for text without a number and for a number too large for long long.
          // Setting used to 0 sends both cases to the one refusal below.
          used = 0;
        }
        if (used == 0 || used != text.size() || n < 1) return "a run's number is a whole number from 1";
        return {};
      },
      "RUN");
}

// The current date in the local time zone of the process, not UTC, so near midnight it is the day
// on the office's clock if the zone is set to it.
std::chrono::year_month_day today() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0: tm_year 127 with tm_mon 0 is January 2027. Days
  // of the month already count from 1.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// The exit status of a history one of whose files is not trusted (history/trust.h).
constexpr int untrusted_history = 2;

// The exit status of an input that is no regular file (a folder, a named pipe, a device), or
// that cannot be read.
constexpr int bad_input = 2;

// Reads the whole of the regular file at path into text, without waiting on its open. Returns
// "" or the failure in words.
std::string read_input(const std::string& path, std::string& text) {
  namespace platform = renewals::platform;
  // O_NONBLOCK matters for a named pipe: opening one for reading without a writer would otherwise
  // wait for ever, before its kind could be tested. The flag is taken off again once the file is
  // known to be regular.
  const platform::Opened opened = platform::open_file(path, O_RDONLY | O_NONBLOCK, 0, platform::Links::follow);
  if (opened.fd < 0) return platform::failure_of(path, opened.error);
  struct stat st {};
  // The test is made on the open descriptor and not on the path, so the file that is tested is the
  // very one that is read, even if the name is given to another file meanwhile.
  if (::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened.fd);
    return platform::failure_of(path, platform::not_regular_file);
  }
  ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
  // One read may give fewer bytes than asked for, so the loop goes on until a read returns 0, the
  // end of the file. The size from fstat is not relied on.
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(opened.fd, block, sizeof block);
    // A signal that arrives before any byte is read ends the call with EINTR; that is no failure
    // and the read is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before the close, which may set errno itself and hide the reason of the failed read.
      const int error = errno;
      ::close(opened.fd);
      return platform::failure_of(path, error);
    }
    if (n == 0) break;
    // Bytes are appended, so the caller has to pass an empty string. After a failure text still
    // holds the part read up to then, and the caller must not use it.
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(opened.fd);
  return {};
}

// The first file of names that exists behind prefix (a link included), or "".
std::string first_existing(const std::string& prefix, const std::vector<std::string>& names) {
  // The order of names decides which file is reported when several exist. The result is the full
  // path, ready for a message.
  for (const auto& name : names) {
    if (renewals::platform::path_exists(prefix + name)) return prefix + name;
  }
  return {};
}

/// The prefix that load and demo write with. A folder named without its trailing "/" is that
/// folder, unless prefix + "A-APT.TAB" exists; demo also makes the folder when nothing of that
/// name exists (with or without the "/"). Throws std::runtime_error when it cannot be made.
std::string write_prefix(const std::string& prefix, bool make) {
  namespace platform = renewals::platform;
  // An empty prefix puts the files in the current folder under their bare names. It has to return
  // first, because back() may not be called on an empty string.
  if (prefix.empty()) return prefix;
  const bool named_as_folder = prefix.back() == '/';
  // An office already there under the bare prefix wins over a folder of the same name. With both
  // the folder data and the file dataA-APT.TAB, the prefix "data" stays "data"; without that file
  // it becomes "data/".
  if (!named_as_folder && platform::path_exists(renewals::data::building_table_name(prefix))) return prefix;
  if (!named_as_folder && platform::is_folder(prefix)) return prefix + "/";
  // load ends here and uses the prefix as given, so "out/NEW-" writes names that begin with NEW-.
  // demo ends here too when the name belongs to something that is no folder.
  if (!make || (!named_as_folder && platform::path_exists(prefix))) return prefix;
  // Without a trailing "/" nothing of that name exists at this point, so the folder has to be
  // made. With one, it is made only if it is not yet there.
  if (!named_as_folder || !platform::is_folder(prefix)) {
    // make_folders answers with an empty string on success and otherwise with the reason, which
    // goes into the exception's message.
    if (const std::string reason = platform::make_folders(prefix); !reason.empty()) {
      throw std::runtime_error("cannot make the folder " + prefix + ": " + reason);
    }
  }
  // Gives the prefix exactly one added "/" when it came without one, so that the file names
  // appended later land inside the folder.
  return named_as_folder ? prefix : prefix + "/";
}

}  // namespace

// Declares the subcommands, parses the command line and then runs the one that was chosen. The
// options write straight into local variables of this function, which must therefore be declared
// before the parse and outlive it. Failures thrown on the way are turned into a message and an
// exit status by the handlers at the end.
int main(int argc, char** argv) {
  CLI::App app{
      "renewals-data: the shared data files of the renewals program as JSON, and a demo office.\n"
      "PREFIX is the data path prefix, used as the program uses it: file names are appended\n"
      "with no separator added, but a folder named without its trailing slash is that folder\n"
      "(demo makes it when it is missing). Files are read with shared\n"
      "locks and written with exclusive locks (fcntl open file description locks, as the\n"
      "program takes them); a file locked by another program is refused and nothing is\n"
      "written, and so is a symbolic link of another user.\n"
      "Exit status: 0 done, 1 a failure (said on standard error), 2 a file to read that is no\n"
      "regular file (a folder, a named pipe, a device)."};
  // Exactly one subcommand has to be given. That is why the commands can share variables such as
  // prefix, and why the chain of tests after the parse needs no case for none or two.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("renewals-data ") + renewals::version, "Shows the version and exits");

  std::string prefix;
  // Optional, so that "no --building" stays distinct from a number: left empty, it asks
  // read_office for the whole office.
  std::optional<int> building;
  std::string output = "-";
  auto* dump =
      app.add_subcommand("dump",
                         "Write the office as JSON: the building table, the tenant file A-APT.n and second file "
                         "B-APT.n of every building 1..BLDG-COUNT that has them (or of --building N only), and the "
                         "letter texts B-APT.LS2 and B-APT.LSE.");
  dump->add_option("PREFIX", prefix, "data path prefix")->required();
  dump->add_option("--building", building, "dump only this building's files (and the table and letter texts)")
      ->check(CLI::Range(1, 32767));
  dump->add_option("-o,--output", output,
                   "write the JSON to this file instead of standard output (written beside it and renamed over "
                   "it: a failure leaves the old file)");

  std::string input;
  auto* load = app.add_subcommand(
      "load",
      "Write the files of a dump (FILE, a regular file, or - for standard input) as PREFIX + name. The whole "
      "input is checked before any file is written. An existing file is rewritten in place (its owner, mode "
      "and inode stay) after a copy of it is kept beside it (NAME.backup-XXXXXX) and the disk room of its new "
      "content is reserved; a new file is written as NAME.new-XXXXXX and renamed. On any failure every file is "
      "put back from its copy and the new ones removed; on success the copies are removed.");
  load->add_option("FILE", input, "JSON written by dump")->required();
  load->add_option("PREFIX", prefix, "data path prefix")->required();
  // The JSON form is the help of the two commands that write and read it.
  dump->footer(format_help);
  load->footer(format_help);

  // Skips only demo's test for existing files; it changes nothing in what is written.
  bool force = false;
  auto* demo_cmd = app.add_subcommand(
      "demo", std::string("Write the demo office (the same bytes every run): BLDG-COUNT 6, buildings 1-3 with "
                          "tenants of every kind, building 4 foreign (its header holds 7), building 5 empty "
                          "files, building 6 no files; letter texts for modes 2 and 3. Leases expire for every "
                          "mode in ") +
                  demo::expiry_answer + " (expiry code " + std::to_string(demo::expiry_code) +
                  "). Refuses when any file it would write exists, unless --force.");
  demo_cmd->add_option("PREFIX", prefix, "data path prefix; a folder that is missing is made")->required();
  demo_cmd->add_flag("--force", force, "replace the files of an existing office");
  bool full = false;
  int full_buildings = full::max_buildings;
  auto* full_flag = demo_cmd->add_flag(
      "--full", full,
      "Write instead the largest office the files allow, for measuring: BLDG-COUNT 198, every building "
      "with 989 tenants (accounts 10 to 998) of the demo's kinds, whose leases expire evenly over the "
      "twelve months of 2027 (answers 01/31/27 to 12/31/27), and the demo's letter texts. About 100 MB.");
  // With needs, --buildings without --full is refused by the parse. Otherwise the number would be
  // ignored, since the small demo office has a fixed set of buildings.
  demo_cmd->add_option("--buildings", full_buildings, "with --full: this many buildings (1-198) instead of 198")
      ->check(CLI::Range(1, full::max_buildings))
      ->needs(full_flag);

  // The renewal history's commands.
  std::string history_file;
  // The default has to be one of the names --format admits, because it is also the value seen by
  // the history commands that have no such option.
  std::string format_name = "table";
  // Adds the positional PREFIX, and CLI11 fills positionals in the order they were added. A
  // command with positionals of its own must add them before it calls this, as answer and undo do;
  // otherwise the first word typed would be taken for the prefix.
  const auto history_options = [&](CLI::App* command) {
    command->add_option("PREFIX", prefix, "data path prefix")->required();
    command->add_option("--history", history_file, "the history's file (default PREFIX + RENEWALS.DB)");
  };
  // The check against the three names is what later allows the result of report_format to be used
  // without a test.
  const auto format_option = [&](CLI::App* command) {
    command->add_option("--format", format_name, "table (80 columns, the default), csv (RFC 4180, UTF-8) or json")
        ->check(CLI::IsMember({"table", "csv", "json"}));
  };
  auto* runs_cmd = app.add_subcommand(
      "runs",
      "List the runs recorded in the renewal history, newest first: number, mode, start, end, outcome "
      "(completed, ended at the error line, end of input, or interrupted: killed, or running still) and the "
      "counts of the LAST RUN line (a check run's in parentheses: what it would have printed; it printed nothing "
      "and wrote no record). An undo is listed as a run of its own.");
  format_option(runs_cmd);
  history_options(runs_cmd);

  // These filters stay empty when their option is not given, and are copied as they are into the
  // history's TenantFilter.
  std::optional<std::int64_t> run_number;
  std::optional<std::int16_t> building_filter, account_filter;
  auto* history_cmd = app.add_subcommand(
      "history",
      "List the tenants the runs handled, oldest run first: building, account, apartment, name, the current "
      "amounts, every amount the letter offered as printed, and the outcome (printed, passed, rewritten).");
  history_cmd->add_option("--run", run_number, "only this run")->check(run_number_check());
  history_cmd->add_option("--building", building_filter, "only this building")->check(CLI::Range(1, 32767));
  history_cmd->add_option("--account", account_filter, "only this account")->check(CLI::Range(1, 32767));
  format_option(history_cmd);
  history_options(history_cmd);

  std::string on_text;
  int due_days = 150;
  auto* due_cmd = app.add_subcommand(
      "due",
      "List every apartment and garage lease of the office that expires within --days days after --on, oldest "
      "expiry first, with the last offer on record for it (run, date, mode, amounts) or \"no offer\". A lease "
      "expires on the last day of its month.");
  // Taken as plain text and parsed only when the command runs, so that a bad date gets a message
  // naming the option and the expected form.
  due_cmd->add_option("--on", on_text, "the date counted from, MM/DD/YY (default today)");
  due_cmd->add_option("--days", due_days, "how many days after it (default 150)")->check(CLI::Range(0, 36600));
  format_option(due_cmd);
  history_options(due_cmd);

  std::string status_text;
  std::string config_file;
  due_cmd->add_option("--status", status_text,
                      "only the leases of these statuses, S[,S...]: LATE, \"NO OFFER\", \"ANSWER OVERDUE\", OFFERED, "
                      "\"SIGNED LEASE DUE\", \"ACCEPTED 1-YR\", \"ACCEPTED 2-YR\", DECLINED (either case)");
  due_cmd->add_option("--config", config_file,
                      "the settings file whose notice windows the statuses are reckoned with (default: the program's, "
                      "$RENEWALS_CONFIG, then ~/.config/renewals/renewals.conf)");

  std::string answer_tenant, answer_word, answer_on, answer_lease, answer_signed_back;
  std::optional<int> answer_term;
  std::optional<std::int64_t> answer_run;
  auto* answer_cmd = app.add_subcommand(
      "answer",
      "Record a tenant's answer to the last offer on record of its lease (a letter printed by a run that was no "
      "check run), or to run N's: accepted with the term chosen, declined or withdrawn (the offer withdrawn: the "
      "lease counts as not offered), with its day and who recorded it. A later answer to the same offer replaces "
      "the earlier; both stay in the history. Refused with one line and status 2: a tenant or lease without an offer "
      "on record, an offer of a check run, a term the offer did not make, a day before the offer's run or in the "
      "future. The history is written as a run writes it (its transaction, the trust of its files).");
  answer_cmd->add_option("TENANT", answer_tenant, "the tenant B-A as --only names it: 1-10 (leading zeros allowed)")
      ->required();
  // The words admitted here must all be known to response_of, whose result is used without a test
  // when the command runs.
  answer_cmd->add_option("ANSWER", answer_word, "accepted, declined or withdrawn")
      ->required()
      ->check(CLI::IsMember({"accepted", "declined", "withdrawn"}));
  answer_cmd->add_option("--term", answer_term, "accepted: the term chosen, 1 or 2 (years)")->check(CLI::Range(1, 2));
  answer_cmd->add_option("--on", answer_on, "the day of the answer, MM/DD/YY (default today)");
  answer_cmd->add_option("--lease", answer_lease, "apartment or garage (default: the lease of the last offer)")
      ->check(CLI::IsMember({"apartment", "garage"}));
  answer_cmd->add_option("--run", answer_run, "the offer of this run")->check(run_number_check());
  answer_cmd->add_option("--signed-back", answer_signed_back,
                         "accepted: the day the fully signed lease went back, MM/DD/YY (without --on, an acceptance "
                         "of the same term already on record keeps its day)");
  history_options(answer_cmd);

  std::optional<std::int64_t> answers_run;
  auto* answers_cmd = app.add_subcommand(
      "answers",
      "List the tenants' answers on record, oldest first: the offer's run, the tenant, the lease, the answer (\"*\" "
      "after one a later answer replaced), the term, the day of the answer and of the signed lease sent back, who "
      "recorded it.");
  answers_cmd->add_option("--run", answers_run, "only the answers to this run's offers")->check(run_number_check());
  format_option(answers_cmd);
  history_options(answers_cmd);

  bool dry_run = false;
  // The 0 is never a run asked for: RUN is required and its check starts at 1, so a successful
  // parse of undo replaces it.
  std::int64_t undo_run_number = 0;
  auto* undo_cmd = app.add_subcommand(
      "undo",
      "Put back the records a mode-3 update run rewrote, as they were before it, under the same write locks as "
      "the update (every tenant file locked before anything is written). A record that no longer holds what "
      "the run wrote is left as it is and listed. An undo that writes a record is recorded as a run of its own; "
      "one that finds nothing to write says so and is not recorded, so undoing twice changes nothing the second "
      "time. Exit status 0: every record holds what it held before the run; 3: some were left as they are; 4: "
      "none could be put back; 1: an error, nothing written. Once a record is written the status says what the "
      "tenant files hold even when something fails after (a write, the history's end of the undo, standard "
      "output): standard error says what.");
  undo_cmd->add_flag("--dry-run", dry_run, "say what would be put back, write nothing");
  // Added before history_options, so that the run comes first and the prefix second: "undo 12
  // data/" is run 12 of the office at data/.
  undo_cmd->add_option("RUN", undo_run_number, "the run's number (renewals-data runs)")
      ->required()
      ->check(run_number_check());
  history_options(undo_cmd);
  app.footer("The JSON form of the office's files: renewals-data dump --help.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end with status 0; a bad command line with status 2, as the
    // program's does.
    if (e.get_exit_code() == 0) return app.exit(e);
    // A bad value, a missing argument and a failed conversion of undo are answered with its one
    // usage line. Other mistakes, such as an unknown option, fall through to the general message,
    // which repeats what CLI11 found.
    if (undo_cmd->parsed() && (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr ||
                               dynamic_cast<const CLI::RequiredError*>(&e) != nullptr ||
                               dynamic_cast<const CLI::ConversionError*>(&e) != nullptr)) {
      return fail(undo_usage, 2);
    }
    return fail(std::string(e.what()) + " (renewals-data --help lists the commands)", 2);
  }

  try {
    // A subcommand tests true when it was given on the command line.
    if (*dump) {
      auto files = renewals::platform::posix_file_system();
      // Commands that read an office resolve the prefix with office_prefix; load and demo use
      // write_prefix, since demo may have to make the folder.
      const Json json = office_to_json(read_office(*files, renewals::data::office_prefix(prefix), building));
      // The whole text is built before any of it is written, so a failure while reading the office
      // or forming the JSON leaves the output untouched. The strict handler throws on a string
      // that is not valid UTF-8 and does not replace or drop bytes, which would break the round
      // trip.
      const std::string text = json.dump(1, ' ', false, Json::error_handler_t::strict) + "\n";
      if (output == "-") {
        // The flush comes before the test of the stream: buffered text can fail only when it is
        // really written, for example to a full disk.
        std::cout << text << std::flush;
        if (!std::cout) return fail("cannot write standard output");
      } else {
        renewals::platform::replace_whole_file(
            output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      }
    } else if (*load) {
      std::string text;
      if (input == "-") {
        // The empty braces are the end iterator, so this reads up to the end of input. Standard
        // input skips the test for a regular file, because a pipe is a normal source here.
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
      } else if (const std::string failure = read_input(input, text); !failure.empty()) {
        return fail(failure, bad_input);
      }
      Json json;
      try {
        // Caught here and not at the end of main, because only here can the message name the
        // input. A text that is no JSON is status 1; status 2 is for an input that could not be
        // read as a regular file.
        json = Json::parse(text);
      } catch (const Json::parse_error& e) {
        return fail(input + ": " + e.what());
      }
      // Must come before write_files: a dump that is refused here has touched no file of the
      // office.
      const std::vector<std::string> names = check_office_json(json);
      // Names and contents are paired by position: names[i] has to belong to json["files"][i]. The
      // function turns one file into bytes when it is asked for, so the images of all the files
      // need not be built beforehand.
      write_files(write_prefix(prefix, false), names,
                  [&](std::size_t i) { return file_from_json(json["files"][i]).bytes; });
    } else if (*runs_cmd || *history_cmd || *due_cmd || *undo_cmd || *answer_cmd || *answers_cmd) {
      namespace history = renewals::history;
      const std::string office = renewals::data::office_prefix(prefix);
      // The default place of the history follows the resolved prefix, not the text typed, so a
      // folder named without its "/" still leads to the history inside it.
      const std::string path = history_file.empty() ? history::default_path(office) : history_file;
      // Used without a test: --format admits just the three names, and answer and undo, which lack
      // the option, keep "table".
      const ReportFormat format = *report_format(format_name);
      if (*runs_cmd) {
        // Without a history the result is null and the report is made from an empty list, so an
        // office that has recorded nothing gets an empty report and no error.
        const auto database = history::Database::open_if_present(path, office);
        std::cout << runs_report(database ? database->runs() : std::vector<history::RunRecord>(), format) << std::flush;
      } else if (*history_cmd) {
        const auto database = history::Database::open_if_present(path, office);
        history::TenantFilter filter;
        filter.run = run_number;
        filter.building = building_filter;
        filter.account = account_filter;
        std::cout << history_report(database ? database->tenants(filter) : std::vector<history::TenantRecord>(), format)
                  << std::flush;
      } else if (*due_cmd) {
        std::chrono::year_month_day on = today();
        if (!on_text.empty()) {
          const auto date = history::parse_date(on_text);
          if (!date) return fail("--on must be a date MM/DD/YY, found \"" + on_text + "\"", 2);
          on = *date;
        }
        std::optional<std::vector<history::DueStatus>> statuses;
        if (!status_text.empty()) {
          std::string word;
          // On an unknown status the result is empty and word holds the part that was not
          // understood, for the message.
          statuses = statuses_of(status_text, word);
          if (!statuses) return fail("--status: no status \"" + word + "\" (renewals-data due --help lists them)", 2);
        }
        renewals::app::Settings settings;
        const std::string settings_path = config_file.empty() ? renewals::app::default_settings_path() : config_file;
        // The second argument says whether the user named the file with --config or the default
        // path is being tried. A problem comes back as text and ends the command with status 2,
        // before any tenant file is read.
        if (const auto problem = renewals::app::read_settings_file(settings_path, !config_file.empty(), settings)) {
          return fail(*problem, 2);
        }
        // Position is meaning here: windows_for takes element mode - 1 as the windows of that
        // mode, so the order of the settings must be kept.
        const std::vector<history::NoticeWindows> windows(settings.windows.begin(), settings.windows.end());
        const auto database = history::Database::open_if_present(path, office);
        auto files = renewals::platform::posix_file_system();
        std::vector<DueRow> rows;
        // The history is passed as a plain pointer, null when there is none: the leases come from
        // the office's files and are listed all the same.
        for (history::DueLease& lease : history::due_leases(*files, office, database.get(), on, due_days)) {
          // Reckoned before the lease is moved into its row below, which leaves the lease empty.
          // Each lease is measured with the windows chosen for it, so two leases that expire on
          // the same day can have different statuses.
          const history::LeaseStatus status = history::lease_status(lease, windows_for(lease, windows), on);
          // Without --status the list is absent and every lease passes; with it, only those whose
          // status is in the list.
          if (statuses && std::find(statuses->begin(), statuses->end(), status.status) == statuses->end()) continue;
          rows.emplace_back(std::move(lease), status);
        }
        // The most pressing first; the order of due_leases (oldest expiry first) within a status.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const DueRow& a, const DueRow& b) { return a.status.status < b.status.status; });
        std::cout << due_report(rows, format) << std::flush;
      } else if (*answers_cmd) {
        const auto database = history::Database::open_if_present(path, office);
        std::vector<AnswerRow> rows;
        if (database) {
          // The key needs both parts, because seq tells tenants apart only within one run: seq 3
          // of run 7 and seq 3 of run 9 are different offers.
          std::map<std::pair<std::int64_t, int>, history::TenantRecord> offers;
          history::TenantFilter filter;
          filter.run = answers_run;
          for (history::TenantRecord& record : database->tenants(filter)) {
            offers[{record.run, record.tenant.seq}] = std::move(record);
          }
          const std::vector<history::OfferAnswer> answers = database->offer_answers(answers_run);
          for (std::size_t i = 0; i < answers.size(); ++i) {
            AnswerRow row;
            row.answer = answers[i];
            // An answer whose offer is not found is still listed, with the offer of its row left
            // as it was constructed.
            if (const auto found = offers.find({row.answer.run, row.answer.seq}); found != offers.end()) {
              row.offer = found->second;
            }
            // Looks only at the answers after this one, which relies on the list running from
            // oldest to newest. With answers 0 and 2 to the same offer, 0 is marked as replaced
            // and 2 stands. The lease is compared too: an answer for the garage does not replace
            // the apartment's.
            for (std::size_t j = i + 1; j < answers.size(); ++j) {
              const history::OfferAnswer& later = answers[j];
              if (later.run == row.answer.run && later.seq == row.answer.seq && later.lease == row.answer.lease) {
                row.replaced = true;
              }
            }
            rows.push_back(std::move(row));
          }
        }
        std::cout << answers_report(rows, format) << std::flush;
      } else if (*answer_cmd) {
        AnswerRequest request;
        const auto tenant = tenant_of(answer_tenant);
        if (!tenant) {
          return fail(
              "the tenant is B-A, a building 1-198 and an account 10-998 (1-10), found \"" + answer_tenant + "\"", 2);
        }
        request.building = tenant->first;
        request.account = tenant->second;
        // Used without a test because the parse admitted only the three words.
        request.response = *response_of(answer_word);
        request.term = answer_term;
        request.run = answer_run;
        // Left unset without --lease, so that record_offer_answer takes the lease of the last
        // offer and does not assume the apartment.
        if (!answer_lease.empty()) {
          request.lease = answer_lease == "garage" ? history::Lease::garage : history::Lease::apartment;
        }
        // Each entry ties the text typed to the date it fills and the option's name, so both dates
        // are parsed and refused alike. An option not given leaves its date unset, which differs
        // from today: record_offer_answer decides what a missing day means.
        for (const auto& [text, day, option] :
             {std::tuple{&answer_on, &request.on, "--on"},
              std::tuple{&answer_signed_back, &request.signed_back, "--signed-back"}}) {
          if (text->empty()) continue;
          *day = history::parse_date(*text);
          if (!*day) return fail(std::string(option) + " must be a date MM/DD/YY, found \"" + *text + "\"", 2);
        }
        // No history yet: no offer on record, and none is made to say so.
        if (!renewals::platform::path_exists(path)) {
          return fail("tenant " + std::to_string(request.building) + "-" + std::to_string(request.account) +
                          " has no offer on record (there is no history at " + path + ")",
                      2);
        }
        // Opened for writing only after the words of the command line have been understood and the
        // file is known to exist, so a mistyped date or tenant never gets this far.
        const auto database = history::Database::open(path, history::Access::read_write, office);
        const history::Session who = history::this_session(office, "");
        const AnswerOutcome outcome = record_offer_answer(*database, request, today(), who, history::now());
        // A refusal comes back as a value and not as an exception, and is given status 2, where a
        // failure of the history itself goes through the handlers below.
        if (outcome.refused) return fail(*outcome.refused, 2);
        std::cout << answer_said(outcome) << std::flush;
      } else {
        // A dry run opens the history read only, in keeping with its promise to write nothing.
        const auto database =
            history::Database::open(path, dry_run ? history::Access::read_only : history::Access::read_write, office);
        auto files = renewals::platform::posix_file_system();
        const history::UndoReport report =
            history::undo_run(*database, *files, office, undo_run_number, history::this_session(office, ""), dry_run);
        // Once a record is written the status says what the tenant files hold, whatever
        // fails after: the history's end of the undo, or standard output.
        const std::string said = undo_report(report, dry_run);
        // Flushed at once, so that the tests of std::cout below already know whether the report
        // got out.
        std::cout << said << std::flush;
        // A dry run is only what it says.
        if (dry_run && !std::cout) return fail("cannot write standard output");
        std::string problems = undo_problems(report);
        if (!std::cout) {
          // Picks out the last line of the report, its summary. The final line break is dropped
          // first: "a\nb\n" becomes "a\nb", and what follows the last break is "b". For a report
          // of one line rfind finds nothing, and npos + 1 wraps to 0, which takes the whole line.
          std::string last = said.substr(0, said.size() - 1);
          last = last.substr(last.rfind('\n') + 1);
          problems += "cannot write standard output; the undo: " + last + "\n";
        }
        // Gives every problem the tool's name in front. The walk needs each line to end in a line
        // break, the last one too, because the next start is reckoned from the break found; the
        // line added above keeps to that.
        for (std::size_t at = 0; at < problems.size();) {
          const std::size_t end = problems.find('\n', at);
          std::cerr << "renewals-data: " << problems.substr(at, end - at) << '\n';
          at = end + 1;
        }
        // Returns here and so passes by the shared test of standard output below, which would
        // replace the status of the undo with a plain 1.
        return undo_status(report);
      }
      // Shared by runs, history, due, answers and answer, each of which has flushed its text by
      // now. For answer the record is already in the history when this fails.
      if (!std::cout) return fail("cannot write standard output");
    } else if (*demo_cmd) {
      // Comes before the search for existing files, since the names must be looked up behind the
      // prefix that will really be written. The folder can therefore have been made even when the
      // command then fails.
      prefix = write_prefix(prefix, true);
      const std::vector<FileImage> office = full ? std::vector<FileImage>{} : demo_office();
      // These names serve --full; for the small office they are replaced by the names of its
      // images, which are already in memory.
      std::vector<std::string> names = full_office_names(full_buildings);
      if (!full) {
        names.clear();
        for (const auto& file : office) names.push_back(file.name);
      }
      // Tested before anything is written, and the message names the first file found. One file is
      // enough to refuse, even when the rest of the office is absent.
      if (const std::string there = first_existing(prefix, names); !force && !there.empty()) {
        return fail(there + " exists: an office is there (use --force to replace its files)");
      }
      if (full) {
        // Each file is built from its position when asked for, so the large office need not be
        // held in memory as a whole. full_office_file must count the files in the same order as
        // full_office_names.
        write_files(prefix, names, [&](std::size_t i) { return full_office_file(full_buildings, i); });
      } else {
        write_files(prefix, office);
      }
    }
  } catch (const renewals::platform::NotRegularFile& e) {
    // Handlers are tried from top to bottom, so the narrower kinds have to stand before the wider
    // ones. InvalidInput is an OperationError: placed below that handler it would never be
    // reached, and its message would gain an error code.
    return fail(e.what(), bad_input);
  } catch (const renewals::history::Untrusted& e) {
    // A file of the history that another user could have written: read and written by no
    // command.
    return fail(e.what(), untrusted_history);
  } catch (const renewals::datatool::InvalidInput& e) {
    return fail(e.what());  // what is wrong with the input, no file's failure
  } catch (const renewals::history::RequestRefused& e) {
    return fail(e.what());  // what the history does not hold, no file's failure
  } catch (const renewals::OperationError& e) {
    // Only this kind of failure gets its code in the message, as in "... (error 57)" for a code
    // whose value is 57.
    return fail(std::string(e.what()) + " (error " + std::to_string(static_cast<int>(e.code())) + ")");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // Reached by every command that succeeded except undo, which has returned a status of its own.
  return 0;
}
