// The printer of the tests: keeps every byte sent, and fails on request.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/printer_device.h"

namespace renewals::testing {

class CapturedPrinter final : public platform::PrinterDevice {
 public:
  /// Appends the bytes, or throws OperationError(code) while failures are pending; a failed
  /// write adds nothing.
  void write(std::string_view bytes) override;
  /// Counts the job end, or throws while an end-of-job failure is pending.
  void end_job() override;
  /// Counts the job given up (what reached the printer stays).
  void abandon_job() override { ++abandoned_jobs_; }

  /// The next n writes fail with code.
  void fail_next(int n, ErrorCode code);
  /// The write after the next `writes` writes fails once with code (0: the next one).
  void fail_after(int writes, ErrorCode code);
  /// The next end_job fails with code.
  void fail_next_end_job(ErrorCode code);

  /// Every byte that reached the printer, over all jobs.
  const std::string& bytes() const { return bytes_; }
  /// Forgets the bytes received so far (the counters stay).
  void clear() { bytes_.clear(); }
  /// Calls of write, the failed ones included.
  int writes() const { return writes_; }
  int failed_writes() const { return failed_writes_; }
  /// Calls of end_job that succeeded.
  int end_jobs() const { return end_jobs_; }
  /// Calls of abandon_job.
  int abandoned_jobs() const { return abandoned_jobs_; }

 private:
  std::string bytes_;
  int writes_ = 0;
  int failed_writes_ = 0;
  int end_jobs_ = 0;
  int abandoned_jobs_ = 0;
  int failures_left_ = 0;
  int writes_before_failure_ = -1;  ///< fail_after: writes still to pass, -1 when none asked
  ErrorCode failure_code_ = ErrorCode::printer_timeout;
  bool fail_end_job_ = false;
  ErrorCode end_job_code_ = ErrorCode::printer_fault;
};

}  // namespace renewals::testing
