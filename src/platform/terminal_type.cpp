/*
 * Asks terminfo whether the terminal on standard output can place its cursor, then frees the entry
 * it loaded.
 */
#include "platform/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace renewals::platform {

TerminalType terminal_type() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return TerminalType::unknown;
  const char* cup = tigetstr("cup");
  // tigetstr gives null for an absent capability and -1 for one that is not a string.
  const bool addresses = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(set_curterm(nullptr));
  return addresses ? TerminalType::usable : TerminalType::cannot_address;
}

}  // namespace renewals::platform
