// The modes of the program, wired into the mode menu's table.
#pragma once

#include <memory>

#include "app/settings.h"
#include "run/mode_table.h"

namespace renewals::app {

/// The program's mode table, one row per mode in menu order, with the parameters each mode
/// keeps from one run to the next (which the rows refer to, and which live as long as the
/// table). The renewal options are one set for every mode: INCLUDE-GARAGE, the security
/// multipliers and the attachment counts keep their values from a run of one mode to the next
/// run of another, as the run parameters do. A mode is added in program_modes.cpp alone: its state
/// and its row.
class Modes {
 public:
  explicit Modes(const Settings& settings);
  ~Modes();
  Modes(const Modes&) = delete;
  Modes& operator=(const Modes&) = delete;

  run::ModeTable& table() { return table_; }

 private:
  struct States;
  std::unique_ptr<States> states_;
  run::ModeTable table_;
};

}  // namespace renewals::app
