/*
 * Turns a PDF into PNG pages by running pdftoppm as a child process. The resolution is checked and
 * the folder made before the child is started, and the call then blocks until the child ends.
 */
#include "preview/png_pages.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

namespace renewals::preview {

bool write_png_pages(const std::string& pdf, const std::string& dir, int dpi, std::string& error) {
  if (dpi < min_dpi || dpi > max_dpi) {
    error = "the resolution must lie between " + std::to_string(min_dpi) + " and " + std::to_string(max_dpi) + " dpi";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the folder " + dir + ": " + ec.message();
    return false;
  }

  std::string program = "pdftoppm";
  std::string png = "-png";
  std::string r = "-r";
  std::string resolution = std::to_string(dpi);
  std::string input = pdf;
  std::string root = (std::filesystem::path(dir) / "sheet").string();
  // posix_spawnp wants writable char pointers and a closing null, so each argument is a named
  // local string that must outlive the call.
  std::vector<char*> argv = {program.data(), png.data(),  r.data(), resolution.data(),
                             input.data(),   root.data(), nullptr};

  pid_t pid = 0;
  // The error number comes back as the return value, not in errno.
  const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    error = "cannot run pdftoppm (Debian package poppler-utils): " + std::string(std::strerror(spawned));
    return false;
  }
  int status = 0;
  // A signal may interrupt the wait (EINTR); waiting again keeps the child from being left
  // unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "cannot wait for pdftoppm: " + std::string(std::strerror(errno));
      return false;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "pdftoppm failed on " + pdf;
    return false;
  }
  return true;
}

}  // namespace renewals::preview
