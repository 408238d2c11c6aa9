#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace renewals::platform {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// How many holds are open, and the signal noted (0: none). Set by the program's one thread
// and by the handler.
volatile std::sig_atomic_t holds = 0;
volatile std::sig_atomic_t noted_signal = 0;
// The program acts on a noted signal itself (handle_ending_signals).
volatile std::sig_atomic_t acted_on_by_program = 0;
bool installed = false;

void default_action(int signal_number) {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signal_number, &usual, nullptr);
}

void on_ending_signal(int signal_number) {
  if (holds > 0 || acted_on_by_program) {
    noted_signal = signal_number;
    return;
  }
  // Outside a hold of a program that does not act on the signal itself: its usual effect.
  // The signal is blocked while its handler runs: it is delivered, now with its default
  // action, when the handler returns.
  // The code the signal interrupted finds errno as it left it, whenever the signal's default
  // action comes.
  const int interrupted_errno = errno;
  default_action(signal_number);
  raise(signal_number);
  errno = interrupted_errno;
}

void install() {
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : ending_signals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting for the operator returns
  for (const int signal_number : ending_signals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  if (!installed) install();
  holds = holds + 1;
}

EndingSignalsHeld::~EndingSignalsHeld() {
  holds = holds - 1;
  if (holds == 0 && noted_signal != 0 && !acted_on_by_program) end_by_signal(noted_signal);
}

void handle_ending_signals() {
  acted_on_by_program = 1;
  install();
}

int ending_signal_noted() { return noted_signal; }

void throw_if_ending_signal() {
  if (noted_signal != 0 && holds == 0) throw EndingSignal(noted_signal);
}

void end_by_signal(int number) {
  default_action(number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);  // a signal that cannot end the program (never for these three)
}

void block_ending_signals_in_this_thread() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : ending_signals) sigaddset(&ending, signal_number);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

}  // namespace renewals::platform
