/*
 * Collects written bytes in one string and throws on request. fail_next and fail_after share
 * failure_code_, so the later call sets the code for both.
 */
#include "support/captured_printer.h"

#include <algorithm>
#include <cassert>

namespace renewals::testing {

void CapturedPrinter::write(std::string_view bytes) {
  ++writes_;
  // After fail_after(2), two writes lower the count to 0; the third finds 0, fails and leaves -1,
  // which disarms it.
  if (writes_before_failure_ >= 0 && writes_before_failure_-- == 0) failures_left_ = std::max(failures_left_, 1);
  if (failures_left_ > 0) {
    // Used up before the throw, so a retry can succeed.
    --failures_left_;
    ++failed_writes_;
    throw OperationError(failure_code_, "captured printer: injected write failure");
  }
  bytes_.append(bytes);
}

void CapturedPrinter::end_job() {
  if (fail_end_job_) {
    fail_end_job_ = false;
    throw OperationError(end_job_code_, "captured printer: injected end-of-job failure");
  }
  ++end_jobs_;
}

void CapturedPrinter::fail_next(int n, ErrorCode code) {
  assert(n >= 0 && "a count of writes");
  failures_left_ = n;
  failure_code_ = code;
}

void CapturedPrinter::fail_after(int writes, ErrorCode code) {
  assert(writes >= 0 && "a count of writes");
  writes_before_failure_ = writes;
  failure_code_ = code;
}

void CapturedPrinter::fail_next_end_job(ErrorCode code) {
  fail_end_job_ = true;
  end_job_code_ = code;
}

}  // namespace renewals::testing
