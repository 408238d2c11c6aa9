/*
 * Queries names through lstat and stat, and builds missing folders by recursion, parents first.
 */
#include "platform/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace renewals::platform {

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string make_folders(const std::string& path) {
  if (path.empty() || is_folder(path)) return {};
  // The search starts before the last character to skip a trailing slash: "a/b/" gives the parent
  // "a".
  const auto slash = path.find_last_of('/', path.size() >= 2 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash != 0) {
    if (std::string reason = make_folders(path.substr(0, slash)); !reason.empty()) return reason;
  }
  // Another program may make the folder first, which counts as success.
  if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && is_folder(path))) return std::strerror(errno);
  return {};
}

}  // namespace renewals::platform
