// The signals that end the program at the operator's or the system's request, held back while
// a record or a printer page is being written.
#pragma once

namespace renewals::platform {

/// While an object lives, SIGINT, SIGTERM and SIGHUP are held back: one that arrives meanwhile
/// is noted, and raised again when the last such object goes, with its usual effect (the
/// program ends, the terminal restored). So a program ended by one never leaves a record or a
/// page half written. Only around writes that cannot block for long: a regular file's, or a
/// page handed to a pipe.
///
/// Holding costs no system call: the program's own handler of those signals does the holding
/// (installed by the first hold when handle_ending_signals has not been called). A signal that
/// the program was started with ignored stays ignored.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

/// Installs the handler of SIGINT, SIGTERM and SIGHUP: outside a hold it calls before_ending
/// (when given; it runs in the signal handler) and then ends the program by the same signal
/// with its default action; inside a hold it notes the signal for the end of the hold.
void handle_ending_signals(void (*before_ending)() noexcept);

/// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, so that a helper thread never
/// takes them: they go to the program's own thread, which holds them around its writes.
void block_ending_signals_in_this_thread();

}  // namespace renewals::platform
