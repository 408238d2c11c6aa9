// The signals that end the program at the operator's or the system's request (SIGINT, SIGTERM,
// SIGHUP), held back while a record or a printer page is being written.
#pragma once

namespace renewals::platform {

/// While an object lives, SIGINT, SIGTERM and SIGHUP are held back: one that arrives meanwhile
/// is noted, and acted on when the last such object goes. So a program ended by one never
/// leaves a record or a page half written. Only around writes that cannot block for long: a
/// regular file's, or a page handed to a pipe.
///
/// Holding costs no system call: the program's own handler of those signals does the holding
/// (installed by the first hold when handle_ending_signals has not been called). Without
/// handle_ending_signals (the data tool) a signal held back ends the program, with the
/// signal's usual effect, when the last hold goes, and one outside a hold ends it at once. A
/// signal that the program was started with ignored stays ignored.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

/// Thrown on the program's thread by throw_if_ending_signal once an ending signal has been
/// noted: the program unwinds to main, which ends it by the same signal (end_by_signal). On the
/// way every part gives back what it holds: the terminal is restored, the history commits what
/// it was handed and records the run's end. Not a std::exception, so that no handler of
/// failures takes it for one.
class EndingSignal {
 public:
  explicit EndingSignal(int number) : number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

/// Installs the handler of SIGINT, SIGTERM and SIGHUP for a program that acts on them on its
/// own thread: the handler only notes the signal (it is async-signal-safe), and a read or a
/// write that the signal interrupts returns with EINTR (no SA_RESTART), so that a program
/// waiting for the operator wakes up. The program then looks with throw_if_ending_signal.
void handle_ending_signals();

/// The ending signal noted and not yet acted on; 0: none.
int ending_signal_noted();

/// Throws EndingSignal when an ending signal has been noted and no hold is open (a write held
/// back is finished first). Where the program waits for the operator, and between tenants.
void throw_if_ending_signal();

/// Ends the program by signal number with the signal's default action, as if the signal had
/// ended it: the exit status its parent sees is the signal's.
[[noreturn]] void end_by_signal(int number);

/// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, so that a helper thread never
/// takes them: they go to the program's own thread, which holds them around its writes.
void block_ending_signals_in_this_thread();

}  // namespace renewals::platform
