// What the tests of a shared office folder need from the machine: a small disk that fills up,
// and a second user account. Each runs where the machine allows it (root, or a user namespace
// for the disk) and says so where it cannot, so that the test is reported skipped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace renewals::testing {

/// The user id that plays another user of the office folder (nobody).
inline constexpr uid_t other_user = 65534;

/// Runs body in a child process that sees a fresh, empty folder on a disk of `bytes` bytes (a
/// tmpfs in a mount namespace of its own; in a user namespace too when not run by root), and
/// gives body's return value as the child's exit status (0 to 125). Nothing, with why in
/// `why`, when the machine allows no such disk.
std::optional<int> on_small_disk(std::size_t bytes, const std::function<int(const std::string& folder)>& body,
                                 std::string& why);

/// Whether files of other_user can be made here (the tests run as root).
bool can_act_as_other_user();

/// Runs body in a child process as other_user (its group too) and gives its return value as
/// the child's exit status; only where can_act_as_other_user().
int as_other_user(const std::function<int()>& body);

/// A symbolic link at path to target, owned by other_user; only where can_act_as_other_user().
void other_users_link(const std::string& target, const std::string& path);

}  // namespace renewals::testing
