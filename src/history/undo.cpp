#include "history/undo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "data/file_names.h"
#include "data/layouts.h"
#include "history/session.h"

namespace renewals::history {

int UndoReport::count(UndoResult result) const {
  const int n = static_cast<int>(std::count_if(records.begin(), records.end(),
                                               [&](const UndoneRecord& record) { return record.result == result; }));
  return result == UndoResult::restored ? n - unwritten : n;
}

bool UndoReport::all_as_before() const {
  return count(UndoResult::restored) + count(UndoResult::already) == static_cast<int>(records.size());
}

bool UndoReport::none_as_before() const {
  return !records.empty() && count(UndoResult::restored) + count(UndoResult::already) == 0;
}

UndoReport undo_run(Database& database, platform::FileSystem& files, const std::string& prefix, std::int64_t run,
                    const Session& session, bool dry_run) {
  const auto undone = database.run(run);
  if (!undone) throw std::invalid_argument("the history has no run " + std::to_string(run));
  UndoReport report;
  report.run = *undone;
  report.earlier_undos = database.undos_of(run);
  TenantFilter filter;
  filter.run = run;
  report.tenants = database.tenants(filter);
  const std::vector<RecordImages> images = database.rewrites(run);

  // Every tenant file first, each under its lock, so that nothing is written while any is
  // held by another program.
  const platform::OpenMode mode = dry_run ? platform::OpenMode::shared_read : platform::OpenMode::read_write;
  std::map<std::int16_t, std::unique_ptr<platform::RecordFile>> opened;
  for (const RecordImages& image : images) {
    if (opened.contains(image.building)) continue;
    // A missing file: its records are missing.
    opened[image.building] =
        files.open_if_present(data::tenant_file_name(prefix, image.building), data::tenant_record_length, mode).file;
  }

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
  if (dry_run || writes.empty()) return report;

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
