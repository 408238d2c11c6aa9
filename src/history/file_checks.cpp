/*
 * Tells why a file is refused as the history's database, or nothing when no reason is found.
 * refusal_of_name judges the path by its link, owner, size and first 100 bytes; refusal runs that
 * first and tries a read-only open only when it gives no reason and the path exists.
 */
#include "history/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "history/database.h"
#include "platform/retrying_io.h"

namespace renewals::history::detail {

namespace {

// The length is given so that the closing NUL counts as the 16th byte; the literal alone would
// give 15.
constexpr std::string_view sqlite_magic{"SQLite format 3\0", 16};

}  // namespace

std::optional<std::string> refusal_of_name(const std::string& path, bool& exists) {
  exists = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::nullopt;  // a folder that cannot be searched: SQLite's open says why
  }
  exists = true;
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
      return "is a symbolic link of another user (the program writes through no link but the operator's own or "
             "root's)";
    }
    // stat overwrites st with the link's target, so the checks below judge the target, while the
    // owner check above judged the link.
    if (::stat(path.c_str(), &st) != 0) return "is a symbolic link to nothing";
  }
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_size == 0) return std::nullopt;  // an empty file: given the schema, as a new one
  if (st.st_size < 100) return "is not an SQLite database: damaged, or a file of another kind";

  // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since lstat. Closing the
  // descriptor drops this process's POSIX locks on the file, so this must run before SQLite opens
  // it.
  const int fd = platform::retrying_interrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
  if (fd < 0) return std::nullopt;  // unreadable: SQLite's open says why
  std::array<unsigned char, 100> header{};
  const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
  ::close(fd);
  if (n != static_cast<ssize_t>(header.size())) return "is not an SQLite database: damaged, or a file of another kind";
  if (std::string_view(reinterpret_cast<const char*>(header.data()), sqlite_magic.size()) != sqlite_magic) {
    return "is not an SQLite database: damaged, or a file of another kind";
  }
  const auto big_endian = [&](std::size_t at) {
    return static_cast<std::uint32_t>(header[at]) << 24 | static_cast<std::uint32_t>(header[at + 1]) << 16 |
           static_cast<std::uint32_t>(header[at + 2]) << 8 | static_cast<std::uint32_t>(header[at + 3]);
  };
  const std::uint32_t id = big_endian(68);
  // An id of 0 is let through, and the version test below then skips it too.
  if (id != 0 && id != static_cast<std::uint32_t>(application_id)) {
    return "is an SQLite database of another program";
  }
  if (id != 0 && big_endian(60) > static_cast<std::uint32_t>(schema_version)) {
    return "was written by a newer version of the program (history schema " + std::to_string(big_endian(60)) +
           "; this program knows " + std::to_string(schema_version) + ")";
  }
  return std::nullopt;
}

}  // namespace renewals::history::detail

namespace renewals::history {

using namespace detail;

std::optional<std::string> refusal(const std::string& path) {
  bool exists = false;
  if (auto reason = refusal_of_name(path, exists)) return path + " " + *reason;
  if (!exists) return std::nullopt;
  try {
    // The result is dropped: only the throw counts. Refused derives from OperationError, so its
    // handler must stay first.
    Database::open(path, Access::read_only, Journal::rollback);
  } catch (const Refused& refused) {
    return std::string(refused.what());
  } catch (const OperationError&) {
    // Locked or unreadable now: a run says so at its error line.
  }
  return std::nullopt;
}

}  // namespace renewals::history
