// Who may have written a file of the history. The history is worth what the tenant files are
// worth: a file of it is trusted only when nobody could have written it who could not write
// the office's building table, A-APT.TAB, itself.
//
// A file of the history (the database and its -wal, -shm and -journal) is trusted when it is
// a regular file of one name (no other hard link) owned by the operator (the effective user),
// by root, by the owner of A-APT.TAB or, when A-APT.TAB is writable by its group, by a member
// of that group; and when it is writable by nobody else: by its group only where A-APT.TAB is
// writable by the same group, by every user only where A-APT.TAB is. The history's own files
// are created with A-APT.TAB's group and its permission bits for group and others (read and
// write), so that an office shared through its group keeps one history for all its operators.
//
// The reference is the A-APT.TAB of the office the program runs on, also for a history kept
// elsewhere (--history): it is that office's history. Where the office has no A-APT.TAB the
// reference is the operator alone: files of the operator's or root's that only they may write,
// created readable by group and others.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace renewals::history {

/// The building table as the history's files are measured against it.
struct Reference {
  uid_t operator_uid = 0;  ///< the effective user id of the program
  bool table = false;      ///< A-APT.TAB was found; without it the operator alone is trusted
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

/// The reference of the office behind data_prefix: its A-APT.TAB, followed where it is a link.
Reference reference_of(const std::string& data_prefix);

/// The office behind a history at path when no office is named: the path without the
/// history's own name (RENEWALS.DB) when it ends in it, else the path's folder.
std::string office_of_history(const std::string& path);

/// Why a file whose status is st may not be trusted as a file of the history ("owned by uid
/// 1002, not by the office's owner"), or nothing when it may.
std::optional<std::string> distrust(const struct stat& st, const Reference& reference);

/// The permission bits a new file of the history is given when its group is group: read and
/// write for the operator, A-APT.TAB's read and write bits for others, and for the group
/// where it is A-APT.TAB's group (0644 without a table).
mode_t creation_mode(const Reference& reference, gid_t group);

/// Whether the account uid belongs to group gid: its primary group, or a member listed in the
/// group's entry. An id without an account belongs to no group.
bool member_of(uid_t uid, gid_t gid);

}  // namespace renewals::history
