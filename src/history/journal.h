// The journal of the history's database, chosen by the file system of its folder.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace renewals::history
