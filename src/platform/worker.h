// One background thread and its queue of tasks: the work that waits for a disk while the
// program's own thread goes on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace renewals::platform {

/// A queue of tasks run one at a time, in the order posted, on one thread of their own,
/// started by the first post. That thread has the signals that end the program blocked: they
/// go to the owner's thread, which holds them back around its own writes.
///
/// Thread rules:
/// - The owner is one thread (the program's own): post(), gather(), done(), wait(), failed(),
///   drop() and the destructor are called from it alone.
/// - A task runs on the worker's thread. It shares with the owner only what it was given, and
///   the owner reads what a task wrote only once done() or wait() has said that the task ended,
///   or handed back its failure. While a failure is held no task runs.
/// - take() is called from a task alone.
/// - The pieces that gather() adds and take() takes are the owner's and the task's to share:
///   the owner touches them only in the `add` it hands to gather() (or once drop() has
///   returned), the task only in the `more` and `take` it hands to take(), each run under the
///   worker's lock.
///
/// Failures: a task that throws is kept with its exception, and the tasks posted after it wait.
/// The next done() or wait() of the owner that reaches the task's ticket rethrows the exception
/// on the owner's thread; the one after that (the owner's retry, "R" at the error line) clears
/// it and runs the same task again, ahead of the others. drop() gives the failure and every
/// task not started up instead.
///
/// Gathering: work handed over in pieces (the rows of a run, batch by batch) is often cheaper
/// done together (one transaction for all the batches waiting). gather() adds a piece and
/// posts a task for it, unless the task it posted last has not taken its pieces yet (the piece
/// joins that one); the task takes with take() every piece added until then, waiting a little for more where it is
/// worth it. A piece's ticket is the ticket of the task that does it.
///
/// The destructor clears a failure held, lets the task running and those queued finish (each
/// failure among them is dropped, reporting nothing; a task waiting in take() goes
/// on at once) and joins the thread; an owner that gives them up calls drop() first.
class Worker {
 public:
  /// Tasks are numbered from 1 in the order posted; 0 stands for no task at all.
  using Ticket = std::uint64_t;

  Worker() = default;
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  /// Queues task; returns its ticket.
  Ticket post(std::function<void()> task);

  /// Whether every task up to ticket has ended. Throws the exception of a failed task up to
  /// ticket the first time it is asked; asked again, runs that task again and returns false.
  bool done(Ticket ticket);
  /// Waits until every task up to ticket has ended; a failure as in done(), the retry waited
  /// for.
  void wait(Ticket ticket);

  /// The ticket of the failed task held, until the owner retries it or drops it.
  std::optional<Ticket> failed();

  /// Gives up every task not started, waits for the task running (its take() ends at once,
  /// taking nothing), and gives up its failure and the failure held:
  /// afterwards nothing is left to wait for. The pieces added and not taken are the owner's
  /// again: the next gather() posts a task of its own.
  void drop();

  /// Adds a piece of work: runs add under the worker's lock, then posts task unless the task
  /// posted last by gather() has not taken its pieces yet (take()). Returns the ticket of the
  /// task that takes the piece. A task waiting in take() is woken to look at it.
  Ticket gather(const std::function<void()>& add, std::function<void()> task);
  /// For a task posted by gather(), once: waits while more() is true, until `until` has
  /// passed, the owner waits in wait() or the worker is being destroyed; then runs take() and
  /// returns true. The pieces added after it go to a task of their own. Returns false without
  /// running take() when the owner drops the tasks meanwhile (drop()). more() and take() run
  /// under the worker's lock, more() each time a piece is added.
  bool take(std::chrono::steady_clock::time_point until, const std::function<bool()>& more,
            const std::function<void()>& take);

 private:
  struct Task {
    Ticket ticket = 0;
    std::function<void()> run;
  };
  struct Failure {
    Task task;
    std::exception_ptr error;
    bool handed = false;  ///< rethrown to the owner once: the next ask retries
  };

  void work();
  /// Under mutex_: queues task, starting the thread at the first; returns its ticket.
  Ticket queue(std::function<void()> task);
  /// Under mutex_: true when every task up to ticket has ended; throws or retries a failure.
  bool ended(Ticket ticket);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> queue_;
  std::optional<Failure> failure_;
  Ticket posted_ = 0;     ///< the last ticket handed out
  Ticket ended_ = 0;      ///< every task up to this one has ended
  Ticket current_ = 0;    ///< the task running
  Ticket gathering_ = 0;  ///< the task of gather() that has not taken its pieces yet
  int owner_waits_ = 0;   ///< the owner is in wait()
  bool running_ = false;
  bool stopping_ = false;
  bool dropping_ = false;   ///< the owner waits in drop()
  bool lingering_ = false;  ///< a task waits in take()
  std::thread thread_;
};

}  // namespace renewals::platform
