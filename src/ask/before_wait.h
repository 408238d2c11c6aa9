// The one seam for what the program does before it waits for the operator: run control hands
// a hook down, and the answer primitives and the error line of the recovery run it before
// they wait.
#pragma once

#include "platform/scoped_flag.h"

namespace renewals::ask {

/// What is done before the program waits for the operator. Run control implements it (a run's
/// records handed over are written and its history committed, so that an end at the wait
/// loses none of them); this layer knows only that it exists.
class BeforeWait {
 public:
  /// May go through the recovery: its error line, a wait too, settles nothing more.
  virtual void settle() = 0;

 protected:
  ~BeforeWait() = default;
};

/// Where the waits find the hook. One a session, shared by its answer primitives and its
/// recovery; empty until run control hands a hook down.
///
/// The hook runs before a wait unless it is held back: while it runs (a wait inside it, the
/// error line of a failure it meets, runs it not again), and while run control works on what
/// it settles (writes the records, reports a failure of the history) and has raised hold().
class Waits {
 public:
  Waits() = default;
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  /// Called before every wait: runs the hook handed down, unless there is none or it is
  /// held back. What the hook throws goes to the caller.
  void before_waiting();

  /// A hook handed down: the one the waits run while this lives; the hook handed before it
  /// comes back when it goes.
  class Handed {
   public:
    Handed(Waits& waits, BeforeWait& hook);
    ~Handed();
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;

   private:
    Waits& waits_;
    BeforeWait* before_;
  };

  /// While the guard lives, the waits settle nothing. Guards nest.
  [[nodiscard]] platform::ScopedFlag hold() { return platform::ScopedFlag(held_); }

 private:
  BeforeWait* hook_ = nullptr;
  bool held_ = false;
};

}  // namespace renewals::ask
