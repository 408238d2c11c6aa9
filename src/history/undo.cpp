#include "history/undo.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

#include "data/field.h"
#include "data/file_names.h"
#include "data/layouts.h"
#include "history/session.h"

namespace renewals::history {

namespace {

std::string joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) {
    if (!text.empty()) text += "; ";
    text += problem;
  }
  return text;
}

bool same_file(const std::string& one, const std::string& other) {
  struct stat a {};
  struct stat b {};
  return ::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Why the run may not be undone on the office of prefix; empty when it may.
std::string other_office(const Database& database, const RunRecord& run, const std::string& prefix) {
  const std::string office = office_of(prefix);
  const std::string label = "history run " + std::to_string(run.run);
  if (run.office) {
    if (*run.office == office) return "";
    return label + " ran on the office " + *run.office + ", not on " + office;
  }
  // Recorded before the history kept the office: the office's own history holds only its runs.
  if (same_file(database.path(), default_path(prefix))) return "";
  return label +
         " was recorded before the history named the office of each run; undo it with the office's own "
         "history, " +
         default_path(prefix);
}

/// The faults of one stored image, each as the history's.
void check_image(const StoredImages& stored, std::int64_t run, std::vector<std::string>& problems) {
  const std::string image = "history run " + std::to_string(run) + ": image of building " +
                            std::to_string(stored.building) + " account " + std::to_string(stored.account) + ": ";
  if (stored.building < data::first_building || stored.building > data::last_building) {
    problems.push_back(image + "building out of range");
  }
  if (stored.account < data::first_account || stored.account > data::last_account) {
    problems.push_back(image + "account out of range");
  }
  const auto check_one = [&](const char* which, std::size_t length, const RecordImage& bytes) {
    if (length != record_image_length) {
      problems.push_back(image + which + " of " + std::to_string(length) + " bytes, not " +
                         std::to_string(record_image_length));
      return;
    }
    const std::int16_t account = data::get(data::ConstBytes(bytes), data::tenant::acct_no);
    if (account != stored.account) problems.push_back(image + which + " holds account " + std::to_string(account));
  };
  check_one("before-image", stored.before_length, stored.images.before);
  check_one("after-image", stored.after_length, stored.images.after);
}

}  // namespace

UndoRefused::UndoRefused(std::vector<std::string> problems)
    : RequestRefused(joined(problems) + ": nothing written"), problems_(std::move(problems)) {}

int UndoReport::count(UndoResult result) const {
  const int n = static_cast<int>(std::count_if(records.begin(), records.end(),
                                               [&](const UndoneRecord& record) { return record.result == result; }));
  return result == UndoResult::restored ? n - unwritten : n;
}

// A run without rewrites gives true here, since 0 equals 0; none_as_before tests for the empty
// list and gives false.
bool UndoReport::all_as_before() const {
  return count(UndoResult::restored) + count(UndoResult::already) == static_cast<int>(records.size());
}

bool UndoReport::none_as_before() const {
  return !records.empty() && count(UndoResult::restored) + count(UndoResult::already) == 0;
}

UndoReport undo_run(Database& database, platform::FileSystem& files, const std::string& prefix, std::int64_t run,
                    const Session& session, bool dry_run) {
  const auto undone = database.run(run);
  if (!undone) throw RequestRefused("the history has no run " + std::to_string(run));
  UndoReport report;
  report.run = *undone;
  report.earlier_undos = database.undos_of(run);
  TenantFilter filter;
  filter.run = run;
  report.tenants = database.tenants(filter);
  if (std::string problem = other_office(database, *undone, prefix); !problem.empty()) throw UndoRefused({problem});

  // Each image as the history holds it, before any is taken as a record's.
  const std::vector<StoredImages> stored = database.stored_images(run);
  std::vector<std::string> problems;
  for (const StoredImages& image : stored) check_image(image, run, problems);
  if (!problems.empty()) throw UndoRefused(std::move(problems));
  std::vector<RecordImages> images;
  for (const StoredImages& image : stored) {
    // A record written twice in one run: what it held before the first, what the last put there.
    if (!images.empty() && images.back().building == image.images.building &&
        images.back().account == image.images.account) {
      images.back().after = image.images.after;
    } else {
      images.push_back(image.images);
    }
  }

  // The images come from a history whole to its last page, as a mode-3 update's go into one.
  if (!dry_run) database.check_pages();

  // Every tenant file first, each under its lock, so that nothing is written while any is
  // held by another program; a building of the run without its file refuses the undo.
  const platform::OpenMode mode = dry_run ? platform::OpenMode::shared_read : platform::OpenMode::read_write;
  std::map<std::int16_t, std::unique_ptr<platform::RecordFile>> opened;
  for (const RecordImages& image : images) {
    if (opened.contains(image.building)) continue;
    // A missing file refuses the undo (below).
    opened[image.building] =
        files.open_if_present(data::tenant_file_name(prefix, image.building), data::tenant_record_length, mode).file;
  }
  for (const RecordImages& image : images) {
    if (opened[image.building]) continue;
    problems.push_back("history run " + std::to_string(run) + ": image of building " + std::to_string(image.building) +
                       " account " + std::to_string(image.account) + ": no tenant file " +
                       data::tenant_file_name(prefix, image.building));
  }
  if (!problems.empty()) throw UndoRefused(std::move(problems));

  std::vector<RecordImages> writes;  // before: what the record holds now; after: what is put back
  for (const RecordImages& image : images) {
    UndoneRecord record{image.building, image.account, UndoResult::missing};
    if (platform::RecordFile* file = opened[image.building].get()) {
      data::TenantFileRecord now{};
      file->read(image.account, now);
      // A record the run wrote back unchanged holds both images: it is as before already.
      if (std::equal(now.begin(), now.end(), image.before.begin())) {
        record.result = UndoResult::already;
      } else if (std::equal(now.begin(), now.end(), image.after.begin())) {
        record.result = UndoResult::restored;
        writes.push_back({image.building, image.account, image.after, image.before});
      } else {
        record.result = UndoResult::changed;
      }
    }
    report.records.push_back(record);
  }
  if (dry_run) return report;
  // Nothing to do: nothing is written and no run recorded.
  if (writes.empty()) {
    for (auto& [building, file] : opened) {
      if (file) file->close();
    }
    return report;
  }

  RunStart start;
  start.session = session;
  start.started = now();
  start.updates = true;
  start.first_building = images.empty() ? 0 : images.front().building;
  start.thru_building = images.empty() ? 0 : images.back().building;
  start.expire_date = undone->start.expire_date;
  start.exp_code = undone->start.exp_code;
  const std::int64_t undo = database.begin_undo(run, start, writes);
  report.undo = undo;
  // From the first write on, the report must come back whatever fails: it is what was done.
  std::size_t written = 0;
  try {
    for (; written < writes.size(); ++written) {
      const RecordImages& write = writes[written];
      opened[write.building]->write(write.account, write.after);
    }
    for (auto& [building, file] : opened) {
      if (file) file->close();
    }
  } catch (const std::exception& error) {
    report.stopped = error.what();
    report.unwritten = static_cast<int>(writes.size() - written);
  }
  RunEnd end;
  end.ended = now();
  end.outcome = report.stopped.empty() ? RunOutcome::completed : RunOutcome::ended;
  end.counts.records_rewritten = static_cast<int>(written);
  // The records not written are not recorded as restored.
  std::vector<UndoneRecord> results;
  int restored_seen = 0;
  const int restored_written = report.count(UndoResult::restored);
  for (const UndoneRecord& record : report.records) {
    if (record.result == UndoResult::restored && ++restored_seen > restored_written) continue;
    results.push_back(record);
  }
  try {
    database.end_undo(undo, end, results);
  } catch (const std::exception& error) {
    report.end_not_recorded = error.what();
  }
  return report;
}

}  // namespace renewals::history
