// How the modes plug into the mode menu: each mode registers its own questions and its
// tenant step; the program's entry builds the table and hands it to the mode menu, so that
// the run control never includes a mode.
#pragma once

#include <array>
#include <functional>

#include "platform/record_file.h"
#include "run/context.h"

namespace renewals::run {

struct ModeSteps {
  /// The mode's own questions after the expiry date, its confirmation and its printer set-up.
  /// Returns false when the operator ends the run before the scan (back to the mode menu).
  /// Empty: the mode is not available yet.
  std::function<bool(RunContext&)> questions;
  /// At the start of the scan, before the first building (modes 2 and 3 load the letter text).
  std::function<void(RunContext&)> scan_start;
  /// For every tenant the scan selects.
  std::function<void(RunContext&)> tenant_step;
  /// How the tenant files of this run are opened (a mode-3 update run opens them for writing).
  std::function<platform::OpenMode()> tenant_file_mode;
};

struct ModeTable {
  std::array<ModeSteps, 6> modes;  // modes 1 to 6; use mode()
  /// The letter text editor for letter style 2 or 3 ("C2", "C3" at the mode prompt).
  std::function<void(RunContext&, int style)> editor;

  const ModeSteps& mode(int m) const { return modes[static_cast<std::size_t>(m - 1)]; }
  ModeSteps& mode(int m) { return modes[static_cast<std::size_t>(m - 1)]; }
};

}  // namespace renewals::run
