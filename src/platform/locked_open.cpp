/*
 * Turns opens and whole-file locks into either a usable descriptor or an exception. open_regular
 * builds on open_regular_if_present, which hands back a missing file as an ordinary result and
 * throws the rest through throw_open_failure. Locking is a second step on the descriptor they
 * return: lock_or_throw closes it before throwing, so its caller must not close it again.
 */
#include "platform/locked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/record_file.h"

namespace renewals::platform {

bool is_missing(int err) {
  return err == ENOENT || err == ENOTDIR || err == no_such_folder || err == link_to_missing_file;
}

ErrorCode open_error_code(int err) {
  if (is_missing(err)) return ErrorCode::file_not_found;
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case link_of_another_user:
    case link_to_link:
    case held_by_another_program: return ErrorCode::permission_denied;
    default: return ErrorCode::device_io;
  }
}

ErrorCode write_error_code(int err) {
  return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? ErrorCode::disk_full : ErrorCode::device_io;
}

void throw_open_failure(const std::string& path, int err) {
  // A folder opened with O_RDWR fails with EISDIR; with O_RDONLY it opens, and the S_ISREG check
  // in open_regular_if_present turns it away.
  if (err == not_regular_file || err == EISDIR) throw NotRegularFile(path);
  throw OperationError(open_error_code(err), failure_of(path, err));
}

int lock_whole_file(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  // An F_OFD lock belongs to this open, not to the process: closing another descriptor of the same
  // file does not drop it.
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
  return errno == EAGAIN || errno == EACCES ? held_by_another_program : errno;
}

Opened open_regular_if_present(const std::string& path, int access, Links links) {
  const Opened opened = open_file(path, access | O_NONBLOCK, 0, links);
  if (opened.fd < 0) {
    if (!is_missing(opened.error)) throw_open_failure(path, opened.error);
    return opened;
  }
  struct stat st {};
  // Asked of the descriptor, not the path, so the answer is about the very file that was opened.
  if (::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened.fd);
    throw NotRegularFile(path);
  }
  // Reads wait again: the file's status flags are those it was opened with, less O_NONBLOCK
  // (no F_GETFL first).
  ::fcntl(opened.fd, F_SETFL, access & ~O_NONBLOCK);
  return opened;
}

int open_regular(const std::string& path, int access, Links links) {
  const Opened opened = open_regular_if_present(path, access, links);
  if (opened.fd < 0) throw_open_failure(path, opened.error);
  return opened.fd;
}

void lock_or_throw(int fd, short type, const std::string& path) {
  if (const int err = lock_whole_file(fd, type); err != 0) {
    ::close(fd);
    const ErrorCode code = err == held_by_another_program ? ErrorCode::permission_denied : ErrorCode::device_io;
    throw OperationError(code, failure_of(path, err));
  }
}

}  // namespace renewals::platform
