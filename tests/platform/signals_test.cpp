// The ending signals held back around a write: delivered when the write is done, not before.
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace renewals::platform {
namespace {

volatile std::sig_atomic_t delivered = 0;
void count(int) { delivered = delivered + 1; }

TEST(EndingSignalsHeld, ASignalRaisedMeanwhileIsDeliveredAfterwards) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {}, before {};
    action.sa_handler = count;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(signal_number, &action, &before), 0);
    delivered = 0;
    {
      const EndingSignalsHeld held;
      raise(signal_number);
      EXPECT_EQ(delivered, 0) << signal_number << " was delivered in the middle of the write";
      {
        const EndingSignalsHeld nested;  // a write inside another keeps them held
      }
      EXPECT_EQ(delivered, 0) << signal_number;
    }
    EXPECT_EQ(delivered, 1) << signal_number << " was lost";
    sigaction(signal_number, &before, nullptr);
  }
}

}  // namespace
}  // namespace renewals::platform
