/*
 * Judges from a file's status whether it may belong to a history, measuring it against a snapshot
 * of the office's building table. reference_of takes the snapshot; distrust and creation_mode work
 * from it without looking at the table again, so a later change of the table's mode shows only in
 * a new Reference. The two agree: the permission bits creation_mode grants are ones distrust
 * accepts under the same reference.
 */
#include "history/trust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "data/file_names.h"
#include "history/database.h"

namespace renewals::history {

Reference reference_of(const std::string& data_prefix) {
  Reference reference;
  reference.operator_uid = ::geteuid();
  struct stat st {};
  const std::string table = data::building_table_name(data_prefix);
  // When this fails, owner, group and mode stay 0, which would read as root's, so users of a
  // Reference must test table first.
  if (::stat(table.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    reference.table = true;
    reference.owner = st.st_uid;
    reference.group = st.st_gid;
    reference.mode = st.st_mode & 07777;
  }
  return reference;
}

std::string office_of_history(const std::string& path) {
  // A prefix that is more than a folder survives: /srv/AB-RENEWALS.DB gives /srv/AB-. Otherwise
  // /srv/old.db gives /srv/ with its slash, and a bare old.db gives an empty string.
  if (path.size() >= file_name.size() && path.ends_with(file_name))
    return path.substr(0, path.size() - file_name.size());
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> distrust(const struct stat& st, const Reference& reference) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "not a regular file (a named pipe)";
  if (S_ISDIR(st.st_mode)) return "not a regular file (a folder)";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // The other name may lie in any folder of the file system, and a write through it changes this
  // same file.
  if (st.st_nlink > 1) return "a file of " + std::to_string(st.st_nlink) + " names (hard links), not the history's own";
  const bool table_group_writes = reference.table && (reference.mode & S_IWGRP) != 0;
  // member_of stands last so that the account lookup runs only when the cheaper tests have failed.
  const bool owner_trusted = st.st_uid == reference.operator_uid || st.st_uid == 0 ||
                             (reference.table && st.st_uid == reference.owner) ||
                             (table_group_writes && member_of(st.st_uid, reference.group));
  if (!owner_trusted) return "owned by uid " + std::to_string(st.st_uid) + ", not by the office's owner";
  if ((st.st_mode & S_IWGRP) != 0 && !(table_group_writes && st.st_gid == reference.group)) {
    return "writable by group " + std::to_string(st.st_gid) + ", which may not write " +
           data::building_table_own_name();
  }
  if ((st.st_mode & S_IWOTH) != 0 && !(reference.table && (reference.mode & S_IWOTH) != 0)) {
    return "writable by every user, which " + data::building_table_own_name() + " is not";
  }
  return std::nullopt;
}

mode_t creation_mode(const Reference& reference, gid_t group) {
  if (!reference.table) return 0644;
  // With a table of mode 0664 this gives 0644, and the next step makes it 0664 when the groups
  // match. Execute and set-id bits are never carried over.
  mode_t mode = 0600 | (reference.mode & 0046);
  if (group == reference.group) mode |= reference.mode & 0020;
  return mode;
}

bool member_of(uid_t uid, gid_t gid) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A failed lookup counts as no membership, so an error can only narrow who is accepted.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
  // Tested apart because a group's member list commonly leaves out accounts that have it as their
  // primary group.
  if (found->pw_gid == gid) return true;
  const std::string name = found->pw_name != nullptr ? found->pw_name : "";
  size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> group_buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct group group {};
  struct group* group_found = nullptr;
  for (;;) {
    const int rc = ::getgrgid_r(gid, &group, group_buffer.data(), group_buffer.size(), &group_found);
    // ERANGE means the entry did not fit, as with a long member list. The buffer doubles until it
    // reaches 16 MiB; after that the answer is false.
    if (rc == ERANGE && group_buffer.size() < (1u << 24)) {
      group_buffer.resize(group_buffer.size() * 2);
      continue;
    }
    if (rc != 0 || group_found == nullptr) return false;
    break;
  }
  for (char** member = group.gr_mem; member != nullptr && *member != nullptr; ++member) {
    if (name == *member) return true;
  }
  return false;
}

}  // namespace renewals::history
