/*
 * Replaces the running process through execvp, using local copies of both strings because argv
 * needs writable characters.
 */
#include "platform/handover.h"

#include <unistd.h>

#include <cerrno>

namespace renewals::platform {

int exec_menu_program(const std::string& program, const std::string& prefix) {
  std::string name = program;
  std::string argument = prefix;
  char* argv[] = {name.data(), argument.data(), nullptr};
  ::execvp(name.c_str(), argv);
  return errno;
}

}  // namespace renewals::platform
