// Whether the terminal type that TERM names can be driven, asked of terminfo before curses
// takes the terminal.
#pragma once

#include <string>

namespace renewals::platform {

enum class TerminalType {
  usable,         ///< known here, and it places the cursor
  unknown,        ///< terminfo has no such type (or TERM is not set)
  cannot_address  ///< known, but it cannot place the cursor (TERM=dumb)
};

/// The type of the terminal on standard output as TERM names it. Changes nothing on the
/// terminal and keeps nothing of terminfo's.
TerminalType terminal_type();

}  // namespace renewals::platform
