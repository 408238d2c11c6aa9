// The garage-only run (mode 5): the garage rent of the run and its parking tax.
#pragma once

#include <string>
#include <string_view>

#include "ask/answers.h"
#include "printer/printer.h"

namespace renewals::laser {

/// The run parameters of a garage-only run, the same for every tenant of the run.
struct Mode5State {
  double garage_rent = 0;  // GARAGE-RENT
  double garage_tax = 0;   // GARAGE-TAX, rounded to cents
};

/// The parking tax, 18.25 %.
inline constexpr float garage_tax_pct = 18.25f;
/// The rate held in single precision: applied as 0.18250000476837158.
inline constexpr float garage_tax_rate = garage_tax_pct / 100.0f;
static_assert(garage_tax_rate == 0.1825f);

/// The tax as the garage form names it: "(18.25% tax)".
std::string garage_tax_label();

/// GARAGE-RENT * 0.1825 (the single widened) in double precision, rounded to cents: 150 gives
/// 27.38, 100 gives 18.25. A negative rent gives a negative tax.
double garage_tax(double garage_rent);

/// The message shown instead of the dialogue when the office telephone number is not set.
inline constexpr std::string_view phone_not_set =
    "OFFICE TELEPHONE NUMBER NOT SET: USE --phone OR phone = IN THE SETTINGS FILE";

/// With no office telephone number (phone empty) shows phone_not_set on a line and returns
/// false before asking anything. Otherwise clears the screen and asks "NEW GARAGE RENT
/// (XXX.XX, E=END):": "E" returns false (back to the mode menu); any other answer is the rent
/// by its leading numeric part (a lower-case e or a text that is not a number is a rent of 0,
/// a negative rent is taken as typed). Then after an empty line "IS ABOVE CORRECT (Y-N):":
/// "N" asks the rent again on a cleared screen, anything but "Y" asks again; "Y" sends the
/// laser letter set-up and returns true. Sets GARAGE-RENT and GARAGE-TAX.
bool garage_only_dialogue(ask::Answers& answers, printer::Printer& out, Mode5State& state, std::string_view phone);

}  // namespace renewals::laser
