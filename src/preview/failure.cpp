/*
 * Sorts the errno of a failed system call into the few codes an OperationError carries, or takes
 * over the code of a platform failure.
 */
#include "preview/failure.h"

#include <cerrno>

namespace renewals::preview {

namespace {

ErrorCode code_of(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorCode::disk_full;
    case ENOENT:
    case ENOTDIR: return ErrorCode::file_not_found;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorCode::permission_denied;
    // Also reached by error number 0, so a failure without a system call is reported as device_io.
    default: return ErrorCode::device_io;
  }
}

}  // namespace

PreviewError::PreviewError(const std::string& what, int error_number)
    : OperationError(code_of(error_number), what), error_number_(error_number) {}

PreviewError::PreviewError(const std::string& what, const OperationError& cause)
    : OperationError(cause.code(), what), error_number_(0) {}

}  // namespace renewals::preview
