#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>

namespace renewals::platform {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// How many holds are open, and the signal that arrived during one (0: none). Set by the
// program's one thread and read by the handler.
volatile std::sig_atomic_t holds = 0;
volatile std::sig_atomic_t held_signal = 0;
void (*volatile ending_action)() noexcept = nullptr;
bool installed = false;

void on_ending_signal(int signal_number) {
  if (holds > 0) {
    held_signal = signal_number;
    return;
  }
  // The code the signal interrupted finds errno as it left it, whenever the signal's default
  // action comes.
  const int interrupted_errno = errno;
  if (ending_action != nullptr) ending_action();
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signal_number, &usual, nullptr);
  // The signal is blocked while its handler runs: it is delivered, now with its default
  // action, when the handler returns.
  raise(signal_number);
  errno = interrupted_errno;
}

void install() {
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : ending_signals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = SA_RESTART;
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
  if (holds == 0 && held_signal != 0) {
    const int signal_number = held_signal;
    held_signal = 0;
    raise(signal_number);
  }
}

void handle_ending_signals(void (*before_ending)() noexcept) {
  ending_action = before_ending;
  install();
}

void block_ending_signals_in_this_thread() {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : ending_signals) sigaddset(&ending, signal_number);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

}  // namespace renewals::platform
