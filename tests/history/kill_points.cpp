// A system-call fault injector for the kill tests, loaded into the program with LD_PRELOAD: it
// counts every call that writes or flushes a file of one folder (pwrite, write, writev,
// fsync, fdatasync, ftruncate, unlink, rename), and kills the program with SIGKILL at the one
// asked for, before that call is made.
//
//   KILL_POINTS_DIR=FOLDER    the folder whose files count (its path as /proc shows it)
//   KILL_POINTS_AT=N          SIGKILL at the Nth call (from 1); without it nothing is killed
//   KILL_POINTS_COUNT=FILE    the number of calls counted, written to FILE when the program ends
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<long> calls{0};

const char* folder() {
  static const char* dir = std::getenv("KILL_POINTS_DIR");
  return dir;
}

long kill_at() {
  static const long at = [] {
    const char* text = std::getenv("KILL_POINTS_AT");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  return at;
}

bool in_folder(const char* path) {
  const char* dir = folder();
  if (dir == nullptr || path == nullptr) return false;
  const std::size_t n = std::strlen(dir);
  return std::strncmp(path, dir, n) == 0 && (path[n] == '/' || path[n] == '\0' || dir[n - 1] == '/');
}

bool fd_in_folder(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return in_folder(path);
}

/// A call that writes or flushes a file of the folder: counted, and the kill point when due.
void kill_point() {
  const long n = ++calls;
  if (n == kill_at()) ::kill(::getpid(), SIGKILL);
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

struct CountAtExit {
  ~CountAtExit() {
    const char* file = std::getenv("KILL_POINTS_COUNT");
    if (file == nullptr) return;
    if (FILE* out = std::fopen(file, "w")) {
      std::fprintf(out, "%ld\n", calls.load());
      std::fclose(out);
    }
  }
} count_at_exit;

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (fd_in_folder(fd)) kill_point();
  return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (fd_in_folder(fd)) kill_point();
  return next(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2 && fd_in_folder(fd)) kill_point();
  return next(fd, buffer, count);
}

ssize_t writev(int fd, const struct iovec* vectors, int count) {
  static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (fd > 2 && fd_in_folder(fd)) kill_point();
  return next(fd, vectors, count);
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  if (fd_in_folder(fd)) kill_point();
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  if (fd_in_folder(fd)) kill_point();
  return next(fd);
}

int ftruncate(int fd, off_t length) {
  static const auto next = real<int (*)(int, off_t)>("ftruncate");
  if (fd_in_folder(fd)) kill_point();
  return next(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static const auto next = real<int (*)(int, off64_t)>("ftruncate64");
  if (fd_in_folder(fd)) kill_point();
  return next(fd, length);
}

int unlink(const char* path) {
  static const auto next = real<int (*)(const char*)>("unlink");
  if (in_folder(path)) kill_point();
  return next(path);
}

int rename(const char* from, const char* to) {
  static const auto next = real<int (*)(const char*, const char*)>("rename");
  if (in_folder(from) || in_folder(to)) kill_point();
  return next(from, to);
}

}  // extern "C"
