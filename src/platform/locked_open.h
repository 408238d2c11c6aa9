// The opening and locking of the office's shared files (private to the record files and the
// whole-file writer), and the one mapping of their failures to the operator's error codes.
#pragma once

#include <string>

#include "platform/error.h"
#include "platform/file_open.h"

namespace renewals::platform {

/// The code of a failed open (an errno value or a Refusal): a missing file, folder or link
/// target is file_not_found; a refusal, a lock held or a read-only disk is permission_denied;
/// anything else device_io.
ErrorCode open_error_code(int err);

/// The code of a failed write, reservation or flush: disk_full for a full disk, a quota used
/// up or a file too large; anything else device_io.
ErrorCode write_error_code(int err);

/// Throws the failure of an open of path: NotRegularFile for a folder, a named pipe or a
/// device, else OperationError with open_error_code(err), worded by failure_of.
[[noreturn]] void throw_open_failure(const std::string& path, int err);

/// Locks the whole file, however long it grows, without waiting: type F_RDLCK (shared) or
/// F_WRLCK (exclusive). Returns 0, or the errno of the refusal (held_by_another_program for
/// a lock that another program holds).
int lock_whole_file(int fd, short type);

/// Whether an open's failure means that nothing is at the path (ENOENT, ENOTDIR,
/// no_such_folder, link_to_missing_file).
bool is_missing(int err);

/// Opens path for reading (O_RDONLY) or for reading and writing (O_RDWR, with links as
/// given) without waiting on a named pipe or a device, checks that it is a regular file,
/// and clears O_NONBLOCK again. A missing file is an ordinary outcome: fd -1 with its reason
/// (is_missing(error)). Every other failure throws (throw_open_failure).
Opened open_regular_if_present(const std::string& path, int access, Links links);

/// The same, with a missing file thrown as every other failure (file_not_found).
int open_regular(const std::string& path, int access, Links links);

/// Locks the file open as fd as the convention says, or closes it and throws
/// (permission_denied when another program holds the lock, else device_io).
void lock_or_throw(int fd, short type, const std::string& path);

}  // namespace renewals::platform
