// The journal of the history's database, chosen by the file system of its folder.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace renewals::history {

/// SQLite's write-ahead log keeps its index in shared memory, which only the programs of one
/// machine share: on a folder that other machines reach over the network it is unsafe. There
/// the rollback journal is used, whose locks are the file system's own.
enum class Journal { wal, rollback };

std::string_view journal_name(Journal journal);  ///< "WAL", "rollback journal"

/// Whether a file system of that type (statfs's f_type) is a local one: ext2/3/4, XFS, Btrfs,
/// tmpfs, ramfs, F2FS, ZFS, ReiserFS, JFS, NILFS, bcachefs, overlayfs and the FAT, exFAT
/// and NTFS disks. Every other type (NFS, SMB/CIFS, FUSE, 9P, Ceph, AFS ...) is not.
bool local_file_system(unsigned long type);

/// The journal for a database at path: WAL when statfs of its folder names a local file
/// system, the rollback journal otherwise (also when statfs fails).
Journal journal_for(const std::string& database_path);

/// What a fold of the log found.
enum class Fold {
  done,    ///< the log is in the database and cut to nothing
  busy,    ///< another program reads or writes the history: left for the next time
  failed,  ///< the disk failed; the log is kept whole, and the next time tries again
};

/// Moves every page of a WAL database's log into the database and cuts the log to nothing (a
/// truncating checkpoint), so that the database file alone holds the whole history. It waits
/// for no other program: where one holds the history, nothing is moved and the fold is left
/// for the next time. The connection's busy timeout (busy_timeout_ms) is put back after it.
Fold fold_log(sqlite3* db, int busy_timeout_ms);

}  // namespace renewals::history
