/*
 * Sits in front of a printer device, counts the operations on their way to it and throws in place
 * of each one that a fault is due for.
 */
#include "support/fault_printer.h"

#include <cassert>

namespace renewals::testing {

void FaultPrinter::fail(PrinterOperation operation, ErrorCode code, int nth) {
  assert(nth >= 1 && "operations are counted from 1");
  faults_.push_back(Fault{operation, code, nth - 1});
}

void FaultPrinter::write(std::string_view bytes) {
  check(PrinterOperation::write);
  inner_.write(bytes);
}

void FaultPrinter::end_job() {
  check(PrinterOperation::end_job);
  inner_.end_job();
}

void FaultPrinter::check(PrinterOperation operation) {
  Fault* due = nullptr;
  for (Fault& fault : faults_) {
    if (fault.fired || fault.operation != operation) continue;
    // Faults not yet due count down even when another fires: left 0 and left 1 fail the first and
    // second writes. Two due together fire one per operation.
    if (fault.left > 0) {
      --fault.left;
    } else if (due == nullptr) {
      due = &fault;
    }
  }
  events_.push_back(Event{operation, due != nullptr});
  if (due == nullptr) return;
  due->fired = true;
  throw OperationError(due->code, operation == PrinterOperation::write ? "injected printer write failure"
                                                                       : "injected end-of-job failure");
}

}  // namespace renewals::testing
