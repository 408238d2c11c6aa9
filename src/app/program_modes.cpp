#include "app/program_modes.h"

#include <string>
#include <utility>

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
  mode.letter = [](const run::RunParameters& run) {
    return printer::Letter{"M1", run.printer == run::PrinterChoice::laser ? printer::Stationery::mode1_laser
                                                                          : printer::Stationery::mode1_regular};
  };
  return mode;
}

/// A row whose letter is marked "Mn" in the tenants' file names and goes on stationery.
run::Mode with_letter(run::Mode mode, std::string tag, printer::Stationery stationery = printer::Stationery::plain) {
  mode.letter = [tag = std::move(tag), stationery](const run::RunParameters&) {
    return printer::Letter{tag, stationery};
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
      with_letter(nonauto::automatic_mode(s.mode2, s.options), "M2"),
      with_letter(nonauto::non_automatic_mode(s.mode3, s.options), "M3"),
      with_letter(laser::market_rent_mode(s.mode4), "M4"),
      with_letter(laser::garage_only_mode(s.mode5, settings.phone), "M5"),
      with_letter(laser::state_form_mode(s.mode6, s.options), "M6", printer::Stationery::mode6),
  };
  for (std::size_t n = 0; n < table_.size() && n < settings.windows.size(); ++n)
    table_[n].windows = settings.windows[n];
}

Modes::~Modes() = default;

}  // namespace renewals::app
