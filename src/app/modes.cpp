#include "app/modes.h"

namespace renewals::app {

run::ModeTable build_mode_table(ModeStates& states, const Settings& /*settings*/) {
  run::ModeTable table;
  newyork::install_mode1(table, states.mode1, states.options, nullptr);
  return table;
}

}  // namespace renewals::app
