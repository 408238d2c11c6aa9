// The background worker: its tasks in order on a thread of its own with the ending signals
// blocked, a failure handed back to the owner once and retried when asked again, the queue
// held behind a failure, given up by drop(), finished by the destructor; pieces of work gathered
// into one task.
#include "platform/worker.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace renewals::platform {
namespace {

using namespace std::chrono_literals;

/// What the tasks of one test did, in order, from the worker's thread.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> events;

  void add(const std::string& event) {
    const std::lock_guard lock(mutex);
    events.push_back(event);
  }
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex);
    return events;
  }
};

/// A task that fails the first `failures` times it runs, then notes that it ran.
std::function<void()> failing(Journal& journal, const std::string& name, int failures) {
  return [&journal, name, failures]() mutable {
    if (failures > 0) {
      --failures;
      journal.add("failed " + name);
      throw OperationError(ErrorCode::disk_full, name + ": disk full");
    }
    journal.add(name);
  };
}

TEST(Worker, TasksRunInTheOrderPostedOnOneThreadWithTheEndingSignalsBlocked) {
  Journal journal;
  std::atomic<std::thread::id> ran_on{};
  std::atomic<bool> signals_blocked{true};
  Worker worker;
  EXPECT_TRUE(worker.done(0)) << "no task: nothing to wait for";
  Worker::Ticket last = 0;
  for (int n = 1; n <= 20; ++n) {
    last = worker.post([&, n] {
      std::this_thread::sleep_for(100us);
      ran_on = std::this_thread::get_id();
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&mask, number) != 1) signals_blocked = false;
      }
      journal.add(std::to_string(n));
    });
    EXPECT_EQ(last, static_cast<Worker::Ticket>(n)) << "tickets count the tasks from 1";
  }
  worker.wait(last);
  EXPECT_TRUE(worker.done(last));
  std::vector<std::string> expected;
  for (int n = 1; n <= 20; ++n) expected.push_back(std::to_string(n));
  EXPECT_EQ(journal.taken(), expected);
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
  EXPECT_TRUE(signals_blocked) << "an ending signal could go to the worker's thread";
  EXPECT_FALSE(worker.failed());
}

// Asked in either way (done without waiting, wait), the owner gets the failure once; the next
// ask runs the same task again, ahead of those held behind it.
TEST(Worker, AFailureIsHandedBackOnceThenRetriedWhenAskedAgainAndHoldsBackTheTasksAfterIt) {
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "wait" : "done");
    Journal journal;
    Worker worker;
    worker.post(failing(journal, "1", 0));
    const Worker::Ticket second = worker.post(failing(journal, "2", 2));
    const Worker::Ticket third = worker.post(failing(journal, "3", 0));
    const auto ask = [&] {
      if (waiting) {
        worker.wait(third);
        return true;
      }
      return worker.done(third);
    };
    // The first failure of task 2, then its retry failing again.
    for (int failure = 1; failure <= 2; ++failure) {
      bool thrown = false;
      while (!thrown) {
        try {
          ask();
        } catch (const OperationError& error) {
          thrown = true;
          EXPECT_EQ(error.code(), ErrorCode::disk_full);
          EXPECT_STREQ(error.what(), "2: disk full");
        }
        if (!thrown) std::this_thread::sleep_for(1ms);
      }
      EXPECT_EQ(worker.failed(), second) << "the failure is held until the owner retries";
      std::this_thread::sleep_for(5ms);
      EXPECT_EQ(journal.taken().back(), "failed 2") << "a task after the failed one ran";
    }
    while (!ask()) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(worker.failed());
    EXPECT_EQ(journal.taken(), (std::vector<std::string>{"1", "failed 2", "failed 2", "2", "3"}));
  }
}

TEST(Worker, DropGivesUpTheFailureAndTheTasksNotStarted) {
  Journal journal;
  Worker worker;
  const Worker::Ticket first = worker.post(failing(journal, "1", 1));
  const Worker::Ticket second = worker.post(failing(journal, "2", 0));
  EXPECT_THROW(worker.wait(second), OperationError);
  worker.drop();
  EXPECT_FALSE(worker.failed());
  EXPECT_TRUE(worker.done(first));
  worker.wait(second);  // nothing left to wait for
  const Worker::Ticket third = worker.post(failing(journal, "3", 0));
  worker.wait(third);
  EXPECT_EQ(journal.taken(), (std::vector<std::string>{"failed 1", "3"})) << "the worker goes on after a drop";
}

TEST(Worker, TheDestructorFinishesTheTasksPostedDroppingTheFailures) {
  Journal journal;
  {
    Worker worker;
    worker.post(failing(journal, "1", 1));
    const Worker::Ticket second = worker.post(failing(journal, "2", 1));
    worker.post(failing(journal, "3", 0));
    EXPECT_THROW(worker.wait(second), OperationError);  // the failure of task 1, held
  }
  EXPECT_EQ(journal.taken(), (std::vector<std::string>{"failed 1", "failed 2", "3"}))
      << "the tasks held behind a failure are run before the thread is joined, and a failure meanwhile stops none";
}

/// The pieces of the gathering tests: what the owner added and the worker has not taken (under
/// the worker's lock), and each task's take in order (the worker's, read after wait()).
struct Gathering {
  std::vector<int> waiting;
  std::vector<std::vector<int>> taken;
};

/// A gathering task: takes every piece waiting, lingering while more() says so, at most far.
std::function<void()> taking(Worker& worker, Gathering& gathering, std::function<bool()> more,
                             std::chrono::milliseconds far = std::chrono::hours(1)) {
  return [&worker, &gathering, more, far] {
    std::vector<int> pieces;
    if (worker.take(std::chrono::steady_clock::now() + far, more,
                    [&] { pieces = std::exchange(gathering.waiting, {}); }))
      gathering.taken.push_back(pieces);
  };
}

// Pieces added while the task that gathers them has not taken them share its ticket; once it
// has taken, the next piece gets a task of its own. The task waits while more() asks for more,
// and no longer once a piece satisfies it, the owner waits, or its time is up.
TEST(Worker, PiecesGatheredBeforeTheTaskTakesThemShareItsTicketAndItLingersWhileMoreAreWanted) {
  Worker worker;
  Gathering gathering;
  std::atomic<bool> hold{true};
  // A task ahead keeps the gathering one from starting: every piece joins it.
  const Worker::Ticket ahead = worker.post([&] {
    while (hold) std::this_thread::sleep_for(100us);
  });
  const auto add = [&](int piece) { return [&gathering, piece] { gathering.waiting.push_back(piece); }; };
  const auto none_more = [] { return false; };
  const Worker::Ticket first = worker.gather(add(1), taking(worker, gathering, none_more));
  EXPECT_EQ(first, ahead + 1);
  EXPECT_EQ(worker.gather(add(2), taking(worker, gathering, none_more)), first);
  EXPECT_EQ(worker.gather(add(3), taking(worker, gathering, none_more)), first);
  hold = false;
  worker.wait(first);
  ASSERT_EQ(gathering.taken, (std::vector<std::vector<int>>{{1, 2, 3}}));

  // Taken: the next piece has a task of its own. That one lingers until three are waiting
  // (neither the owner waits meanwhile nor its hour is up).
  const auto three = [&] { return gathering.waiting.size() < 3; };
  const Worker::Ticket second = worker.gather(add(4), taking(worker, gathering, three));
  EXPECT_EQ(second, first + 1);
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(worker.done(second)) << "it took before the pieces it waits for";
  EXPECT_EQ(worker.gather(add(5), taking(worker, gathering, three)), second);
  EXPECT_EQ(worker.gather(add(6), taking(worker, gathering, three)), second);
  while (!worker.done(second)) std::this_thread::sleep_for(100us);  // not waiting: the pieces end it
  EXPECT_EQ(gathering.taken.back(), (std::vector<int>{4, 5, 6}));

  // The owner waiting ends the lingering, as does the time.
  const auto always = [] { return true; };
  const Worker::Ticket third = worker.gather(add(7), taking(worker, gathering, always));
  std::this_thread::sleep_for(2ms);
  worker.wait(third);
  EXPECT_EQ(gathering.taken.back(), (std::vector<int>{7}));
  const auto before = std::chrono::steady_clock::now();
  const Worker::Ticket fourth = worker.gather(add(8), taking(worker, gathering, always, 3ms));
  while (!worker.done(fourth)) std::this_thread::sleep_for(100us);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 3ms);
  EXPECT_EQ(gathering.taken.back(), (std::vector<int>{8}));
  EXPECT_EQ(gathering.taken.size(), 4u);
}

// A gathering task that fails is retried with what it took, on its own; the pieces added after
// its take go to a task of their own, held behind the failure. drop() ends a task waiting in
// take() without taking: its pieces stay the owner's, and the next piece posts a new task.
TEST(Worker, AFailedGatheringTaskIsRetriedWithWhatItTookAndDropEndsATakeTakingNothing) {
  Worker worker;
  Gathering gathering;
  std::vector<std::vector<int>> done;  // each run of the failing task: what it had taken
  int failures = 1;
  const Worker::Ticket first = worker.gather([&] { gathering.waiting.push_back(1); },
                                             [&, pieces = std::vector<int>(), taken = false]() mutable {
                                               if (!taken) {
                                                 taken = true;
                                                 worker.take(
                                                     std::chrono::steady_clock::now(), [] { return false; },
                                                     [&] { pieces = std::exchange(gathering.waiting, {}); });
                                               }
                                               done.push_back(pieces);
                                               if (failures-- > 0) throw OperationError(ErrorCode::disk_full, "full");
                                             });
  EXPECT_THROW(worker.wait(first), OperationError);
  const Worker::Ticket second =
      worker.gather([&] { gathering.waiting.push_back(2); }, taking(worker, gathering, [] { return false; }));
  EXPECT_EQ(second, first + 1) << "the failed task had taken its pieces";
  std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(gathering.taken.empty()) << "a task ran behind a failure";
  worker.wait(second);  // retries the failed task, then the second
  EXPECT_EQ(done, (std::vector<std::vector<int>>{{1}, {1}}));
  EXPECT_EQ(gathering.taken, (std::vector<std::vector<int>>{{2}}));

  std::atomic<bool> taking_now{false};
  const Worker::Ticket third = worker.gather([&] { gathering.waiting.push_back(3); },
                                             [&] {
                                               taking_now = true;
                                               const bool took = worker.take(
                                                   std::chrono::steady_clock::now() + 1h, [] { return true; },
                                                   [&] { gathering.waiting.clear(); });
                                               if (took) gathering.taken.push_back({-1});
                                             });
  while (!taking_now) std::this_thread::sleep_for(100us);
  worker.drop();  // the test would time out if the take went on
  EXPECT_TRUE(worker.done(third));
  EXPECT_EQ(gathering.waiting, (std::vector<int>{3})) << "dropped, the pieces stay the owner's";
  EXPECT_EQ(gathering.taken.size(), 1u);
  gathering.waiting.clear();  // the owner's again: nothing runs
  const Worker::Ticket fourth =
      worker.gather([&] { gathering.waiting.push_back(4); }, taking(worker, gathering, [] { return false; }));
  EXPECT_EQ(fourth, third + 1) << "a task of its own after the drop";
  worker.wait(fourth);
  EXPECT_EQ(gathering.taken.back(), (std::vector<int>{4}));
}

}  // namespace
}  // namespace renewals::platform
