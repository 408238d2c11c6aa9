#include "history/journal.h"

#include <sqlite3.h>
#include <sys/vfs.h>

#include <array>

namespace renewals::history {

namespace {

/// The statfs magic numbers of the local file systems (linux/magic.h).
constexpr std::array<unsigned long, 16> local_types = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // F2FS
    0x2FC12FC1,  // ZFS
    0x52654973,  // ReiserFS
    0x3153464A,  // JFS
    0x3434,      // NILFS
    0xCA451A4E,  // bcachefs
    0x794C7630,  // overlayfs
    0x4D44,      // FAT (msdos, vfat)
    0x2011BAB0,  // exFAT
    0x5346544E,  // NTFS (the kernel's ntfs)
    0x7366746E,  // NTFS (ntfs3)
};

}  // namespace

std::string_view journal_name(Journal journal) {
  switch (journal) {
    case Journal::wal: return "WAL";
    case Journal::rollback: return "rollback journal";
  }
  return "rollback journal";
}

bool local_file_system(unsigned long type) {
  for (const unsigned long local : local_types) {
    if (type == local) return true;
  }
  return false;
}

Journal journal_for(const std::string& database_path) {
  const auto slash = database_path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : database_path.substr(0, slash);
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return Journal::rollback;
  return local_file_system(static_cast<unsigned long>(info.f_type)) ? Journal::wal : Journal::rollback;
}

Fold fold_log(sqlite3* db, int busy_timeout_ms) {
  sqlite3_busy_timeout(db, 0);
  int log_frames = -1;
  int moved_frames = -1;
  const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log_frames, &moved_frames);
  sqlite3_busy_timeout(db, busy_timeout_ms);
  // Done: the log cut to nothing (its frames counted 0 after the cut; -1 where the connection
  // has no log open yet, which it opens with its first read).
  if (rc == SQLITE_OK && log_frames == 0 && moved_frames == 0) return Fold::done;
  if (rc == SQLITE_OK) return Fold::busy;
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return Fold::busy;
  return Fold::failed;
}

}  // namespace renewals::history
