// The one error recovery of the program: every operation that can fail runs through it.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "ask/before_wait.h"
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

/// A failure that the operator gave up with "E".
struct Failure {
  Location location;
  ErrorCode code;
  std::string words;  ///< the failed operation's own words: its file or printer, and why
};

class Recovery {
 public:
  /// waits: what is settled before the error line waits for the operator's answer.
  Recovery(Screen& screen, Waits& waits) : screen_(screen), waits_(waits) {}

  /// Runs op. When it throws OperationError the error line is shown on row 25 and the
  /// operator answers: "R" runs op again (until it succeeds or the operator ends), "E" throws
  /// RunAbandoned, anything else shows the error line again. Returns what op returns.
  template <class Op>
  decltype(auto) run(Location location, Op&& op) {
    for (;;) {
      try {
        return std::forward<Op>(op)();
      } catch (const OperationError& error) {
        report(location, error);
      }
    }
  }

  /// Shows the error line for a failure that has already happened and waits for "R" or "E"
  /// as run() does; returns on "R", throws RunAbandoned on "E". On a real screen the error's
  /// own words (its what(): the file or printer, and why) are shown on row 24 while the line
  /// is up, the rest of row 25 is blank, and both rows show again what they showed before
  /// once the operator has answered "R" or "E". Without a real screen the words go to the
  /// terminal's diagnostics, once for each failure, and the screen is as the error line
  /// alone leaves it.
  void report(Location location, const OperationError& error);

  /// The waits of the session this recovery asks in: where run control hands its hook down
  /// and holds it back.
  Waits& waits() { return waits_; }

  /// How many times the error line was shown (each failure, each repeat of the line).
  int reports() const { return reports_; }

  /// The failure of the last "E", none before the first.
  const std::optional<Failure>& abandoned() const { return abandoned_; }

 private:
  /// The words of a failure on row 24, from column 15 where they fit.
  void show_words(const std::string& words);

  Screen& screen_;
  Waits& waits_;
  int reports_ = 0;
  std::optional<Failure> abandoned_;
};

}  // namespace renewals::ask
