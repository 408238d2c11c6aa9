/*
 * Runs the owner's tasks one by one on a background thread that queue() starts with the first of
 * them. One mutex guards the queue, the tickets and the flags, and one condition variable
 * announces their changes, so a waiter tests its own condition again after a wake. work() raises
 * ended_ as tasks end, and ended() compares a ticket with it. A task that throws is parked in
 * failure_, which halts the queue until a retry, a drop or the destructor.
 */
#include "platform/worker.h"

#include <utility>

#include "platform/signals.h"

namespace renewals::platform {

Worker::~Worker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // A failure still held would keep work() from the queue, and the join below would never
    // return.
    failure_.reset();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Worker::Ticket Worker::post(std::function<void()> task) {
  Ticket ticket = 0;
  {
    const std::lock_guard lock(mutex_);
    ticket = queue(std::move(task));
  }
  changed_.notify_all();
  return ticket;
}

Worker::Ticket Worker::queue(std::function<void()> task) {
  const Ticket ticket = ++posted_;
  queue_.push_back(Task{ticket, std::move(task)});
  if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  return ticket;
}

Worker::Ticket Worker::gather(const std::function<void()>& add, std::function<void()> task) {
  Ticket ticket = 0;
  {
    const std::lock_guard lock(mutex_);
    add();
    // With ticket 7 still gathering, a further piece returns 7 and its own task argument is
    // discarded.
    if (gathering_ == 0) gathering_ = queue(std::move(task));
    ticket = gathering_;
  }
  changed_.notify_all();
  return ticket;
}

bool Worker::take(std::chrono::steady_clock::time_point until, const std::function<bool()>& more,
                  const std::function<void()>& take) {
  std::unique_lock lock(mutex_);
  lingering_ = true;
  changed_.wait_until(lock, until, [&] { return stopping_ || dropping_ || owner_waits_ > 0 || !more(); });
  lingering_ = false;
  if (dropping_) return false;
  take();
  // Closes this task to new pieces. A retried task may find a newer one gathering here, which must
  // stay open.
  if (gathering_ == current_) gathering_ = 0;
  return true;
}

bool Worker::ended(Ticket ticket) {
  if (failure_ && failure_->task.ticket <= ticket) {
    if (!failure_->handed) {
      failure_->handed = true;
      std::rethrow_exception(failure_->error);
    }
    // Asked again after the failure was handed back: the owner retries.
    queue_.push_front(std::move(failure_->task));
    failure_.reset();
    changed_.notify_all();
    return false;
  }
  return ended_ >= ticket;
}

bool Worker::done(Ticket ticket) {
  if (ticket == 0) return true;
  const std::lock_guard lock(mutex_);
  return ended(ticket);
}

void Worker::wait(Ticket ticket) {
  if (ticket == 0) return;
  std::unique_lock lock(mutex_);
  if (ended(ticket)) return;  // nothing to wake the worker's thread for
  // Leave takes this back even when ended() rethrows; a count left standing would stop later tasks
  // from lingering.
  ++owner_waits_;
  if (lingering_) changed_.notify_all();  // a task that lingers goes on now
  struct Leave {
    int& waits;
    ~Leave() { --waits; }  // before the lock goes
  } leave{owner_waits_};
  while (!ended(ticket)) changed_.wait(lock);
}

std::optional<Worker::Ticket> Worker::failed() {
  const std::lock_guard lock(mutex_);
  if (!failure_) return std::nullopt;
  return failure_->task.ticket;
}

void Worker::drop() {
  std::unique_lock lock(mutex_);
  queue_.clear();
  gathering_ = 0;
  dropping_ = true;
  changed_.notify_all();  // a task that lingers or gathers gives up now
  changed_.wait(lock, [&] { return !running_; });
  dropping_ = false;
  failure_.reset();
  // Tickets given up count as ended: with 5 posted and 3 running, a later wait(5) returns at once.
  ended_ = posted_;
  changed_.notify_all();
}

// The worker's thread: the tasks in turn, none while a failure is held.
void Worker::work() {
  block_ending_signals_in_this_thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return (!queue_.empty() && !failure_) || (stopping_ && queue_.empty()); });
    if (queue_.empty()) return;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    current_ = task.ticket;
    running_ = true;
    // Unlocked so that the owner can post meanwhile and the task can call take(), which locks the
    // same mutex.
    lock.unlock();
    std::exception_ptr error;
    try {
      task.run();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    running_ = false;
    if (error && !stopping_) {
      failure_ = Failure{std::move(task), error, false};
    } else {
      ended_ = task.ticket;
    }
    changed_.notify_all();
  }
}

}  // namespace renewals::platform
