// The one error recovery of the program: every operation that can fail runs through it.
#pragma once

#include <exception>
#include <utility>

#include "ask/locations.h"
#include "ask/screen.h"
#include "platform/error.h"

namespace renewals::ask {

/// The operator answered "E" to the error line: the run is abandoned. Unwinds to the mode
/// menu; the open files are closed by their owners on the way.
class RunAbandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "run abandoned"; }
};

class Recovery {
 public:
  explicit Recovery(Screen& screen) : screen_(screen) {}

  /// Runs op. When it throws OperationError the error line is shown on row 25 and the
  /// operator answers: "R" runs op again (until it succeeds or the operator ends), "E" throws
  /// RunAbandoned, anything else shows the error line again. Returns what op returns.
  template <class Op>
  decltype(auto) run(Location location, Op&& op) {
    for (;;) {
      try {
        return std::forward<Op>(op)();
      } catch (const OperationError& error) {
        report(location, error.code());
      }
    }
  }

  /// Shows the error line for a failure that has already happened and waits for "R" or "E"
  /// as run() does; returns on "R", throws RunAbandoned on "E".
  void report(Location location, ErrorCode code);

  /// How many times the error line was shown (each failure, each repeat of the line).
  int reports() const { return reports_; }

 private:
  Screen& screen_;
  int reports_ = 0;
};

}  // namespace renewals::ask
