#include "app/program_modes.h"

#include "laser/laser_modes.h"
#include "newyork/mode1.h"
#include "newyork/options.h"
#include "nonauto/nonauto_modes.h"

namespace renewals::app {

namespace {

/// Mode 1's row as the New York folder makes it, its tenant step the New York letter on the
/// regular printer and the laser folder's page on the laser printer.
run::Mode new_york(newyork::Mode1State& mode1, newyork::RenewalOptions& options) {
  run::Mode mode = newyork::new_york_mode(mode1, options);
  mode.tenant_step = [&mode1, &options](run::RunContext& context) {
    if (context.run.printer == run::PrinterChoice::laser) {
      laser::new_york_laser_page(context, mode1, options);
    } else {
      newyork::new_york_regular_page(context, mode1, options);
    }
  };
  return mode;
}

}  // namespace

struct Modes::States {
  newyork::RenewalOptions options;
  newyork::Mode1State mode1;
  nonauto::Mode2State mode2;
  nonauto::Mode3State mode3;
  laser::Mode4State mode4;
  laser::Mode5State mode5;
  laser::Mode6State mode6;
};

Modes::Modes(const Settings& settings) : states_(std::make_unique<States>()) {
  States& s = *states_;
  table_ = {
      new_york(s.mode1, s.options),
      nonauto::automatic_mode(s.mode2, s.options),
      nonauto::non_automatic_mode(s.mode3, s.options),
      laser::market_rent_mode(s.mode4),
      laser::garage_only_mode(s.mode5, settings.phone),
      laser::state_form_mode(s.mode6, s.options),
  };
}

Modes::~Modes() = default;

}  // namespace renewals::app
