#include "run/closing_files.h"

#include <utility>

#include "platform/signals.h"

namespace renewals::run {

ClosingFiles::~ClosingFiles() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (flusher_.joinable()) flusher_.join();
  // Whatever is left is closed by its destructor, which flushes a file not yet flushed.
}

void ClosingFiles::close(std::unique_ptr<platform::RecordFile> file, ask::Recovery& recovery) {
  if (!in_background_) {
    recovery.run(ask::Location::close_tenant_file, [&] { file->close(); });
    return;
  }
  while (settle_oldest(recovery, false)) {
  }
  while (closing_.size() >= in_hand_) settle_oldest(recovery, true);
  auto entry = std::make_shared<Closing>();
  entry->file = std::move(file);
  {
    const std::lock_guard lock(mutex_);
    closing_.push_back(std::move(entry));
  }
  changed_.notify_all();
  if (!flusher_.joinable()) flusher_ = std::thread([this] { flush_files(); });
}

void ClosingFiles::finish(ask::Recovery& recovery) {
  while (!closing_.empty()) settle_oldest(recovery, true);
}

bool ClosingFiles::settle_oldest(ask::Recovery& recovery, bool wait) {
  std::shared_ptr<Closing> oldest;
  {
    std::unique_lock lock(mutex_);
    if (closing_.empty()) return false;
    if (!closing_.front()->flushed) {
      if (!wait) return false;
      changed_.wait(lock, [&] { return closing_.front()->flushed; });
    }
    oldest = closing_.front();
  }
  // The second thread is done with this file: only this thread touches it from here on. It
  // leaves the list once closed, so that an "E" here leaves it to the destructor.
  recovery.run(ask::Location::close_tenant_file, [&] {
    if (oldest->failure) std::rethrow_exception(std::exchange(oldest->failure, nullptr));
    oldest->file->close();  // flushes again a file whose flush failed
  });
  const std::lock_guard lock(mutex_);
  closing_.pop_front();
  return true;
}

// The second thread: flushes each file handed over, oldest first. The signals that end the
// program go to the program's own thread, which holds them back while it writes.
void ClosingFiles::flush_files() {
  platform::block_ending_signals_in_this_thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Closing> next;
    for (const auto& entry : closing_) {
      if (!entry->flushed) {
        next = entry;
        break;
      }
    }
    if (!next) {
      if (stopping_) return;
      changed_.wait(lock);
      continue;
    }
    lock.unlock();
    std::exception_ptr failure;
    try {
      next->file->sync();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    next->failure = failure;
    next->flushed = true;
    changed_.notify_all();
  }
}

}  // namespace renewals::run
