/*
 * Keeps a process-wide list of database paths, each with the reference it is judged by, and routes
 * SQLite's opens through a check against it. A TrustedFiles object holds an entry for its
 * lifetime; sqlite_open looks up each name and hands a match to open_checked, which open_trusted
 * also uses. The object must exist before its database is opened, since sqlite_open passes an
 * unlisted name to plain open. A mutex guards the list, but a refusal's reason is kept per thread,
 * so take_refusal must run on the thread whose open failed.
 */
#include "history/trusted_open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace renewals::history::detail {

namespace {

// The id tells apart two registrations of one path, so that each destructor removes only its own.
struct Registered {
  std::uint64_t id;
  std::string path;
  Reference reference;
};

std::mutex registry_mutex;
std::vector<Registered> registry;
std::uint64_t next_id = 1;

thread_local std::optional<std::string> last_refusal;

constexpr std::array<std::string_view, 4> suffixes = {"", "-journal", "-wal", "-shm"};

/// The reference of a registered file: the database's or one of its side files'.
std::optional<Reference> reference_for(std::string_view name) {
  const std::lock_guard lock(registry_mutex);
  // Newest first: of two registrations of one path the later decides, and the earlier applies
  // again once that is gone.
  for (auto entry = registry.rbegin(); entry != registry.rend(); ++entry) {
    if (!name.starts_with(entry->path)) continue;
    const std::string_view rest = name.substr(entry->path.size());
    for (const std::string_view suffix : suffixes) {
      // Returned as a copy, so the caller can use it after the lock is released and the entry
      // erased.
      if (rest == suffix) return entry->reference;
    }
  }
  return std::nullopt;
}

std::string name_part(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int refuse(const char* path, const std::string& why) {
  last_refusal = name_part(path) + ": " + why;
  // Set last, because building the text above may itself change errno.
  errno = EPERM;
  return -1;
}

int open_checked(const char* path, int flags, int mode, const Reference& reference);

int sqlite_open(const char* path, int flags, int mode) {
  if (const auto reference = reference_for(path)) return open_checked(path, flags, mode, *reference);
  return ::open(path, flags, mode);
}

}  // namespace

void install_trusted_open() {
  // Runs once even when several threads arrive together. The result is kept, so after a failure
  // every later call throws too.
  static const bool installed = [] {
    sqlite3_initialize();
    sqlite3_vfs* unix_vfs = sqlite3_vfs_find("unix");
    // xSetSystemCall exists only from version 3 of the VFS structure, so the version must be
    // tested before the member is read.
    if (unix_vfs == nullptr || unix_vfs->iVersion < 3 || unix_vfs->xSetSystemCall == nullptr) return false;
    return unix_vfs->xSetSystemCall(unix_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&sqlite_open)) == SQLITE_OK;
  }();
  if (!installed) {
    throw OperationError(ErrorCode::device_io,
                         "the history's files cannot be checked: SQLite's open cannot be replaced");
  }
}

TrustedFiles::TrustedFiles(std::string path, const Reference& reference) {
  const std::lock_guard lock(registry_mutex);
  id_ = next_id++;
  registry.push_back({id_, std::move(path), reference});
}

TrustedFiles::~TrustedFiles() {
  const std::lock_guard lock(registry_mutex);
  std::erase_if(registry, [&](const Registered& entry) { return entry.id == id_; });
}

int open_trusted(const char* path, int flags, int mode) {
  const std::optional<Reference> reference = reference_for(path);
  if (!reference) return refuse(path, "not a file of the history");
  return open_checked(path, flags, mode, *reference);
}

namespace {

int open_checked(const char* path, int flags, int mode, const Reference& reference) {
  const int wanted = flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = -1;
  bool created = false;
  // Another process may create or remove the file between the two opens. EEXIST from the second
  // therefore leads back to the first, and the bound keeps such a race from looping for ever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = ::open(path, wanted & ~(O_CREAT | O_EXCL), mode);
    if (fd >= 0 || errno != ENOENT || (flags & O_CREAT) == 0) break;
    // Missing: made here, by this program alone, whatever appears at its name meanwhile.
    fd = ::open(path, wanted | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      created = true;
      break;
    }
    if (errno != EEXIST) break;
  }
  if (fd < 0) {
    // O_NOFOLLOW reports a link at the last part of the path this way. Other errors go back to the
    // caller with errno as open left it.
    if (errno == ELOOP) return refuse(path, "a symbolic link");
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved because close may overwrite it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (created) {
    // The office's group where the operator may give it, and its bits for group and others.
    if (reference.table && st.st_gid != reference.group && ::fchown(fd, static_cast<uid_t>(-1), reference.group) == 0) {
      // Kept in step for creation_mode, which gives group write only for the table's group. If
      // fchown fails, the file keeps its group and goes without that bit.
      st.st_gid = reference.group;
    }
    ::fchmod(fd, creation_mode(reference, st.st_gid));
    // Read again so that distrust judges the owner, group and mode the file really ended up with.
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  if (auto why = distrust(st, reference)) {
    ::close(fd);
    return refuse(path, *why);
  }
  // Needed only while opening; the caller gets a blocking descriptor unless it asked for the flag.
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::optional<std::string> take_refusal() { return std::exchange(last_refusal, std::nullopt); }

}  // namespace renewals::history::detail
