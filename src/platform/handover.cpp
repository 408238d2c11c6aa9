#include "platform/handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace renewals::platform {

std::string exec_menu_program(const std::string& program, const std::string& prefix) {
  std::string name = program;
  std::string argument = prefix;
  char* argv[] = {name.data(), argument.data(), nullptr};
  ::execvp(name.c_str(), argv);
  return std::strerror(errno);
}

}  // namespace renewals::platform
