// The regular-printer renewal letter of modes 2 and 3: one page per tenant, the stored letter
// text around the renewal figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "newyork/options.h"
#include "nonauto/letter_text.h"
#include "nonauto/values.h"
#include "printer/printer.h"
#include "run/building.h"
#include "run/offer.h"
#include "run/open_files.h"
#include "run/parameters.h"

namespace renewals::nonauto {

/// The stored letter text as the letters of a run print it. The lines are the same for every
/// tenant, so each block of lines is laid out by the printer's line model at the run's first
/// letter and copied as it stands into every later one.
class LetterTextPrintout {
 public:
  /// The run's letter text, just loaded: what was laid out before is forgotten. text must
  /// outlive its use here.
  void start(const LetterText& text) {
    text_ = &text;
    blocks_.clear();
  }

  /// Lines first to last, each from `column` (a tab) and ended, a zero byte printed as a
  /// blank (shown_line).
  void print_lines(printer::Printer& out, int first, int last, int column);

 private:
  struct Block {
    int first;
    int last;
    printer::Printer::LaidOut laid_out;  // from the column of its tab
  };
  const LetterText* text_ = nullptr;
  std::vector<Block> blocks_;
};

/// The two letters that print the stored letter text: the automatic one, whose renewal
/// options come from the run's percentages, and the non-automatic one, whose new amounts the
/// operator sets and which may write them into the tenant record.
enum class LetterStyle { automatic, non_automatic };

/// What the current-amount column beside the address lines looks at.
struct CurrentAmounts {
  LetterStyle style = LetterStyle::automatic;
  double cur_apt_rent = 0;            // CUR-APT-RENT
  double cur_park_rent = 0;           // CUR-PARK-RENT
  double cur_sec_amt = 0;             // CUR-SEC-AMT
  bool apt_lease_expires = false;     // APT-LEASE-EXP equals EXP-CODE
  bool garage_lease_expires = false;  // see garage_lease_expires()
  bool include_garage = true;         // INCLUDE-GARAGE is not "N" (automatic letter)
  float apt_sec_mult = 0;             // APT-SEC-MULT
  float park_sec_mult = 0;            // PARK-SEC-MULT
  bool recur_setup = false;           // RECUR-SETUP is "Y" (non-automatic letter)
  std::string recur_name;             // RECUR-NAME
  float cur_recur = 0;                // CUR-RECUR
};

/// The garage lease expires in the run's month: PARK-LEASE-EXP equals EXP-CODE, or, when the
/// field holds 0 or two blank characters (no garage lease date recorded), APT-LEASE-EXP does.
bool garage_lease_expires(const data::TenantFileRecord& record, std::int16_t exp_code);

/// The next item of the current-amount column from current_item (1 to 4) on: 1
/// "CURRENT APT RENT:" when CUR-APT-RENT is not 0 and the apartment lease expires; 2 on the
/// non-automatic letter with a recurring set-up "CUR-" RECUR-NAME ":" and CUR-RECUR,
/// otherwise "CURRENT GAR-RENT:" when CUR-PARK-RENT is not 0, the garage is not left out (the
/// automatic letter with INCLUDE-GARAGE "N") and the garage lease expires; 3 "CURRENT
/// SECURITY:" unless the non-automatic letter has both multipliers 0; 4 nothing. Amounts
/// with picture "##,###.##". Returns the item's text (empty when none) and sets current_item
/// to the number after the item printed (4 when none).
std::string next_current_item(const CurrentAmounts& amounts, int& current_item);

/// The automatic letter: heading, address block, letter text lines 1 to 9 from column 3, the
/// option line "A: ONE YEAR AT" for PCT-1YR and, when PCT-2YR is not 0, "B: TWO YEAR AT" for
/// PCT-2YR, lines 10 to 46; end_regular_letter ends the page. Reads the run and building
/// values, the selected tenant and the renewal options; reads the tenant's second
/// per-building record when the letter needs NAME2 or the mailing address. Each option's new
/// rent, garage rent and additional security go into offer as printed (the first option's as
/// the one-year term's, the second's as the two-year term's).
void print_automatic_letter(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, LetterTextPrintout& text,
                            const newyork::RenewalOptions& options, run::Offer* offer = nullptr);

/// The non-automatic letter: heading, address block, letter text lines 1 to 12 from column
/// 1, the renewal amounts completed, the new-amounts line ("* NEW " and the new apartment
/// rent, the new recurring amount when above the single 0.05 or else the new parking rent,
/// the additional security), lines 13 to 46; end_regular_letter ends the page. Completes
/// amounts as the letter prints. The amounts of the new-amounts line go into offer as printed
/// (the one-year term's rent, garage rent and additional security, the recurring charge).
void print_non_automatic_letter(printer::Printer& out, const run::RunParameters& run,
                                const run::BuildingValues& building, const run::SelectedTenant& tenant,
                                const run::SecondFile& second, LetterTextPrintout& text,
                                const newyork::RenewalOptions& options, const Mode3Parameters& parameters,
                                TenantAmounts& amounts, run::Offer* offer = nullptr);

/// The end of a regular letter: a form feed and a line end; the page is sent at
/// print_regular_letter.
void end_regular_letter(printer::Printer& out);

}  // namespace renewals::nonauto
