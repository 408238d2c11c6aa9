// The printer device LPT1: a file, a device, or a command that receives the bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace renewals::platform {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  /// Sends bytes unchanged. Either all of them reach the device or OperationError with a
  /// printer code (24 to 27) is thrown; on a retry the caller sends the same bytes again.
  virtual void write(std::string_view bytes) = 0;
  /// Ends the run's print job: a pipe to a command is closed and the command waited for; a
  /// file or device is closed. The next write opens it again. Throws OperationError.
  virtual void end_job() = 0;
};

/// destination "|COMMAND": each job is piped into COMMAND run by /bin/sh -c.
/// Otherwise a path (file or device), opened for appending at the first write of a job.
std::unique_ptr<PrinterDevice> open_printer(const std::string& destination);

}  // namespace renewals::platform
