// The printer device LPT1: a file, a device, or a command that receives the bytes.
#pragma once

#include <sys/types.h>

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
  /// Gives up the run's print job after the operator ended a failure of it: nothing more of
  /// it is sent (a command's copy of the job is thrown away, the command waited for), and the
  /// next write starts a new job. Reports nothing.
  virtual void abandon_job() {}
};

/// destination "|COMMAND": each job is piped into COMMAND run by /bin/sh -c.
/// Otherwise a path (file or device), opened for appending at the first write of a job
/// (created with mode 0644 less the umask), without waiting (a named pipe that nobody reads
/// is not ready), and never through a symbolic link of another user: only one of the
/// operator's or root's (LPT1.PRN -> /dev/usb/lp0), whose target is no link again. A path's
/// failures read as the path, a colon and the reason in words (platform/file_open.h):
///   LPT1.PRN: a link of another user        (24, cannot be opened; also "a link to a link",
///                                            "no such folder", "no permission")
///   /srv/spool/LPT1: nothing reads it        (24: a named pipe without its reader)
///   LPT1.PRN: the disk is full               (27: a printer file; a device: "out of paper")
///   /dev/usb/lp0: an input/output error      (25: any other failed write or close)
std::unique_ptr<PrinterDevice> open_printer(const std::string& destination);

/// Where a print command's job is kept while it runs, so that "R" can give a failed command
/// the whole job again: an unnamed file in the temporary folder ($TMPDIR, else /tmp).
class JobSpace {
 public:
  virtual ~JobSpace() = default;
  /// The folder the file is made in, named when it fails.
  virtual std::string folder() const = 0;
  /// A new unnamed file there, open for reading and writing: its descriptor, or -errno.
  virtual int make_file() = 0;
  /// As pwrite(2) on a file make_file gave.
  virtual ssize_t write_at(int fd, const char* bytes, std::size_t size, off_t at) = 0;
};

/// The temporary folder's JobSpace.
JobSpace& temporary_job_space();

/// open_printer, keeping a print command's job in space (which must outlive the device).
std::unique_ptr<PrinterDevice> open_printer_keeping_jobs_in(const std::string& destination, JobSpace& space);

}  // namespace renewals::platform
