// What run control settles before the program waits for the operator during a run, handed
// down to the answer primitives and the recovery.
#pragma once

#include "ask/before_wait.h"
#include "ask/recovery.h"
#include "run/open_files.h"

namespace renewals::run {

/// While it lives (a run's scan), every wait for the operator is preceded by OpenFiles::settle:
/// the records handed over are written and every row handed to the history committed. A wait
/// inside it, and a wait while the files or the history hold it back, settles nothing.
class SettleBeforeWaiting final : public ask::BeforeWait {
 public:
  SettleBeforeWaiting(OpenFiles& open, ask::Recovery& recovery)
      : open_(open), recovery_(recovery), handed_(recovery.waits(), *this) {}
  SettleBeforeWaiting(const SettleBeforeWaiting&) = delete;
  SettleBeforeWaiting& operator=(const SettleBeforeWaiting&) = delete;

  void settle() override { open_.settle(recovery_); }

 private:
  OpenFiles& open_;
  ask::Recovery& recovery_;
  ask::Waits::Handed handed_;
};

}  // namespace renewals::run
