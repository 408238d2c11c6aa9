#include "platform/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/descriptor.h"
#include "platform/retrying_io.h"

namespace renewals::platform {

namespace {

int openat_retrying(int dir, const char* name, int flags, mode_t mode) {
  return retrying_interrupted([&] { return ::openat(dir, name, flags, mode); });
}

// The target of the symbolic link open as link (an O_PATH descriptor), or nothing when it
// cannot be read.
bool read_link(int link, std::size_t size_hint, std::string& target) {
  // readlinkat cuts a long target without reporting an error, so only a result shorter than the
  // buffer proves it whole. A size hint of 10 gives 12 bytes; a result of 12 doubles the buffer to
  // 24.
  std::vector<char> buffer(size_hint + 2);
  for (int round = 0; round < 4; ++round) {
    const ssize_t n = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);  // the link grew meanwhile
  }
  return false;
}

Opened failed(int error) { return {-1, error}; }

}  // namespace

Opened open_file(const std::string& path, int flags, mode_t mode, Links links) {
  flags |= O_CLOEXEC | O_NOCTTY;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    // The path names a folder: opened as it is (and found to be no regular file).
    const int fd = openat_retrying(AT_FDCWD, path.c_str(), flags, mode);
    return fd >= 0 ? Opened{fd, 0} : failed(errno);
  }
  // The usual case first, in one system call: the file itself at the path (for a file written,
  // no link at its name: O_NOFOLLOW), its folder part resolved as the folder's own open would.
  // Anything else (a link at the name, a missing file or folder, a refusal) is looked at again
  // through the folder, which tells the reason and follows a link only by the rule.
  const int direct = openat_retrying(AT_FDCWD, path.c_str(), links == Links::follow ? flags : flags | O_NOFOLLOW, mode);
  if (direct >= 0) return {direct, 0};
  const int error = errno;

  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (links == Links::follow) {
    // Links followed, the path was opened as it is: the folder is looked at only to word a
    // missing file's failure (its file, or the folder itself, missing).
    if (error == ENOTDIR) return failed(no_such_folder);
    if (error != ENOENT) return failed(error);
    const Descriptor dir(openat_retrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (dir.get() < 0) return failed(errno == ENOENT || errno == ENOTDIR ? no_such_folder : errno);
    return failed(ENOENT);
  }
  const Descriptor dir(openat_retrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.get() < 0) return failed(errno == ENOENT || errno == ENOTDIR ? no_such_folder : errno);

  return open_file_at(dir.get(), name, flags, mode, links);
}

Opened open_file_at(int dir, const std::string& name, int flags, mode_t mode, Links links) {
  flags |= O_CLOEXEC | O_NOCTTY;
  if (links == Links::follow) {
    const int fd = openat_retrying(dir, name.c_str(), flags, mode);
    if (fd >= 0) return {fd, 0};
    return failed(errno == ENOTDIR ? no_such_folder : errno);
  }

  // A name that another program renames or replaces while it is looked at is looked at again.
  for (int round = 0; round < 8; ++round) {
    const int fd = openat_retrying(dir, name.c_str(), flags | O_NOFOLLOW, mode);
    if (fd >= 0) return {fd, 0};
    if (errno != ELOOP) return failed(errno);

    // The name is a symbolic link: the link itself, not its name, from here on.
    const Descriptor link(openat_retrying(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    if (link.get() < 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      return failed(errno);
    }
    struct stat st {};
    if (::fstat(link.get(), &st) != 0) return failed(errno);
    if (!S_ISLNK(st.st_mode)) continue;  // replaced by a file meanwhile
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return failed(link_of_another_user);
    std::string target;
    if (!read_link(link.get(), static_cast<std::size_t>(st.st_size), target)) return failed(errno);
    const int opened = openat_retrying(dir, target.c_str(), flags | O_NOFOLLOW, mode);
    if (opened >= 0) return {opened, 0};
    const int error = errno;
    if (error == ELOOP) {
      struct stat at_target {};
      if (::fstatat(dir, target.c_str(), &at_target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(at_target.st_mode)) {
        return failed(link_to_link);
      }
    }
    if (error == ENOENT && (flags & O_CREAT) == 0) return failed(link_to_missing_file);
    return failed(error == ENOTDIR ? no_such_folder : error);
  }
  return failed(ELOOP);
}

Opened open_folder(const std::string& path) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name == "/") {
    const int fd = openat_retrying(AT_FDCWD, trimmed.empty() ? "." : trimmed.c_str(), flags, 0);
    if (fd >= 0) return {fd, 0};
    return failed(errno == ENOENT ? no_such_folder : errno == ENOTDIR ? not_a_folder : errno);
  }
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
  const Descriptor dir(openat_retrying(AT_FDCWD, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.get() < 0) return failed(errno == ENOENT || errno == ENOTDIR ? no_such_folder : errno);

  for (int round = 0; round < 8; ++round) {
    const int fd = openat_retrying(dir.get(), name.c_str(), flags | O_NOFOLLOW, 0);
    if (fd >= 0) return {fd, 0};
    if (errno == ENOENT) return failed(no_such_folder);
    // O_DIRECTORY with O_NOFOLLOW refuses a link as no folder: the link itself, from here on.
    if (errno != ENOTDIR && errno != ELOOP) return failed(errno);
    const Descriptor link(openat_retrying(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    if (link.get() < 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      return failed(errno);
    }
    struct stat st {};
    if (::fstat(link.get(), &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) continue;  // made a folder meanwhile
    if (!S_ISLNK(st.st_mode)) return failed(not_a_folder);
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return failed(link_of_another_user);
    std::string target;
    if (!read_link(link.get(), static_cast<std::size_t>(st.st_size), target)) return failed(errno);
    const int opened = openat_retrying(dir.get(), target.c_str(), flags | O_NOFOLLOW, 0);
    if (opened >= 0) return {opened, 0};
    const int error = errno;
    if (error == ENOENT) return failed(no_such_folder);
    if (error == ENOTDIR || error == ELOOP) {
      struct stat at_target {};
      if (::fstatat(dir.get(), target.c_str(), &at_target, AT_SYMLINK_NOFOLLOW) != 0) return failed(no_such_folder);
      return failed(S_ISLNK(at_target.st_mode) ? link_to_link : not_a_folder);
    }
    return failed(error);
  }
  return failed(ELOOP);
}

std::string reason_in_words(int error) {
  switch (error) {
    case no_such_folder: return "no such folder";
    case link_of_another_user: return "a link of another user";
    case link_to_link: return "a link to a link";
    case link_to_missing_file: return "a link to a missing file";
    case not_regular_file: return "not a regular file";
    case held_by_another_program: return "held by another program";
    case not_a_folder: return "not a folder";
    case ENOENT: return "no such file";
    case ENOTDIR: return "no such folder";
    case EACCES:
    case EPERM: return "no permission";
    case EROFS: return "a read-only disk";
    case ETXTBSY: return "held by a running program";
    case EISDIR: return "not a regular file";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is too large";
    case EIO: return "an input/output error";
    case EMFILE:
    case ENFILE: return "too many open files";
    case ENAMETOOLONG: return "the name is too long";
    case ENXIO:
    case ENODEV: return "no such device";
    case ELOOP: return "too many links";
    default: break;
  }
  std::string words = std::strerror(error);
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

std::string failure_of(const std::string& path, int error) { return path + ": " + reason_in_words(error); }

}  // namespace renewals::platform
