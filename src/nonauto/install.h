// Modes 2 (AUTOMATIC % INCREASE) and 3 (NON-AUTOMATIC) and the letter text editor, wired into
// the mode menu's table.
#pragma once

#include "newyork/options.h"
#include "nonauto/letter.h"
#include "nonauto/letter_text.h"
#include "nonauto/values.h"
#include "run/context.h"
#include "run/modes.h"

namespace renewals::nonauto {

/// What a mode-2 run keeps: the letter text loaded at the start of its scan.
struct Mode2State {
  LetterText letter_text;
  LetterTextPrintout printout;  // of letter_text
};

/// What a mode-3 run keeps: its letter text, its run parameters and the amounts of the tenant
/// being renewed.
struct Mode3State {
  LetterText letter_text;
  LetterTextPrintout printout;  // of letter_text
  Mode3Parameters parameters;
  TenantAmounts amounts;
};

/// Mode 2: the percentages and the renewal options of mode 2 with the confirmation, then
/// "B-APT.LS2" opened for the run; the scan start loads its text; each selected tenant gets the
/// mode-2 letter. state and options must outlive the table.
void install_mode2(run::ModeTable& table, Mode2State& state, newyork::RenewalOptions& options);

/// Mode 3: the mode-3 dialogue, then "B-APT.LSE" opened for the run; tenant files opened for
/// reading and writing exactly when UPDATE-FLAG is "Y"; the scan start loads the text; each
/// selected tenant goes through the tenant step. state and options must outlive the table.
void install_mode3(run::ModeTable& table, Mode3State& state, newyork::RenewalOptions& options);

/// The letter text editor for "C2" and "C3" at the mode prompt.
void install_editor(run::ModeTable& table);

/// The mode-3 tenant step for the selected tenant: the amounts start from zero; when the
/// tenant dialogue is held and passes the tenant, nothing is printed or written; otherwise the
/// tenant's CUR-RECUR is looked up (with a recurring set-up) and the mode-3 letter is printed,
/// with the tenant update when UPDATE-FLAG is "Y".
void mode3_tenant_step(run::RunContext& context, Mode3State& state, const newyork::RenewalOptions& options);

}  // namespace renewals::nonauto
