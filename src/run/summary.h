// The lines that sum up a run at the foot of the mode menu.
#pragma once

#include <optional>
#include <string>

#include "ask/recovery.h"
#include "history/windows.h"
#include "printer/printer.h"
#include "run/last_run.h"
#include "run/scan.h"

namespace renewals::run {

/// The line that sums up a run that reached the end of its scan, with the pieces that follow
/// the counts (", NO HISTORY KEPT") and the offers' days against the mode's window where it
/// has one; shortened where the full words do not fit the row.
std::string run_summary(const ScanTally& tally, bool updates, int records_written, const std::string& after_counts,
                        const std::optional<history::OfferTiming>& timing);

/// The line that sums up a check run that reached the end of its scan.
std::string check_summary(const ScanTally& tally);

/// What row 25 (standard error when scripted) says once in a session of check runs.
inline constexpr const char* check_line = "CHECK RUN: NOTHING IS PRINTED AND NO RECORD IS WRITTEN";

/// Row 25 after a print command failed and the operator answered "E": the command is given
/// the whole job again on "R", so nothing of the job may have printed. Nothing for any other
/// failure or printer.
std::optional<std::string> failed_job(const LastRun& record, const std::optional<ask::Failure>& failure,
                                      printer::Resend resend);

/// Row 25 after a run that the operator ended at the error line: the last tenant printed and
/// the answers that go on from the next one.
std::string how_far(const LastRun& record);

/// Row 24 after "E" at a failure of the history: how many tenants printed it does not hold,
/// and in an update the letters printed whose records were not rewritten (the first and the
/// last in the scan's order; those between them too).
std::string not_in_history(const LastRun& record);

}  // namespace renewals::run
