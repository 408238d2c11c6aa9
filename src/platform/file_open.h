// Opening the files of a folder that several user accounts share: never through another
// user's symbolic link, never waiting on a named pipe or a device, and every failure told in
// words for the operator.
#pragma once

#include <sys/types.h>

#include <string>

namespace renewals::platform {

/// Failures of the opens below that are no errno value of the system.
enum Refusal : int {
  no_such_folder = -1,           ///< the folder of the path is missing or is no folder
  link_of_another_user = -2,     ///< a symbolic link that neither this user nor root owns
  link_to_link = -3,             ///< a symbolic link whose target is a symbolic link again
  link_to_missing_file = -4,     ///< a symbolic link whose target does not exist
  not_regular_file = -5,         ///< a folder, a named pipe, a device
  held_by_another_program = -6,  ///< its lock is held by another program
  not_a_folder = -7              ///< a folder was asked for: a file, a device
};

/// What an open gives: the descriptor (fd >= 0), or the reason it failed (error: an errno value
/// or a Refusal).
struct Opened {
  int fd = -1;
  int error = 0;
};

/// Whether an open follows a symbolic link at the last component of the path.
enum class Links {
  follow,    ///< as open(2) does: a file that the program only reads
  only_own,  ///< only a link of this user or of root: a file that the program writes
};

/// open(2) of path with flags and mode, O_CLOEXEC and O_NOCTTY added. The folder part of the
/// path is resolved as usual (links included). With Links::only_own a symbolic link at the
/// last component is checked on the link itself, never on its name: it is opened with
/// O_PATH | O_NOFOLLOW, its owner taken from that descriptor (this user, the effective one, or
/// root; else link_of_another_user), its target read from it (readlinkat) and opened, relative
/// to the link's folder, with O_NOFOLLOW (a target that is a link again: link_to_link). A name
/// swapped between these steps is never followed. A file at the path with no link at its
/// name (or, with Links::follow, any file the path reaches) is opened in one system call; the
/// folder is opened on its own only to look at what else is there. Never throws.
Opened open_file(const std::string& path, int flags, mode_t mode, Links links);

/// The same for name (one component) in the open folder dir.
Opened open_file_at(int dir, const std::string& name, int flags, mode_t mode, Links links);

/// Opens the folder path (O_RDONLY | O_DIRECTORY | O_CLOEXEC) by the rule of Links::only_own:
/// a symbolic link at its last component is followed only when it is this user's or root's,
/// and never to a link again (link_to_link). A missing folder: no_such_folder; a file or a
/// device at the name: not_a_folder. Never throws.
Opened open_folder(const std::string& path);

/// The reason of a failure in words for the operator, from an errno value or a Refusal:
/// "no such file", "no such folder", "held by another program", "not a regular file", "a link
/// of another user", "a link to a link", "a link to a missing file", "not a folder", "no permission", "a
/// read-only disk", "the disk is full", "the disk quota is used up", "the file is too large",
/// "an input/output error", "too many open files", "the name is too long", "no such device";
/// any other errno value as the system words it, in lower case.
std::string reason_in_words(int error);

/// "PATH: REASON", the reason as reason_in_words gives it.
std::string failure_of(const std::string& path, int error);

}  // namespace renewals::platform
