// The ending signals held back around a write: delivered when the write is done, not before,
// and with their usual effect (the action before ending, then the end by that signal).
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace renewals::platform {
namespace {

void say(const char* text) {
  const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(written);
}

void note_ending() noexcept { say("[ending]"); }

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

TEST(EndingSignalsHeldDeathTest, ASignalRaisedInAHoldEndsTheProgramWhenTheLastHoldEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : ending_signals) {
    EXPECT_EXIT(
        {
          handle_ending_signals(note_ending);
          {
            const EndingSignalsHeld held;
            raise(signal_number);
            say("[rest of the write]");
            {
              const EndingSignalsHeld nested;  // a write inside another keeps it held
            }
            say("[after the nested hold]");
          }
          say("[after the hold]");
          std::_Exit(0);
        },
        testing::KilledBySignal(signal_number), "\\[rest of the write\\]\\[after the nested hold\\]\\[ending\\]$")
        << strsignal(signal_number);
  }
}

TEST(EndingSignalsHeldDeathTest, OutsideAHoldASignalEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal_number : ending_signals) {
    EXPECT_EXIT(
        {
          handle_ending_signals(note_ending);
          { const EndingSignalsHeld done; }
          raise(signal_number);
          say("[went on]");
          std::_Exit(0);
        },
        testing::KilledBySignal(signal_number), "^\\[ending\\]$")
        << strsignal(signal_number);
  }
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
