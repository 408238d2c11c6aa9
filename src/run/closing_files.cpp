#include "run/closing_files.h"

#include <utility>

namespace renewals::run {

// Whatever is left once the worker has ended is closed by its destructor, which flushes a file
// not yet flushed.
ClosingFiles::~ClosingFiles() = default;

void ClosingFiles::close(std::unique_ptr<platform::RecordFile> file, ask::Recovery& recovery) {
  if (!in_background_) {
    recovery.run(ask::Location::close_tenant_file, [&] { file->close(); });
    return;
  }
  while (settle_oldest(recovery, false)) {
  }
  while (closing_.size() >= in_hand_) settle_oldest(recovery, true);
  platform::RecordFile& flushed = *file;
  closing_.push_back({std::move(file), flusher_.post([&flushed] { flushed.sync(); })});
}

void ClosingFiles::finish(ask::Recovery& recovery) {
  while (!closing_.empty()) settle_oldest(recovery, true);
}

bool ClosingFiles::settle_oldest(ask::Recovery& recovery, bool wait) {
  if (closing_.empty()) return false;
  Closing& oldest = closing_.front();
  std::exception_ptr failure;  // the flush's, handed back once
  try {
    if (wait) {
      flusher_.wait(oldest.flush);
    } else if (!flusher_.done(oldest.flush)) {
      return false;
    }
  } catch (const OperationError&) {
    failure = std::current_exception();
  }
  // The flush has ended: only this thread touches the file, but for the flush again at "R".
  // The file leaves the list once closed, so that an "E" here leaves it to the destructor.
  const bool flush_again = failure != nullptr;
  recovery.run(ask::Location::close_tenant_file, [&] {
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    if (flush_again) flusher_.wait(oldest.flush);  // a failure again is reported again
    oldest.file->close();
  });
  closing_.pop_front();
  return true;
}

}  // namespace renewals::run
