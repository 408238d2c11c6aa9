/*
 * Records renewal runs in memory, and can put failures in front of another history. Batches are
 * stored as they came and joined only when a test asks for a run's tenants, skipped buildings or
 * images. In FaultHistory each operation passes check(), which logs it and may throw, before the
 * inner history sees it. The inner history exists only after a successful open(), so that must
 * come before any run operation.
 */
#include "support/memory_history.h"

#include <cassert>
#include <stdexcept>

namespace renewals::testing {

std::vector<history::TenantHandled> MemoryHistory::Run::tenants() const {
  std::vector<history::TenantHandled> all;
  for (const auto& batch : commits) {
    all.insert(all.end(), batch.tenants.begin(), batch.tenants.end());
    // A file name comes in its row or, after the row, for a row committed before.
    for (const history::TenantPdf& pdf : batch.pdfs) {
      // all already holds the rows of this batch and the earlier ones, so a name finds its row by
      // seq in either. A name whose row has not come yet is dropped.
      for (history::TenantHandled& tenant : all) {
        if (tenant.seq == pdf.seq) tenant.pdf_file = pdf.file;
      }
    }
  }
  return all;
}

std::vector<history::SkippedBuilding> MemoryHistory::Run::skipped() const {
  std::vector<history::SkippedBuilding> all;
  for (const auto& batch : commits) all.insert(all.end(), batch.skipped.begin(), batch.skipped.end());
  return all;
}

std::vector<history::RecordImages> MemoryHistory::Run::images() const {
  std::vector<history::RecordImages> all;
  for (const auto& batch : commits) all.insert(all.end(), batch.images.begin(), batch.images.end());
  return all;
}

std::int64_t MemoryHistory::begin_run(const history::RunStart& start) {
  const std::lock_guard lock(mutex_);
  runs_.push_back(Run{start, {}, std::nullopt});
  // The size after the push is the run's number: the first run is 1 and lies at index 0, hence the
  // run - 1 in commit and end_run.
  return static_cast<std::int64_t>(runs_.size());
}

void MemoryHistory::commit(std::int64_t run, const history::Batch& batch) {
  const std::lock_guard lock(mutex_);
  assert(run >= 1 && run <= static_cast<std::int64_t>(runs_.size()) && "no such run");
  runs_[static_cast<std::size_t>(run - 1)].commits.push_back(batch);
}

void MemoryHistory::end_run(std::int64_t run, const history::RunEnd& end) {
  const std::lock_guard lock(mutex_);
  assert(run >= 1 && run <= static_cast<std::int64_t>(runs_.size()) && "no such run");
  runs_[static_cast<std::size_t>(run - 1)].end = end;
}

std::vector<MemoryHistory::Run> MemoryHistory::runs() const {
  const std::lock_guard lock(mutex_);
  // The copy is made under the lock, so a test can go through it while another thread commits.
  return runs_;
}

void FaultHistory::fail(HistoryOperation operation, ErrorCode code, int nth, Failure failure) {
  assert(nth >= 1 && "operations are counted from 1");
  const std::lock_guard lock(mutex_);
  faults_.push_back(Fault{operation, code, nth - 1, failure});
}

void FaultHistory::check(HistoryOperation operation, bool images) {
  const std::lock_guard lock(mutex_);
  for (Fault& fault : faults_) {
    if (fault.fired || fault.operation != operation) continue;
    if (fault.left-- > 0) continue;
    // Set before the throw, so that this fault fires only once.
    fault.fired = true;
    events_.push_back({operation, true, images});
    if (fault.failure == Failure::not_writable) throw history::NotWritable("injected: the history cannot be written");
    throw OperationError(fault.code, "injected failure of the history");
  }
  events_.push_back({operation, false, images});
}

std::unique_ptr<history::History> FaultHistory::open() {
  check(HistoryOperation::open);
  // Later opens share this inner history. If the opener throws, inner_ stays empty and the next
  // open() tries again.
  if (!inner_) inner_ = open_inner_();
  // The caller owns just the handle; destroying it leaves this object and its events to the test.
  return std::make_unique<HistoryHandle>(*this);
}

std::int64_t FaultHistory::begin_run(const history::RunStart& start) {
  check(HistoryOperation::begin_run);
  return inner_->begin_run(start);
}

void FaultHistory::commit(std::int64_t run, const history::Batch& batch) {
  check(HistoryOperation::commit, !batch.images.empty());
  inner_->commit(run, batch);
}

void FaultHistory::end_run(std::int64_t run, const history::RunEnd& end) {
  check(HistoryOperation::end_run);
  inner_->end_run(run, end);
}

bool FaultHistory::commits_in_background() const { return inner_ && inner_->commits_in_background(); }

std::vector<FaultHistory::Event> FaultHistory::events() const {
  const std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace renewals::testing
