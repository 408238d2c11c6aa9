// Modes 2 (AUTOMATIC % INCREASE) and 3 (NON-AUTOMATIC): their rows of the mode table, with
// the letter text editor of each.
#pragma once

#include "newyork/options.h"
#include "nonauto/letter.h"
#include "nonauto/letter_text.h"
#include "nonauto/values.h"
#include "run/context.h"
#include "run/mode_table.h"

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

/// The renewal options of a mode-2 run: whether garage rent is included with its security,
/// and the apartment security ("A" refused).
void automatic_renewal_options(ask::Answers& answers, newyork::RenewalOptions& options);

/// Mode 2's row: "  2=AUTOMATIC % INCREASE", the status and action letters, the apartment
/// lease or any garage lease. Its questions: the percentages, whether garage rent is
/// included with its security and the apartment security, the confirmation, then
/// "B-APT.LS2" opened for the run; the scan start loads its text; each selected tenant gets
/// the automatic letter. "C2" edits its letter text. state and options must outlive the
/// table.
run::Mode automatic_mode(Mode2State& state, newyork::RenewalOptions& options);

/// Mode 3's row: "  3=NON-AUTOMATIC", the status and action letters, the apartment lease or
/// a garage tenant's garage lease. Its questions: the mode-3 dialogue, then "B-APT.LSE"
/// opened for the run; tenant files opened for reading and writing exactly when UPDATE-FLAG
/// is "Y"; the scan start loads the text; each selected tenant goes through the tenant step.
/// "C3" edits its letter text. state and options must outlive the table.
run::Mode non_automatic_mode(Mode3State& state, newyork::RenewalOptions& options);

/// The mode-3 tenant step for the selected tenant: the amounts start from zero; when the
/// tenant dialogue is held and passes the tenant, nothing is printed or written; otherwise the
/// tenant's CUR-RECUR is looked up (with a recurring set-up) and the non-automatic letter is
/// printed. With UPDATE-FLAG "Y" the updated record is built before the page is sent and
/// written after it: a tenant is never renewed in the file without the letter on the printer
/// (a run ended at a printer failure leaves that tenant as it was, to be printed by a run
/// restarted there), nor a letter printed with an amount that cannot be stored.
void mode3_tenant_step(run::RunContext& context, Mode3State& state, const newyork::RenewalOptions& options);

}  // namespace renewals::nonauto
