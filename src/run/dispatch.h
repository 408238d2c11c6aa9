// The hand-over of a selected tenant to the mode's tenant step, and what the scan keeps of
// it: the tally, the session's list, the history's rows, the tenant's own PDF and the
// progress line.
#pragma once

#include <chrono>
#include <cstddef>

#include "ask/screen.h"
#include "history/records.h"
#include "printer/tenant_pages.h"
#include "run/context.h"
#include "run/mode_table.h"
#include "run/scan.h"

namespace renewals::run {

/// The progress line on row 25 of an interactive screen: the building being scanned and the
/// letters printed so far, written in place at most four times a second.
class ProgressLine {
 public:
  explicit ProgressLine(ask::Screen& screen) : screen_(screen), shown_(screen.terminal().interactive()) {}

  void update(int bldg, int thru_bldg, int letters, bool building_changed) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!building_changed && now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    std::string text = "BUILDING " + std::to_string(bldg) + " OF " + std::to_string(thru_bldg) + "   LETTERS " +
                       std::to_string(letters);
    text.resize(platform::screen_columns - 1, ' ');
    const platform::Position saved = screen_.cursor();
    const platform::Colours colours = screen_.colours();
    screen_.move_to({platform::screen_rows, 1});
    screen_.colours(ask::prompt_colours);
    screen_.show(text);
    screen_.colours(colours);
    screen_.move_to(saved);
    screen_.terminal().flush();
  }

 private:
  ask::Screen& screen_;
  bool shown_;
  std::chrono::steady_clock::time_point last_{};
};

/// The scan's hand-over of each tenant it selects, over one run's context. A tenant is
/// counted as printed when its step printed anything, and as the last printed once its pages
/// have all reached the printer. Pages are counted from the dispatch's construction: one a
/// tenant printed at least, or the form feeds sent where there are more.
class TenantDispatch {
 public:
  /// letter: the letter the run prints, its mark in each tenant's PDF name.
  TenantDispatch(RunContext& context, const Mode& mode, ScanTally& tally, printer::Letter letter = {});

  /// Hands the selected tenant (context.tenant at context.run.bldg, its record as read) to the
  /// mode's tenant step, between two tenants giving way to an ending signal. Then: the tally
  /// and its pages; for a tenant of the session's list (listed), whether it printed and if
  /// not why; where the run records its tenants, the tenant's row (printed, or passed at a
  /// typed rent or with nothing to offer) added to the history or, when its step handed a
  /// record over, attached to that record, and the records ready written; the tenant's own
  /// PDF, written once all that is done (its name in its row); the progress line.
  void hand_over(bool listed);
  /// Records the tenant as passed by its action letter (the run records its tenants).
  void record_action_letter_pass();
  /// The scan opened a building: the progress line shows it at once.
  void building_opened();
  /// Brings the tally's pages up to date.
  void count_pages();

 private:
  RunContext& context_;
  const Mode& mode_;
  ScanTally& tally_;
  printer::Letter letter_;
  std::size_t form_feeds_before_;
  ProgressLine progress_;
};

}  // namespace renewals::run
