// Every operation that can fail, failed once: a whole run of each mode over the demo office,
// first clean, then once for every operation of a data file, the printer or the renewal
// history that the clean run reaches, with that operation failed. Answered "R", the run must
// come out exactly as the clean one, its history included; answered "E", the mode menu must
// come back with every file closed, the data files as before the run, and the run's history
// as far as it went, ended at the error line.
//
// The failures come from the doubles the session is run on, as a failing disk, printer or
// database would give them: the files in memory behind the fault-injecting file system, the
// captured printer behind the fault-injecting printer, the history in memory behind the
// fault-injecting history. Their records of the operations seen are the trace of the clean
// run. One failure no file or printer gives, an amount the tenant record
// cannot hold, comes from the data: a tenant whose new rent is too large.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "ask/locations.h"
#include "data/field.h"
#include "data/layouts.h"
#include "format/plain.h"
#include "platform/error.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/fault_files.h"
#include "support/fault_plan.h"
#include "support/fault_printer.h"
#include "support/memory_files.h"
#include "support/memory_history.h"
#include "support/memory_terminal.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

using testing::FaultFileSystem;
using testing::FaultHistory;
using testing::FileOperation;
using testing::HistoryOperation;
using testing::MemoryFileSystem;
using testing::PlannedFault;
using testing::PrinterOperation;
using Files = std::map<std::string, std::vector<std::uint8_t>>;

constexpr const char* recovery_prompt = " TYPE (R)ETRY OR (E)ND";
constexpr const char* mode_prompt = "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):";

bool is_printer_location(ask::Location location) {
  const int n = ask::number(location);
  return n >= 30 && n < 40;
}

/// The code each kind of operation is failed with: the printer's for the printer, a lock
/// refused for an open, disk full for a flush, else an I/O error.
ErrorCode code_for(const PlannedFault& fault) {
  if (std::holds_alternative<PrinterOperation>(fault.operation)) return ErrorCode::printer_fault;
  if (const auto* history = std::get_if<HistoryOperation>(&fault.operation)) {
    switch (*history) {
      case HistoryOperation::open: return ErrorCode::permission_denied;  // another program holds it
      case HistoryOperation::commit: return ErrorCode::disk_full;
      case HistoryOperation::begin_run:
      case HistoryOperation::end_run: return ErrorCode::device_io;
    }
  }
  switch (std::get<FileOperation>(fault.operation)) {
    case FileOperation::open: return ErrorCode::permission_denied;
    case FileOperation::sync:
    case FileOperation::close: return ErrorCode::disk_full;
    case FileOperation::read:
    case FileOperation::write: return ErrorCode::device_io;
  }
  return ErrorCode::device_io;
}

/// The location that the error line names for a failure of an operation on a data file: what
/// the program does with that file there. The letter texts are the letter editor's in the
/// editor's run, else the run's letter text.
ask::Location location_of(const FaultFileSystem::Event& event, bool editing) {
  using L = ask::Location;
  const std::string name = event.path.substr(std::string(testing::memory_office_prefix).size());
  const FileOperation operation = event.operation;
  if (name == "A-APT.TAB") return operation == FileOperation::open ? L::open_building_table : L::read_building_table;
  if (name.starts_with("B-APT.LS")) {
    switch (operation) {
      case FileOperation::open: return editing ? L::open_letter_editor : L::open_letter_text;
      case FileOperation::read: return editing ? L::read_letter_editor : L::read_letter_text;
      case FileOperation::write: return L::write_letter_editor;
      case FileOperation::sync:
      case FileOperation::close: return L::close_letter_editor;
    }
  }
  if (name.starts_with("A-APT.")) {
    switch (operation) {
      case FileOperation::open: return L::open_tenant_file;
      case FileOperation::read:
        if (event.record == data::header::building_record) return L::read_building_header;
        if (event.record == data::header::second_record) return L::read_second_header;
        return L::read_tenant_record;
      case FileOperation::write: return L::write_tenant_record;
      case FileOperation::sync:
      case FileOperation::close: return L::close_tenant_file;
    }
  }
  // B-APT.n, the second per-building file, is opened and read.
  return operation == FileOperation::open ? L::open_second_file : L::read_second_record;
}

/// What row 25 shows from column 15 for a failure of a data file with code at location.
std::string error_line(ErrorCode code, ask::Location location) {
  return "FILE IN USE (" + format::plain_int(static_cast<int>(code)) + format::plain_int(ask::number(location)) + ")" +
         recovery_prompt;
}

/// What it shows for a failure of the printer, wherever it fails.
constexpr const char* printer_error_line = "CHECK PRINTER. TYPE (R)ETRY OR (E)ND";

struct RunResult {
  Outcome outcome{};
  std::string printed;
  Files files;
  std::vector<FaultFileSystem::Event> file_operations;
  std::vector<testing::FaultPrinter::Event> printer_operations;
  std::vector<FaultHistory::Event> history_operations;
  std::vector<testing::MemoryHistory::Run> history;  ///< the runs recorded
  std::vector<std::string> error_lines;
  bool menu_after_end = false;
  std::vector<std::string> still_open;  ///< files open (or not openable for writing) at the menu
};

/// The scenario's run over the office with the faults, the error line answered with the
/// recovery answers.
RunResult run(const test::Scenario& scenario, const Files& office, const std::vector<PlannedFault>& faults,
              const std::vector<std::string>& recovery_answers) {
  MemoryFileSystem files;
  for (const auto& [name, bytes] : office) files.put_file(testing::memory_office_prefix + name, bytes);
  FaultFileSystem faulty_files(files);
  testing::arm(faults, faulty_files);
  testing::MemoryHistory history;
  FaultHistory faulty_history([&history] { return std::make_unique<testing::HistoryHandle>(history); });
  testing::arm(faults, faulty_history);
  RunResult result;
  // The error line's question is answered with the recovery answers in turn, the last one
  // again when they run out. After an "E" the next read must be the mode prompt: the files
  // are checked there, and the input then ends.
  testing::MemoryTerminal terminal;
  bool ended = false;
  std::size_t asked = 0;
  terminal.answer_error_line([&](const std::string&) {
    const std::string& answer = recovery_answers[std::min(++asked, recovery_answers.size()) - 1];
    ended = answer == "E";
    return answer;
  });
  terminal.before_read([&](const testing::LineRead& read) {
    if (!ended || testing::is_error_line(read)) return;
    result.menu_after_end = read.row_text.starts_with(mode_prompt);
    if (result.menu_after_end) {
      for (const auto& [name, bytes] : office) {
        const std::string path = testing::memory_office_prefix + name;
        bool openable = files.open_count(path) == 0;
        if (openable) {
          try {
            files.open(path, 128, platform::OpenMode::read_write)->close();
          } catch (const OperationError&) {
            openable = false;
          }
        }
        if (!openable) result.still_open.push_back(name);
      }
    }
    terminal.drop_answers();
  });
  for (const auto& answer : scenario.answers) terminal.push_answer(answer);
  testing::CapturedPrinter printer;
  testing::FaultPrinter faulty_printer(printer);
  testing::arm(faults, faulty_printer);
  result.outcome = run_session(testing::demo_settings(), terminal, faulty_printer, faulty_files,
                               [&faulty_history] { return faulty_history.open(); });
  result.printed = printer.bytes();
  for (const auto& [name, bytes] : office) result.files[name] = files.contents(testing::memory_office_prefix + name);
  result.file_operations = faulty_files.events();
  result.printer_operations = faulty_printer.events();
  result.history_operations = faulty_history.events();
  result.history = history.runs();
  result.error_lines = terminal.error_lines();
  return result;
}

/// One operation of the clean run to fail: the fault that fails it and the error line it
/// must bring.
struct Step {
  PlannedFault fault;
  std::string error_line;
  std::string what;
};

/// Every operation of the clean run, each as the fault that fails it alone: the nth of its
/// kind on its file (counted as the fault counts them: on every path that contains the
/// file's), or the printer's nth of its kind.
std::vector<Step> steps_of(const RunResult& clean, bool editing) {
  std::vector<Step> steps;
  const auto& files = clean.file_operations;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& event = files[i];
    const int nth = 1 + static_cast<int>(std::count_if(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(i),
                                                       [&](const FaultFileSystem::Event& earlier) {
                                                         return earlier.operation == event.operation &&
                                                                earlier.path.find(event.path) != std::string::npos;
                                                       }));
    PlannedFault fault{event.operation, event.path, nth};
    fault.code = code_for(fault);
    const ask::Location location = location_of(event, editing);
    steps.push_back({fault, error_line(fault.code, location),
                     std::string(ask::describe(location)) + " (" + testing::fault_text(fault) + ")"});
  }
  std::map<PrinterOperation, int> seen;
  for (const auto& event : clean.printer_operations) {
    PlannedFault fault{event.operation, "", ++seen[event.operation]};
    fault.code = code_for(fault);
    steps.push_back({fault, printer_error_line, "the printer (" + testing::fault_text(fault) + ")"});
  }
  std::map<HistoryOperation, int> recorded;
  for (const auto& event : clean.history_operations) {
    PlannedFault fault{event.operation, "", ++recorded[event.operation]};
    fault.code = code_for(fault);
    using L = ask::Location;
    ask::Location location = L::open_history;
    switch (event.operation) {
      case HistoryOperation::open: location = L::open_history; break;
      case HistoryOperation::begin_run: location = L::write_run_start; break;
      case HistoryOperation::commit: location = event.images ? L::write_record_images : L::write_tenants_handled; break;
      case HistoryOperation::end_run: location = L::write_run_end; break;
    }
    steps.push_back({fault, error_line(fault.code, location),
                     std::string(ask::describe(location)) + " (" + testing::fault_text(fault) + ")"});
  }
  return steps;
}

/// A run's history without its times: what must be the same whether the run met faults or not.
struct Recorded {
  history::RunStart start;
  std::vector<history::TenantHandled> tenants;
  std::vector<history::SkippedBuilding> skipped;
  std::vector<history::RecordImages> images;
  std::optional<history::RunOutcome> outcome;
  std::optional<history::RunCounts> counts;
};
Recorded recorded(const testing::MemoryHistory::Run& run) {
  Recorded out{run.start, run.tenants(), run.skipped(), run.images(), std::nullopt, std::nullopt};
  out.start.started.clear();
  if (run.end) {
    out.outcome = run.end->outcome;
    out.counts = run.end->counts;
  }
  return out;
}
bool same(const Recorded& a, const Recorded& b) {
  return a.start.answers == b.start.answers && a.start.mode == b.start.mode && a.tenants == b.tenants &&
         a.skipped == b.skipped && a.images == b.images && a.outcome == b.outcome && a.counts == b.counts;
}

/// A run ended at the error line keeps the clean run's rows as far as it went: each tenant
/// as in the clean run (one whose record was not written yet shows as printed only).
std::string history_as_far_as_it_went(const Recorded& ended, const Recorded& clean) {
  if (ended.tenants.size() > clean.tenants.size()) return "more tenants than the clean run";
  for (std::size_t i = 0; i < ended.tenants.size(); ++i) {
    history::TenantHandled tenant = ended.tenants[i];
    const auto match = std::find_if(clean.tenants.begin(), clean.tenants.end(),
                                    [&](const history::TenantHandled& c) { return c.seq == tenant.seq; });
    if (match == clean.tenants.end()) return "a tenant the clean run did not handle";
    if (tenant.outcome == history::Outcome::printed && match->outcome == history::Outcome::rewritten) {
      tenant.outcome = history::Outcome::rewritten;
    }
    if (!(tenant == *match)) return "tenant " + std::to_string(tenant.seq) + " differs from the clean run's";
  }
  for (const history::RecordImages& image : ended.images) {
    if (std::find(clean.images.begin(), clean.images.end(), image) == clean.images.end()) {
      return "images the clean run did not record";
    }
  }
  return "";
}

/// Record by record, a file after an abandoned run is as before the run or as the clean run
/// wrote it; returns the first record that is neither, or 0.
std::size_t torn_record(const std::vector<std::uint8_t>& after, const std::vector<std::uint8_t>& before,
                        const std::vector<std::uint8_t>& clean, std::size_t record_length) {
  if (after.size() != before.size() && after.size() != clean.size()) return 1;
  for (std::size_t at = 0; at < after.size(); at += record_length) {
    const auto slice = [&](const std::vector<std::uint8_t>& bytes) {
      if (at >= bytes.size()) return std::vector<std::uint8_t>();
      return std::vector<std::uint8_t>(
          bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + record_length, bytes.size())));
    };
    const auto record = slice(after);
    if (record != slice(before) && record != slice(clean)) return at / record_length + 1;
  }
  return 0;
}

std::size_t record_length_of(const std::string& name) {
  return name.starts_with("B-APT.LS") ? 512 : name == "A-APT.TAB" ? 128 : 256;
}

bool edits_letter(const test::Scenario& scenario) { return scenario.reaches == ask::Location::write_letter_editor; }

class FaultSweepTest : public ::testing::TestWithParam<test::Scenario> {};

TEST_P(FaultSweepTest, EveryOperationFailedOnceIsRetriedOrEnded) {
  const test::Scenario& scenario = GetParam();
  const Files& before = testing::demo_office_files();
  const RunResult clean = run(scenario, before, {}, {"R"});
  ASSERT_EQ(clean.outcome, Outcome::exit_to_menu) << "the clean run ends at the mode prompt";
  ASSERT_TRUE(clean.error_lines.empty()) << clean.error_lines.front();
  // The run did what it is named for: it reached that operation of a data file, or printed
  // (the error line names no printer location, so only the printing itself shows).
  if (is_printer_location(scenario.reaches)) {
    EXPECT_FALSE(clean.printed.empty()) << "the run never printed";
  } else {
    EXPECT_TRUE(
        std::any_of(clean.file_operations.begin(), clean.file_operations.end(),
                    [&](const auto& event) { return location_of(event, edits_letter(scenario)) == scenario.reaches; }))
        << "the run never reached " << ask::describe(scenario.reaches);
  }
  if (scenario.updates) {
    EXPECT_NE(clean.files, before) << "the update run wrote nothing";
  } else if (!edits_letter(scenario)) {
    EXPECT_EQ(clean.files, before) << "a run that only reads changed a file";
  }

  const std::vector<Step> steps = steps_of(clean, edits_letter(scenario));
  for (const Step& step : steps) {
    const std::string& what = step.what;
    const RunResult retried = run(scenario, before, {step.fault}, {"R"});
    ASSERT_EQ(retried.error_lines.size(), 1u) << what;
    EXPECT_TRUE(retried.error_lines[0].starts_with(step.error_line)) << what << ": " << retried.error_lines[0];
    EXPECT_EQ(retried.outcome, clean.outcome) << what;
    EXPECT_TRUE(retried.printed == clean.printed) << what << ": the printer output differs from the clean run's";
    EXPECT_TRUE(retried.files == clean.files) << what << ": the data files differ from the clean run's";
    ASSERT_EQ(retried.history.size(), clean.history.size()) << what;
    for (std::size_t i = 0; i < clean.history.size(); ++i) {
      EXPECT_TRUE(same(recorded(retried.history[i]), recorded(clean.history[i])))
          << what << ": the history differs from the clean run's";
    }

    const RunResult ended = run(scenario, before, {step.fault}, {"E"});
    ASSERT_EQ(ended.error_lines.size(), 1u) << what;
    EXPECT_TRUE(ended.error_lines[0].starts_with(step.error_line)) << what << ": " << ended.error_lines[0];
    EXPECT_TRUE(ended.menu_after_end) << what << ": \"E\" did not bring back the mode menu";
    EXPECT_EQ(ended.outcome, Outcome::end_of_input_at_menu) << what;
    EXPECT_TRUE(ended.still_open.empty()) << what << ": still open at the mode menu: " << ended.still_open.front();
    if (!clean.history.empty()) {
      const bool before_the_start = ended.history.empty();
      const auto* history_step = std::get_if<HistoryOperation>(&step.fault.operation);
      if (before_the_start) {
        // Only a failure before the run's scan leaves no run: of a file or of the start itself.
        EXPECT_TRUE(history_step == nullptr || *history_step == HistoryOperation::open ||
                    *history_step == HistoryOperation::begin_run)
            << what << ": the run was not recorded";
      } else {
        ASSERT_EQ(ended.history.size(), 1u) << what;
        const testing::MemoryHistory::Run& run = ended.history[0];
        if (history_step != nullptr && *history_step == HistoryOperation::end_run) {
          EXPECT_FALSE(run.end) << what << ": an end that failed is recorded";
        } else if (run.end && run.end->outcome == history::RunOutcome::completed) {
          // The failure came after the run's end, at the mode menu (the end of the print job).
          EXPECT_TRUE(same(recorded(run), recorded(clean.history[0]))) << what << ": a completed run differs";
        } else {
          ASSERT_TRUE(run.end) << what << ": the run ended at the error line has no end";
          EXPECT_EQ(run.end->outcome, history::RunOutcome::ended) << what;
        }
        EXPECT_EQ(history_as_far_as_it_went(recorded(run), recorded(clean.history[0])), "") << what;
        if (history_step == nullptr && run.end) {
          // "E" at a failure of a file or the printer: every tenant printed is in the history
          // (the rows are committed before the error line waits), as many as the run counts.
          const auto tenants = run.tenants();
          const auto held = std::count_if(tenants.begin(), tenants.end(),
                                          [](const auto& t) { return t.outcome != history::Outcome::passed; });
          EXPECT_EQ(held, run.end->counts.tenants_printed) << what << ": printed tenants not in the history";
        }
      }
    }
    for (const auto& [name, bytes] : before) {
      EXPECT_EQ(torn_record(ended.files.at(name), bytes, clean.files.at(name), record_length_of(name)), 0u)
          << what << ": " << name << " holds a record that is neither as before nor as written";
      if (!scenario.updates && !edits_letter(scenario)) {
        EXPECT_TRUE(ended.files.at(name) == bytes) << what << ": " << name << " changed";
      }
    }
  }
  EXPECT_GE(steps.size(), 5u) << "the run reached too few operations to prove anything";
  RecordProperty("faults_tried", static_cast<int>(steps.size()));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FaultSweepTest, ::testing::ValuesIn(test::scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// The new amounts of a tenant whose rent is near the largest a record holds: the additional
// security is more than its single-precision field can hold. The error line names the
// overflow where the record is made; "R" makes it again and fails again, "E" ends the run
// with every record as before or as the clean run wrote it, that tenant's as before.
TEST(AnAmountTheRecordCannotHold, IsReportedAndEndLeavesTheRecordsWhole) {
  const auto& all = test::scenarios();
  const test::Scenario& scenario =
      *std::find_if(all.begin(), all.end(), [](const test::Scenario& s) { return s.updates; });
  const Files& demo = testing::demo_office_files();
  const RunResult clean = run(scenario, demo, {}, {"R"});
  ASSERT_EQ(clean.outcome, Outcome::exit_to_menu);

  // The first tenant record that the clean run updates gets the rent too large.
  Files office = demo;
  std::string changed_file;
  std::size_t changed_at = 0;
  for (const auto& [name, bytes] : demo) {
    if (!changed_file.empty() || clean.files.at(name) == bytes) continue;
    const auto& updated = clean.files.at(name);
    for (std::size_t at = 0; at < bytes.size(); at += data::tenant_record_length) {
      if (!std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + data::tenant_record_length),
                      updated.begin() + static_cast<std::ptrdiff_t>(at))) {
        changed_file = name;
        changed_at = at;
        break;
      }
    }
  }
  ASSERT_FALSE(changed_file.empty()) << "the update run wrote nothing";
  data::set(std::span(office[changed_file]).subspan(changed_at, data::tenant_record_length), data::tenant::apt_rent,
            1.2e38);

  const RunResult ended = run(scenario, office, {}, {"R", "E"});
  ASSERT_EQ(ended.error_lines.size(), 2u) << "\"R\" made the record again and it failed again";
  for (const std::string& line : ended.error_lines) {
    EXPECT_EQ(line, error_line(ErrorCode::overflow, ask::Location::encode_tenant_record));
  }
  EXPECT_TRUE(ended.menu_after_end) << "\"E\" did not bring back the mode menu";
  EXPECT_EQ(ended.outcome, Outcome::end_of_input_at_menu);
  EXPECT_TRUE(ended.still_open.empty()) << "still open at the mode menu: " << ended.still_open.front();
  for (const auto& [name, bytes] : office) {
    EXPECT_EQ(torn_record(ended.files.at(name), bytes, clean.files.at(name), record_length_of(name)), 0u)
        << name << " holds a record that is neither as before nor as written";
  }
  const auto& tenant_file = ended.files.at(changed_file);
  EXPECT_TRUE(std::equal(tenant_file.begin() + static_cast<std::ptrdiff_t>(changed_at),
                         tenant_file.begin() + static_cast<std::ptrdiff_t>(changed_at + data::tenant_record_length),
                         office.at(changed_file).begin() + static_cast<std::ptrdiff_t>(changed_at)))
      << "the record whose amount does not fit was written";
}

}  // namespace
}  // namespace renewals::app
