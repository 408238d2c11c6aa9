#include "app/modes.h"

#include "laser/new_york_laser.h"

namespace renewals::app {

run::ModeTable build_mode_table(ModeStates& states, const Settings& settings) {
  run::ModeTable table;
  newyork::install_mode1(table, states.mode1, states.options, [&states](run::RunContext& context) {
    laser::laser_new_york_letter(context, states.options, states.mode1.dates, states.mode1.laser);
  });
  nonauto::install_mode2(table, states.mode2, states.options);
  nonauto::install_mode3(table, states.mode3, states.options);
  nonauto::install_editor(table);
  laser::install_mode4(table, states.mode4);
  laser::install_mode5(table, states.mode5, settings.phone);
  laser::install_mode6(table, states.mode6, states.options);
  return table;
}

}  // namespace renewals::app
