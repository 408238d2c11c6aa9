// The one failure of the preview: a PDF, a PNG sheet, a picture, a stationery file or the
// printer's kept bytes that could not be written or read.
#pragma once

#include <string>

#include "platform/error.h"

namespace renewals::preview {

/// A failure of the preview, worded as the operator is shown it ("cannot write out.pdf: No
/// space left on device"), with the errno of the system call that failed (0 when the failure
/// was not a system call's: a damaged picture, a wrong form description, no sheet). Its code
/// is the errno's: disk_full for a full disk, a quota or a file too large, file_not_found for
/// a missing file or folder, permission_denied for a refusal, device_io for anything else.
/// Thrown where the failure is found; the callers that have no error line (the program's
/// --preview, its stationery read at start-up, the tool renewals-preview) report its message.
class PreviewError : public OperationError {
 public:
  explicit PreviewError(const std::string& what, int error_number = 0);
  /// A failure of the platform worded for the preview: its code kept, no errno.
  PreviewError(const std::string& what, const OperationError& cause);
  int error_number() const noexcept { return error_number_; }

 private:
  int error_number_;
};

}  // namespace renewals::preview
