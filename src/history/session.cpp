/*
 * Asks the system for the user, the host and the clock and turns each into text; a failed user or
 * host lookup gives a substitute text, not an exception.
 */
#include "history/session.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string_view>
#include <vector>

namespace renewals::history {

namespace {

std::string user_name() {
  const uid_t uid = ::getuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it names no limit, hence the fallback size. The name found points into
  // this buffer, so it must be copied into a string before the function returns.
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string host_name() {
  // The last byte is never offered to gethostname, so a name cut to fit still ends in a zero.
  std::array<char, 256> name{};
  if (::gethostname(name.data(), name.size() - 1) != 0) return "";
  return name.data();
}

}  // namespace

Session this_session(std::string_view data_prefix, std::string_view printer) {
  return {user_name(), host_name(), std::string(data_prefix), std::string(printer)};
}

std::string now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  std::array<char, 40> text{};
  const std::size_t n = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S%z", &local);
  const std::string_view out(text.data(), n);
  // "+0100" becomes "+01:00".
  if (out.size() < 5 || (out[out.size() - 5] != '+' && out[out.size() - 5] != '-')) return std::string(out);
  return std::string(out.substr(0, out.size() - 2)) + ":" + std::string(out.substr(out.size() - 2));
}

}  // namespace renewals::history
