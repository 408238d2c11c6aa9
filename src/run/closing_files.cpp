#include "run/closing_files.h"

#include <utility>

namespace renewals::run {

// Whatever is left when the worker has ended is closed by its destructor, which flushes a file not
// yet flushed.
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
  // Until its flush has ended only the worker touches the file.
  closing_.push_back({std::move(file), flusher_.post([&flushed] { flushed.sync(); })});
}

void ClosingFiles::finish(ask::Recovery& recovery) {
  while (!closing_.empty()) settle_oldest(recovery, true);
}

bool ClosingFiles::settle_oldest(ask::Recovery& recovery, bool wait) {
  if (closing_.empty()) return false;
  Closing& oldest = closing_.front();
  // A failed flush comes back here; "R" flushes the file again on the worker. The file leaves
  // the list once closed, so that an "E" here leaves it to the destructor.
  const bool closed = recovery.run(ask::Location::close_tenant_file, [&] {
    if (wait) {
      flusher_.wait(oldest.flush);
    } else if (!flusher_.done(oldest.flush)) {
      return false;
    }
    oldest.file->close();
    return true;
  });
  if (closed) closing_.pop_front();
  return closed;
}

}  // namespace renewals::run
