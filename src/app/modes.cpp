#include "app/modes.h"

namespace renewals::app {

run::ModeTable build_mode_table(ModeStates& /*states*/, const Settings& /*settings*/) {
  run::ModeTable table;
  return table;
}

}  // namespace renewals::app
