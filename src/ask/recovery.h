// The one error recovery of the program: every operation that can fail runs through it.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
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

/// A failure to inject, for tests: the occurrence-th execution (from 1) of the operation at
/// location fails once with code before the operation runs.
struct InjectedFault {
  Location location;
  int occurrence = 1;
  ErrorCode code = ErrorCode::device_io;
};

class Recovery {
 public:
  explicit Recovery(Screen& screen) : screen_(screen) {}

  /// Runs op. When it throws OperationError the error line is shown on row 25 and the
  /// operator answers: "R" runs op again (until it succeeds or the operator ends), "E" throws
  /// RunAbandoned, anything else shows the error line again. Returns what op returns.
  template <class Op>
  decltype(auto) run(Location location, Op&& op) {
    if (observer_) observer_(location);
    for (;;) {
      try {
        check_injected(location);
        return std::forward<Op>(op)();
      } catch (const OperationError& error) {
        report(location, error.code());
      }
    }
  }

  /// Shows the error line for a failure that has already happened and waits for "R" or "E"
  /// as run() does; returns on "R", throws RunAbandoned on "E".
  void report(Location location, ErrorCode code);

  void inject(InjectedFault fault) {
    fault_ = fault;
    seen_ = 0;
  }

  /// Calls observer with the location of every operation that run() is given, once per
  /// operation (a retry is not counted again). For the tests' trace of a run.
  void observe(std::function<void(Location)> observer) { observer_ = std::move(observer); }

  /// How many times the error line was shown (each failure, each repeat of the line).
  int reports() const { return reports_; }

 private:
  void check_injected(Location location);

  Screen& screen_;
  std::optional<InjectedFault> fault_;
  std::function<void(Location)> observer_;
  int seen_ = 0;
  int reports_ = 0;
};

}  // namespace renewals::ask
