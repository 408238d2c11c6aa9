/*
 * Asks the questions of a non-automatic run and, where needed, the new amounts of a single tenant.
 * mode3_dialogue runs first and fills the parameters and security multipliers; a stop answer among
 * them is stored as the value itself and later means that the amount is typed per tenant.
 * tenant_dialogue_held and tenant_dialogue_asks_amount read those values to tell whether typing is
 * needed for the run and for one tenant. tenant_dialogue then collects the amounts, leaving rents
 * and security it does not ask for at 0 for complete_renewal_amounts to work out.
 */
#include "nonauto/dialogue.h"

#include <string>

#include "data/field.h"
#include "format/picture.h"
#include "nonauto/amounts.h"

namespace renewals::nonauto {

namespace {

namespace tenant = data::tenant;
using format::picture;

// The value lies outside the ranges accepted for percentages and multipliers, so it cannot be
// mistaken for a real rate.
constexpr float typed_per_tenant = ask::stop_answer;

bool percentage_accepted(float value) { return value == 0 || value == typed_per_tenant || (value >= 1 && value <= 20); }

bool multiplier_accepted(float value) {
  return value == 0 || value == typed_per_tenant || (value >= 0.5f && value <= 3);
}

/// RECUR-NAME: the last 12 characters of the charge-code list entry of RECUR-CODE.
std::string recurring_name(const run::RunParameters& run, const std::string& recur_code) {
  // "A" is 65, giving index 1 and list entry 0; "C" gives entry 2. The first character must be a
  // capital letter, which recurring_setup checks before it calls this.
  const auto index = static_cast<std::size_t>(static_cast<unsigned char>(recur_code[0]) - 64);
  const std::string& entry = run.charge_code_entry[index - 1];
  // The length test keeps the subtraction from wrapping on a short entry; a 15-character entry is
  // cut from offset 3.
  return entry.size() <= 12 ? entry : entry.substr(entry.size() - 12);
}

/// The recurring monthly set-up, offered when the parking rent is not increased.
void recurring_setup(ask::Answers& answers, const run::RunParameters& run, Mode3Parameters& parameters) {
  ask::Screen& screen = answers.screen();
  parameters.recur_setup = answers.yes_no("SET-UP RECUR-MTHLY RENT (Y-N):", ask::Read::line);
  if (!parameters.recur_setup) return;
  for (bool confirmed = false; !confirmed;) {
    screen.end_line();
    parameters.recur_code = answers.line("CODE FOR RECUR-MTHLY (A-Z):");
    // An empty answer sorts before "A" and is refused too. Since this is a text comparison, "AB"
    // passes and "ZA" does not.
    if (parameters.recur_code < "A" || parameters.recur_code > "Z") continue;
    parameters.recur_name = recurring_name(run, parameters.recur_code);
    screen.show("CODE: " + parameters.recur_name);
    screen.end_line();
    confirmed = answers.yes_no("CORRECT (Y-N):");
  }
  // Unlike the rent percentages, 0 is not accepted here: once the set-up is chosen, it needs a
  // rate or the stop answer.
  for (;;) {
    screen.end_line();
    parameters.recur_pct = answers.single("% " + parameters.recur_name + " INCREASE (XX.X, 99=STOP):");
    if (parameters.recur_pct == typed_per_tenant || (parameters.recur_pct >= 1 && parameters.recur_pct <= 30)) return;
  }
}

}  // namespace

void mode3_dialogue(ask::Answers& answers, const run::RunParameters& run, Mode3Parameters& parameters,
                    newyork::RenewalOptions& options) {
  ask::Screen& screen = answers.screen();
  for (;;) {
    // Reset on every pass because recurring_setup runs only for a parking percentage of 0;
    // otherwise a "Y" from a rejected pass would outlive a change to that percentage.
    parameters.recur_setup = false;
    parameters.update_flag =
        answers.yes_no("UPDATE TENANT FILE WITH NEW RENT (Y-N):", ask::Read::line, ask::Blank::before);

    do {
      parameters.apt_rent_pct = answers.single("% APT-RENT INCREASE (XX.X, 99=STOP, 0=NONE):");
    } while (!percentage_accepted(parameters.apt_rent_pct));

    for (;;) {
      parameters.park_rent_pct = answers.single("% PARK-RENT INCREASE (XX.X, 99=STOP, 0=NONE):");
      // The recurring set-up can be switched on only through this branch, so it never coincides
      // with a parking increase.
      if (parameters.park_rent_pct == 0) {
        recurring_setup(answers, run, parameters);
        break;
      }
      if (parameters.park_rent_pct == typed_per_tenant) break;
      // Comes after the tests for 0 and the stop answer, so those two still pass when apartment
      // rents are typed. An apartment answer of 99 with parking 5 asks again, while 5 with 99 is
      // accepted.
      if (parameters.apt_rent_pct == typed_per_tenant) continue;
      if (percentage_accepted(parameters.park_rent_pct)) break;
    }

    // Cleared before the test so that a skipped question leaves no multiplier from an earlier
    // pass. The stop answer is not 0, so typed rents still get the security question.
    options.apt_sec_mult = 0;
    if (parameters.apt_rent_pct != 0) {
      do {
        screen.end_line();
        options.apt_sec_mult = answers.single("SECURITY ON APT-RENT IS (X.X * APT-RENT, 99=STOP, 0=NONE):");
      } while (!multiplier_accepted(options.apt_sec_mult));
    }
    options.park_sec_mult = 0;
    if (parameters.park_rent_pct != 0) {
      do {
        options.park_sec_mult = answers.single("SECURITY ON PARK-RENT IS (X.X * PARK-RENT, 99=STOP, 0=NONE):");
      } while (!multiplier_accepted(options.park_sec_mult));
    }

    if (answers.yes_no("IS ABOVE CORRECT (Y-N):", ask::Read::line, ask::Blank::before)) return;
  }
}

bool tenant_dialogue_held(const Mode3Parameters& parameters, const newyork::RenewalOptions& options) {
  return parameters.apt_rent_pct == typed_per_tenant || parameters.park_rent_pct == typed_per_tenant ||
         (parameters.recur_setup && parameters.recur_pct == typed_per_tenant) ||
         options.apt_sec_mult == typed_per_tenant || options.park_sec_mult == typed_per_tenant;
}

bool tenant_dialogue_asks_amount(const Mode3Parameters& parameters, const newyork::RenewalOptions& options,
                                 const run::SelectedTenant& tenant) {
  const bool garage = data::get(tenant.record, data::tenant::status_code) == "G";
  // These conditions mirror the ones around the entries in tenant_dialogue and have to change
  // together with them. A run held only for parking rents, for example, asks no amount of a tenant
  // without parking.
  return (parameters.apt_rent_pct == typed_per_tenant && !garage) ||
         (parameters.park_rent_pct == typed_per_tenant && tenant.cur_park_rent != 0) ||
         (parameters.recur_setup && parameters.recur_pct == typed_per_tenant) ||
         options.apt_sec_mult == typed_per_tenant || options.park_sec_mult == typed_per_tenant;
}

bool tenant_dialogue(ask::Answers& answers, const run::SelectedTenant& selected, const Mode3Parameters& parameters,
                     const newyork::RenewalOptions& options, TenantAmounts& amounts) {
  ask::Screen& screen = answers.screen();
  const auto& record = selected.record;
  const bool garage = data::get(record, tenant::status_code) == "G";
  const float park_rent1 = data::get(record, tenant::park_rent1);
  const float park_rent2 = data::get(record, tenant::park_rent2);

  // The tenant's line and the current amounts that the entries concern.
  screen.colours(ask::tenant_colours);
  screen.end_line();
  screen.show("APT:" + data::get(record, tenant::apt_no) + "  " + data::get(record, tenant::tenant_name));
  if (parameters.apt_rent_pct == typed_per_tenant) {
    screen.show("  APT-RENT:" + picture(selected.cur_apt_rent, format::pic_4_2c));
  }
  // Shown as soon as one multiplier is not 0, since the current security is then subtracted or
  // weighed by the person typing.
  if (!(options.apt_sec_mult == 0 && options.park_sec_mult == 0)) {
    screen.show("   CUR-SEC:" + picture(selected.cur_sec_amt, format::pic_4_2c));
  }
  screen.end_line();
  if (parameters.park_rent_pct == typed_per_tenant && selected.cur_park_rent != 0) {
    screen.tab(13);
    screen.show("PARK-RENT1:" + picture(park_rent1, format::pic_3_2));
    if (park_rent2 != 0) screen.show("       PARK-RENT2:" + picture(park_rent2, format::pic_4_2c));
  }
  if (parameters.recur_setup) {
    // Looked up even when the percentage is not typed, because complete_renewal_amounts takes the
    // current charge from amounts and does not read the record.
    amounts.cur_recur = current_recurring(record, parameters);
    if (parameters.recur_pct == typed_per_tenant) {
      screen.show("CUR-" + parameters.recur_name + ":" + picture(amounts.cur_recur, format::pic_4_2c));
      screen.end_line();
    }
  }

  // The entries.
  screen.colours(ask::entry_colours);
  for (;;) {
    screen.end_line();
    screen.end_line();
    // Cleared on each pass, so a skipped question leaves 0. A garage tenant's apartment rent stays
    // 0 in this way when apartment rents are typed.
    amounts.new_apt = 0;
    amounts.new_park = 0;
    amounts.add_sec_due = 0;

    if (parameters.apt_rent_pct == typed_per_tenant && !garage) {
      for (;;) {
        amounts.new_apt = answers.number("NEW APT-RENT (99=PASS TENANT):");
        // Tested before the comparison with the current rent; for a tenant paying 99 or less, the
        // pass answer would otherwise be taken as the new rent.
        if (amounts.new_apt == typed_per_tenant) return false;
        // With a current rent of 1000, 999.99 is asked again and 1000 is accepted as an unchanged
        // rent.
        if (amounts.new_apt >= selected.cur_apt_rent) break;
      }
    }

    amounts.new_park1 = 0;
    amounts.new_park2 = 0;
    if (parameters.park_rent_pct == typed_per_tenant && selected.cur_park_rent != 0) {
      for (;;) {
        amounts.new_park1 = answers.single("NEW PARK-RENT1 (0=PASS PARK-RENT1 INCREASE):");
        // Cleared inside the loop so that answering 0 for space 1 on a second try does not keep
        // the earlier figure for space 2.
        amounts.new_park2 = 0;
        if (amounts.new_park1 != 0 && park_rent2 != 0) {
          amounts.new_park2 = answers.single("NEW PARK-RENT2 (0=PASS PARK-RENT2 INCREASE):");
        }
        amounts.new_park = static_cast<double>(amounts.new_park1 + amounts.new_park2);
        // Only the total is compared: against a current 140, entries of 90 and 50 pass even if
        // space 2 paid 60 before. A total of 0 leaves the loop with no parking change.
        if (amounts.new_park == 0 || amounts.new_park >= selected.cur_park_rent) break;
      }
    }

    if (parameters.recur_setup && parameters.recur_pct == typed_per_tenant) {
      amounts.new_recur = answers.number("NEW " + parameters.recur_name + " (0=PASS):");
    }

    // One typed figure covers both rents, even if just one multiplier is the stop answer.
    // complete_renewal_amounts returns early on the same condition and so keeps it.
    if (options.apt_sec_mult == typed_per_tenant || options.park_sec_mult == typed_per_tenant) {
      amounts.add_sec_due = answers.number("ADDITIONAL SECURITY REQUIRED:");
    }

    // On "N" the whole pass is repeated; the caller gets true only for entries that have been
    // confirmed.
    if (answers.yes_no("IS ABOVE CORRECT (Y-N):", ask::Read::item, ask::Blank::before)) return true;
  }
}

}  // namespace renewals::nonauto
