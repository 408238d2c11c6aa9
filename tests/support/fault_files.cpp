/*
 * Wraps another file system so that chosen operations fail on demand. Each open, read, write, sync
 * and close first goes through check, which records it and throws if a fault is due; only then
 * does the inner object act. Files opened here are wrapped too and report to the same owner, so
 * one list of faults and events covers them all.
 */
#include "support/fault_files.h"

#include <algorithm>
#include <cassert>

namespace renewals::testing {

namespace {

const char* name(FileOperation operation) {
  switch (operation) {
    case FileOperation::open: return "open";
    case FileOperation::read: return "read";
    case FileOperation::write: return "write";
    case FileOperation::sync: return "sync";
    case FileOperation::close: return "close";
  }
  return "?";
}

class FaultRecordFile final : public platform::RecordFile {
 public:
  FaultRecordFile(FaultFileSystem& owner, std::string path, std::unique_ptr<platform::RecordFile> inner)
      : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}

  std::size_t read(int recno, std::span<std::uint8_t> buffer) override {
    owner_.check(FileOperation::read, path_, recno);
    return inner_->read(recno, buffer);
  }
  void write(int recno, std::span<const std::uint8_t> record) override {
    owner_.check(FileOperation::write, path_, recno);
    inner_->write(recno, record);
  }
  void sync() override {
    owner_.check(FileOperation::sync, path_);
    inner_->sync();
  }
  void close() override {
    owner_.check(FileOperation::close, path_);
    inner_->close();
  }
  // Neither recorded nor open to failure, as no FileOperation stands for it.
  std::size_t record_length() const override { return inner_->record_length(); }

 private:
  FaultFileSystem& owner_;
  std::string path_;
  std::unique_ptr<platform::RecordFile> inner_;
};

}  // namespace

void FaultFileSystem::fail(FileOperation operation, std::string path_part, ErrorCode code, int nth) {
  assert(nth >= 1 && "operations are counted from 1");
  const std::lock_guard lock(mutex_);
  // Stored as the number of matches to let through: nth 3 gives left 2, so two matches count it
  // down to 0 and the third fails.
  faults_.push_back(Fault{operation, std::move(path_part), code, nth - 1});
}

bool FaultFileSystem::all_fired() const {
  const std::lock_guard lock(mutex_);
  // Also true when no fault was asked for.
  return std::all_of(faults_.begin(), faults_.end(), [](const Fault& f) { return f.fired; });
}

int FaultFileSystem::count(FileOperation operation, const std::string& path_part) const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& e) {
    return e.operation == operation && e.path.find(path_part) != std::string::npos;
  }));
}

void FaultFileSystem::check(FileOperation operation, const std::string& path, int record) {
  const std::lock_guard lock(mutex_);
  Fault* due = nullptr;
  // The loop goes on after a due fault is found, so that later faults still count this operation.
  // A second fault due at the same time stays at 0 and fires on the next match.
  for (Fault& fault : faults_) {
    if (fault.fired || fault.operation != operation || path.find(fault.path_part) == std::string::npos) {
      continue;
    }
    if (fault.left > 0) {
      --fault.left;
    } else if (due == nullptr) {
      due = &fault;
    }
  }
  // Recorded before the throw, so that failed operations are seen by events and count too.
  events_.push_back(Event{operation, path, due != nullptr, record});
  if (due == nullptr) return;
  due->fired = true;
  throw OperationError(due->code, std::string("injected ") + name(operation) + " failure on " + path);
}

platform::Found FaultFileSystem::open_if_present(const std::string& path, std::size_t record_length,
                                                 platform::OpenMode mode) {
  check(FileOperation::open, path);
  platform::Found found = inner_.open_if_present(path, record_length, mode);
  // A result without a file is passed on as it came, since a wrapper around a null pointer would
  // look like an open file.
  if (found.file != nullptr) found.file = std::make_unique<FaultRecordFile>(*this, path, std::move(found.file));
  return found;
}

}  // namespace renewals::testing
