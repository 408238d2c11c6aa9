// The background worker: its tasks in order on a thread of its own with the ending signals
// blocked, a failure handed back to the owner once and retried when asked again, the queue
// held behind a failure, given up by drop(), finished by the destructor.
#include "platform/worker.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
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

TEST(Worker, ATaskLingersUntilTheOwnerPostsOrWaitsOrItsTimeIsUp) {
  Worker worker;
  std::atomic<int> lingered{0};
  std::vector<bool> answers;  // written by the task, read after wait()
  const auto far = [] { return std::chrono::steady_clock::now() + 1h; };
  // Another post wakes the task at once (the test would time out otherwise).
  std::atomic<bool> lingering{false};
  const Worker::Ticket first = worker.post([&] {
    lingering = true;
    answers.push_back(worker.linger(far()));
    ++lingered;
  });
  while (!lingering) std::this_thread::sleep_for(100us);
  const Worker::Ticket second = worker.post([&] {
    // The owner waits for this one: a linger ends at once, whatever its time.
    answers.push_back(worker.linger(far()));
    ++lingered;
  });
  while (!worker.done(first)) std::this_thread::sleep_for(100us);  // not waiting meanwhile
  worker.wait(second);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0]) << "a post ends a linger with more to gather";
  EXPECT_FALSE(answers[1]) << "the owner waiting ends a linger with nothing more";
  // Time up, the owner neither posting nor waiting.
  const auto before = std::chrono::steady_clock::now();
  const Worker::Ticket third = worker.post([&] { answers.push_back(worker.linger(before + 2ms)); });
  while (!worker.done(third)) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[2]);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 2ms);
  EXPECT_EQ(lingered, 2);
}

}  // namespace
}  // namespace renewals::platform
