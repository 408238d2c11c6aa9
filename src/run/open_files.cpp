// The files of a run, and the tenant records a run hands over to be written behind the
// commit of their images.
#include "run/open_files.h"

#include <utility>

#include "platform/error.h"
#include "run/run_history.h"

namespace renewals::run {

namespace {

history::RecordImages images_of(std::int16_t building, std::int16_t acct, const data::TenantFileRecord& before,
                                const data::TenantFileRecord& after) {
  // Equal lengths let the two copies below fill each image exactly, without running past its end.
  static_assert(data::tenant_record_length == history::record_image_length);
  history::RecordImages images;
  images.building = building;
  images.account = acct;
  std::copy(before.begin(), before.end(), images.before.begin());
  std::copy(after.begin(), after.end(), images.after.begin());
  return images;
}

}  // namespace

// With a kept history the record only joins pending_ here, and reaches the file once its images
// are committed. Without one it is written at once. A check run counts the record and goes no
// further.
void OpenFiles::rewrite(ask::Recovery& recovery, std::int16_t acct, const data::TenantFileRecord& before,
                        const data::TenantFileRecord& after) {
  ++rewrites_handed;
  if (check) return;
  if (history == nullptr || !history->kept()) {
    recovery.run(ask::Location::write_tenant_record, [&] { tenant_file->write(acct, after); });
    ++tenant_records_written;
    tenant_file_written_ = true;
    return;
  }
  history->add(images_of(building, acct, before, after));
  if (pending_.empty()) pending_.reserve(128);
  pending_.push_back({acct, after, std::nullopt});
}

// The row joins the newest pending write, so it has to come after the rewrite of its own tenant
// and before the next one.
void OpenFiles::attach_row(TenantSeen row) {
  if (!pending_.empty() && !pending_.back().row) {
    pending_.back().row = std::move(row);
  } else if (history != nullptr) {
    history->add(std::move(row));  // written already: the run keeps no images to wait for
  }
}

// Searches from the newest write back, the current building first and then those waiting. False
// means that no unwritten record carries the row, as when it has already gone to the history.
bool OpenFiles::name_pdf(int seq, const std::string& file) {
  const auto name = [&](std::vector<PendingWrite>& writes) {
    for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
      if (write->row && write->row->seq == seq) {
        write->row->pdf_file = file;
        return true;
      }
    }
    return false;
  };
  if (name(pending_)) return true;
  for (auto waiting = waiting_.rbegin(); waiting != waiting_.rend(); ++waiting) {
    if (name(waiting->writes)) return true;
  }
  return false;
}

void OpenFiles::write_records(ask::Recovery& recovery, platform::RecordFile& file, std::vector<PendingWrite>& writes) {
  // The records written leave the list together, whatever stops the writing.
  std::size_t written = 0;
  // The destructor also runs when an exception leaves the loop. If the third of five writes fails
  // for good, the first two are erased and three remain, so a later call starts at the third.
  struct Drop {
    std::vector<PendingWrite>& writes;
    std::size_t& written;
    ~Drop() { writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(written)); }
  } drop{writes, written};
  for (PendingWrite& write : writes) {
    recovery.run(ask::Location::write_tenant_record, [&] { file.write(write.acct, write.after); });
    ++tenant_records_written;
    // Counted before the row is handed on, so that a failure in the history can't bring a record
    // already in the file back to be written again.
    ++written;
    if (write.row) last_written = std::pair{write.row->building, write.row->account};
    if (write.row && history != nullptr) {
      write.row->outcome = history::Outcome::rewritten;
      history->add(std::move(*write.row));
      write.row.reset();
    }
  }
}

void OpenFiles::write_ready(ask::Recovery& recovery, std::size_t may_wait) {
  const auto writing = recovery.waits().hold();  // the error line meanwhile settles nothing
  while (!waiting_.empty()) {
    Waiting& oldest = waiting_.front();
    const bool wait = waiting_.size() > may_wait;
    if (history != nullptr && !history->committed(oldest.ticket, recovery, wait)) return;
    write_records(recovery, *oldest.file, oldest.writes);
    closing.close(std::move(oldest.file), recovery);
    waiting_.pop_front();
  }
}

void OpenFiles::settle(ask::Recovery& recovery) {
  write_ready(recovery, 0);
  if (history == nullptr) return;
  if (!pending_.empty()) {
    const std::uint64_t ticket = history->submit(recovery);
    history->committed(ticket, recovery, true);
    tenant_file_written_ = true;
    write_records(recovery, *tenant_file, pending_);
  }
  // Every row handed over, the rows of the records just written with their outcome, is
  // committed before the operator is asked anything: an end there loses none of them.
  history->committed(history->submit(recovery), recovery, true);
}

// Hands back the rows oldest building first and empties the lists, so the records still in them
// will not be written. The waiting buildings keep their files and tickets.
std::vector<TenantSeen> OpenFiles::take_unwritten() {
  std::vector<TenantSeen> rows;
  const auto take = [&](std::vector<PendingWrite>& writes) {
    for (PendingWrite& write : writes) {
      if (write.row) rows.push_back(std::move(*write.row));
    }
    writes.clear();
  };
  for (Waiting& waiting : waiting_) take(waiting.writes);
  take(pending_);
  return rows;
}

void OpenFiles::close_building(ask::Recovery& recovery) {
  const auto writing = recovery.waits().hold();
  if (tenant_file) {
    if (!pending_.empty()) {
      // The building's images go to the history; its records are written once they are
      // committed, the next buildings scanned meanwhile (the images of the buildings waiting
      // at a time are committed together).
      const std::uint64_t ticket = history->submit(recovery);
      waiting_.push_back({std::move(tenant_file), std::exchange(pending_, {}), ticket});
      write_ready(recovery, most_waiting);
    } else {
      if (history != nullptr) history->submit(recovery);
      if (tenant_file_written_) {
        closing.close(std::move(tenant_file), recovery);
      } else {
        recovery.run(ask::Location::close_tenant_file, [&] { tenant_file->close(); });
      }
    }
    tenant_file.reset();
  } else if (history != nullptr) {
    history->submit(recovery);
  }
  tenant_file_written_ = false;
  second_file.reset();
  letter_text.reset();
}

void OpenFiles::close_all(ask::Recovery& recovery) {
  close_building(recovery);
  // Comes after close_building, which may have just queued the last building, and before finish,
  // because write_ready hands more files to closing.
  write_ready(recovery, 0);
  closing.finish(recovery);
}

data::TenantFileRecord SecondFile::record(std::int16_t acct) const {
  data::TenantFileRecord record{};
  recovery_.run(ask::Location::read_second_record, [&] {
    // A record that the end of the file cuts is never taken with zeros for its missing
    // fields, as the tenant's record is not: "R" reads it again. A record wholly beyond the
    // end is an account without a second record, all zero bytes.
    const std::size_t present = open_.second_file->read(acct, record);
    if (present != 0 && present < record.size()) {
      throw OperationError(ErrorCode::device_io,
                           "second per-building record " + std::to_string(acct) + " is cut by the end of the file");
    }
  });
  return record;
}

}  // namespace renewals::run
