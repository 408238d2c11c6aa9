/*
 * Builds the mode menu's table in row order: modes 1, 2, 3 and 6 share s.options, and mode 5 alone
 * takes a setting, the phone.
 */
#include "app/modes.h"

namespace renewals::app {

run::ModeTable build_mode_table(ModeStates& s, const Settings& settings) {
  return {
      newyork::new_york_mode(s.mode1, s.options, laser::new_york_laser_page(s.mode1, s.options)),
      nonauto::automatic_mode(s.mode2, s.options),
      nonauto::non_automatic_mode(s.mode3, s.options),
      laser::market_rent_mode(s.mode4),
      laser::garage_only_mode(s.mode5, settings.phone),
      laser::state_form_mode(s.mode6, s.options),
  };
}

}  // namespace renewals::app
