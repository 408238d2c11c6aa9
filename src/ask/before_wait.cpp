/*
 * Runs the current hook before a wait; Handed objects chain the hooks they replace.
 */
#include "ask/before_wait.h"

#include <utility>

namespace renewals::ask {

void Waits::before_waiting() {
  if (hook_ == nullptr || held_) return;
  const platform::ScopedFlag running(held_);
  hook_->settle();
}

Waits::Handed::Handed(Waits& waits, BeforeWait& hook) : waits_(waits), before_(std::exchange(waits.hook_, &hook)) {}

// Needs last-in, first-out destruction, or a replaced hook comes back.
Waits::Handed::~Handed() { waits_.hook_ = before_; }

}  // namespace renewals::ask
