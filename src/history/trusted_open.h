// Private to the history: every file SQLite opens for a history is checked at the moment it is
// opened (trust.h), on the descriptor SQLite is then given.
//
// SQLite's unix file system layer opens the database, its rollback journal, its write-ahead
// log and the log's shared index (-shm) through one "open" call, which this program replaces
// (sqlite3_vfs::xSetSystemCall). For a name registered here (the database's full path, and it
// with "-journal", "-wal" and "-shm") the replacement opens with O_NOFOLLOW, O_NONBLOCK and
// O_CLOEXEC, so that no link is followed and no named pipe waits for a writer, creates a
// missing file by O_EXCL with the office's group and permission bits, and checks the status of
// the descriptor it opened (fstat) by the trust rule. A file refused is closed unread and
// unwritten; the open fails with EPERM and the file's name and why are kept for the thread's
// next failure (take_refusal). Every other name (SQLite's temporary files, its source of
// random bytes, a folder opened to be synchronised) is opened as SQLite asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/trust.h"

namespace renewals::history::detail {

/// Replaces SQLite's open, once for the process, before the first history is opened.
void install_trusted_open();

/// While it lives, the database at path (the full path SQLite opens it by) and its side files
/// are checked by the reference at each open.
class TrustedFiles {
 public:
  TrustedFiles(std::string path, const Reference& reference);
  ~TrustedFiles();
  TrustedFiles(const TrustedFiles&) = delete;
  TrustedFiles& operator=(const TrustedFiles&) = delete;

 private:
  std::uint64_t id_;
};

/// Opens a registered file as SQLite's open does (flags as for open(2)): -1 with errno when
/// it cannot be opened or is refused.
int open_trusted(const char* path, int flags, int mode);

/// The refusal of the last file refused on this thread since the last take: "RENEWALS.DB-wal:
/// owned by uid 1002, not by the office's owner". Cleared by the take.
std::optional<std::string> take_refusal();

}  // namespace renewals::history::detail
