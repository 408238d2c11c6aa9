// The ending signals: noted by the handler and acted on by the program where it looks, held
// back around a write until the write is done, and with their usual effect in the end.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace renewals::platform {
namespace {

void say(const char* text) {
  const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(written);
}

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// What the program's main path does with a signal noted: unwinds (the exception), then ends by
// the signal.
[[noreturn]] void unwind_and_end() {
  try {
    throw_if_ending_signal();
  } catch (const EndingSignal& signal) {
    say("[unwound]");
    end_by_signal(signal.number());
  }
  say("[not thrown]");
  std::_Exit(0);
}

// The program's handler only notes the signal; the program goes on until it looks, and a
// hold (a record or a page being written) is finished before it is acted on.
TEST(EndingSignalsDeathTest, ASignalIsNotedAndActedOnWhereTheProgramLooksAfterTheLastHold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : ending_signals) {
    EXPECT_EXIT(
        {
          handle_ending_signals();
          {
            const EndingSignalsHeld held;
            raise(signal_number);
            say("[rest of the write]");
            {
              const EndingSignalsHeld nested;  // a write inside another keeps it held
            }
            throw_if_ending_signal();  // nothing inside a hold
            say("[after the nested hold]");
          }
          if (ending_signal_noted() == signal_number) say("[noted]");
          unwind_and_end();
        },
        testing::KilledBySignal(signal_number),
        "^\\[rest of the write\\]\\[after the nested hold\\]\\[noted\\]\\[unwound\\]$")
        << strsignal(signal_number);
  }
}

TEST(EndingSignalsDeathTest, OutsideAHoldTheProgramGoesOnUntilItLooks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : ending_signals) {
    EXPECT_EXIT(
        {
          handle_ending_signals();
          { const EndingSignalsHeld done; }
          raise(signal_number);
          say("[went on]");
          unwind_and_end();
        },
        testing::KilledBySignal(signal_number), "^\\[went on\\]\\[unwound\\]$")
        << strsignal(signal_number);
  }
}

// A read that waits (for the operator's next key, say) returns when the signal comes, instead
// of being restarted: the program wakes up to act on it.
TEST(EndingSignalsDeathTest, AWaitingReadReturnsWhenTheSignalComes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        handle_ending_signals();
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        std::thread sender([] {
          block_ending_signals_in_this_thread();  // the signal goes to the reading thread
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ::kill(::getpid(), SIGTERM);
        });
        char byte = 0;
        const ssize_t n = ::read(ends[0], &byte, 1);  // nobody writes: only the signal ends it
        const int error = errno;
        sender.join();
        if (n < 0 && error == EINTR) say("[read returned]");
        unwind_and_end();
      },
      testing::KilledBySignal(SIGTERM), "^\\[read returned\\]\\[unwound\\]$");
}

// Without handle_ending_signals (the data tool) the first hold installs the handler itself;
// a signal the program was started with ignored stays ignored.
TEST(EndingSignalsHeldDeathTest, TheFirstHoldInstallsTheHandlerAndKeepsIgnoredSignalsIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGTERM, SIG_DFL);
        {
          const EndingSignalsHeld held;
          raise(SIGHUP);
          raise(SIGTERM);
          say("[rest of the write]");
        }
        say("[after the hold]");
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^\\[rest of the write\\]$");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        {
          const EndingSignalsHeld held;
          raise(SIGHUP);
        }
        say("[after the hold]");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^\\[after the hold\\]$");
}

}  // namespace
}  // namespace renewals::platform
