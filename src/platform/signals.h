// The signals that end the program at the operator's or the system's request, held back while
// a record or a printer page is being written.
#pragma once

#include <signal.h>

namespace renewals::platform {

/// While an object lives, SIGINT, SIGTERM and SIGHUP are held back (blocked); one that arrived
/// meanwhile is delivered when the object goes, with its usual effect (the program ends, the
/// terminal restored). So a program ended by one never leaves a record or a page half written.
/// Only around writes that cannot block for long: a regular file's, or a page handed to a pipe.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace renewals::platform
