// A fault injector for the data tool's tests, loaded with LD_PRELOAD: once a file has been
// written, every later write or flush of the history's files fails with EIO. So an undo
// records its start, writes its records, and then cannot record its end.
//
//   FAULTS_AFTER=PATH     the file whose first write arms the faults (its path as /proc shows it)
//   FAULTS_IN=PREFIX      the files that then fail: those whose path starts with PREFIX
#include <dlfcn.h>
#include <errno.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> armed{false};

bool path_of(int fd, char* path, std::size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, size - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return true;
}

/// Whether the call on fd must fail; arms the faults at the first write of the file asked for.
bool fails(int fd, bool writes) {
  static const char* after = std::getenv("FAULTS_AFTER");
  static const char* in = std::getenv("FAULTS_IN");
  if (after == nullptr || in == nullptr || fd <= 2) return false;
  char path[4096];
  if (!path_of(fd, path, sizeof path)) return false;
  if (armed && std::strncmp(path, in, std::strlen(in)) == 0) return true;
  if (writes && std::strcmp(path, after) == 0) armed = true;
  return false;
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (fails(fd, true)) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (fails(fd, true)) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (fails(fd, true)) {
    errno = EIO;
    return -1;
  }
  return next(fd, buffer, count);
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  if (fails(fd, false)) {
    errno = EIO;
    return -1;
  }
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  if (fails(fd, false)) {
    errno = EIO;
    return -1;
  }
  return next(fd);
}

}  // extern "C"
