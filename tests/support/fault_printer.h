// A printer device for the tests that passes every operation to another one, except the ones
// it was told to fail.
#pragma once

#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/printer_device.h"

namespace renewals::testing {

enum class PrinterOperation { write, end_job };

class FaultPrinter final : public platform::PrinterDevice {
 public:
  /// inner must outlive this object.
  explicit FaultPrinter(platform::PrinterDevice& inner) : inner_(inner) {}

  /// The nth operation of that kind (counted from 1, from this call on) fails once with
  /// OperationError(code); the operation is not passed on (a failed write sends nothing).
  /// Several faults may be pending at once.
  void fail(PrinterOperation operation, ErrorCode code, int nth = 1);

  /// One operation seen, passed on or failed.
  struct Event {
    PrinterOperation operation;
    bool failed;
  };
  /// Every operation seen, in order.
  const std::vector<Event>& events() const { return events_; }

  void write(std::string_view bytes) override;
  void end_job() override;

 private:
  struct Fault {
    PrinterOperation operation;
    ErrorCode code;
    int left;  ///< operations still to pass before this one fails
    bool fired = false;
  };

  /// Records the operation and throws if a fault is due for it.
  void check(PrinterOperation operation);

  platform::PrinterDevice& inner_;
  std::vector<Fault> faults_;
  std::vector<Event> events_;
};

}  // namespace renewals::testing
