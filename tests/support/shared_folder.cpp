/*
 * Runs a test body in a forked child whose surroundings differ from the parent's: a small tmpfs
 * over a folder, or another user id. The change stays in the child, and the body's result comes
 * back as an exit status, so what it does to variables is lost. For the disk, a pipe also carries
 * the reason when the set-up fails.
 */
#include "support/shared_folder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace renewals::testing {

namespace {

// A body must not return this value, or its run is reported as having had no disk.
constexpr int no_disk = 126;  // the child's status when it could not make the disk

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // The text is buffered until the close, so a refusal by the kernel shows in the stream's state
  // only after it.
  out.close();
  return static_cast<bool>(out);
}

// In the child: a mount namespace of its own (and a user namespace when not root), with a
// tmpfs of size bytes on folder. Returns "" or what failed.
std::string make_disk(std::size_t bytes, const std::string& folder) {
  if (::geteuid() != 0) {
    // Both ids are read before unshare, because inside the new user namespace they read as the
    // overflow id until the maps are written. An unprivileged process must also deny setgroups
    // before it may write gid_map.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // The user stays itself inside: the files it makes are its own.
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
      return "the user namespace's map cannot be written";
    }
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("unshare: ") + std::strerror(errno);
  }
  // Without private propagation the tmpfs could also appear in the parent's mount namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("mount --make-rprivate: ") + std::strerror(errno);
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return std::string("mount tmpfs: ") + std::strerror(errno);
  }
  return {};
}

}  // namespace

std::optional<int> on_small_disk(std::size_t bytes, const std::function<int(const std::string& folder)>& body,
                                 std::string& why) {
  std::string folder = (std::filesystem::temp_directory_path() / "renewals-disk-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    why = "no temporary folder";
    return std::nullopt;
  }
  int report[2];
  if (::pipe(report) != 0) {
    why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const std::string failure = make_disk(bytes, folder);
    if (!failure.empty()) {
      [[maybe_unused]] const ssize_t n = ::write(report[1], failure.data(), failure.size());
      ::_exit(no_disk);
    }
    ::close(report[1]);
    int status = 125;
    try {
      status = body(folder);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "on a small disk: %s\n", error.what());
    }
    // _exit skips the exit handlers and static destructors copied from the parent, and stdio's
    // flush with them, so the output is flushed by hand.
    std::fflush(nullptr);
    ::_exit(status);
  }
  ::close(report[1]);
  char text[512];
  // Blocks until the child reports a failure or closes its end once the disk is mounted. The
  // parent's own write end is closed first, or the end of file would never come.
  const ssize_t n = child > 0 ? ::read(report[0], text, sizeof text) : 0;
  ::close(report[0]);
  if (child < 0) {
    why = "fork failed";
    return std::nullopt;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The parent sees only the bare folder under the mount; the tmpfs goes away with the child's
  // namespace.
  std::filesystem::remove_all(folder);
  if (WIFEXITED(status) && WEXITSTATUS(status) == no_disk) {
    why = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : "no small disk";
    return std::nullopt;
  }
  // 125 stands for a body that threw or a child ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}

bool can_act_as_other_user() { return ::geteuid() == 0; }

int as_other_user(const std::function<int()>& body) {
  if (!can_act_as_other_user()) throw std::logic_error("another user needs root");
  const pid_t child = ::fork();
  if (child == 0) {
    // The group changes first: after setuid the process is no longer root and could not change it.
    // 124 marks a failed switch.
    if (::setgid(other_user) != 0 || ::setuid(other_user) != 0) ::_exit(124);
    int status = 125;
    try {
      status = body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "as another user: %s\n", error.what());
    }
    std::fflush(nullptr);
    ::_exit(status);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 125;
  return WEXITSTATUS(status);
}

void other_users_link(const std::string& target, const std::string& path) {
  if (!can_act_as_other_user()) throw std::logic_error("another user's link needs root");
  std::filesystem::create_symlink(target, path);
  // lchown changes the owner of the link itself; chown would follow it to the target.
  if (::lchown(path.c_str(), other_user, other_user) != 0) {
    throw std::runtime_error("lchown " + path + ": " + std::strerror(errno));
  }
}

}  // namespace renewals::testing
