// The words of a run's offer days against its window, in each form the screens use.
#include <gtest/gtest.h>

#include <string>

#include "run/review.h"

namespace renewals::run {
namespace {

using history::OfferTiming;
using history::OfferWindow;
using history::WindowVerdict;

// The verdict is handed in, not worked out from the days and the window, so these cases test the
// wording alone. The defaults are the common case: a 90-150 window and days counted from a letter
// date.
OfferTiming timing(int days_before, WindowVerdict verdict, std::optional<OfferWindow> window = OfferWindow{90, 150},
                   bool from_letter_date = true) {
  OfferTiming t;
  t.days_before = days_before;
  t.verdict = verdict;
  t.window = window;
  t.from_letter_date = from_letter_date;
  return t;
}

// The sign of days_before picks BEFORE or AFTER and the number is printed without it: -1 gives 1
// DAY AFTER, with DAY in the singular. The least form keeps only the verdict, and the shorter form
// drops the note about a missing letter date that the full form carries.
TEST(OfferDaysLine, EachVerdictInEachForm) {
  struct Case {
    OfferTiming timing;
    OfferDaysForm form;
    const char* line;
  };
  const Case cases[] = {
      {timing(77, WindowVerdict::late), OfferDaysForm::full, "OFFERS 77 DAYS BEFORE THE LEASES END: OUTSIDE 90-150"},
      {timing(77, WindowVerdict::late), OfferDaysForm::shorter, "OFFERS 77 DAYS BEFORE THE END: OUTSIDE 90-150"},
      {timing(77, WindowVerdict::late), OfferDaysForm::short_, "OFFERS 77 DAYS: OUTSIDE 90-150"},
      {timing(77, WindowVerdict::late), OfferDaysForm::least, "OFFERS LATE"},
      {timing(151, WindowVerdict::early), OfferDaysForm::least, "OFFERS EARLY"},
      {timing(122, WindowVerdict::in_window), OfferDaysForm::least, "OFFERS IN WINDOW"},
      {timing(151, WindowVerdict::early), OfferDaysForm::full, "OFFERS 151 DAYS BEFORE THE LEASES END: OUTSIDE 90-150"},
      {timing(122, WindowVerdict::in_window), OfferDaysForm::full,
       "OFFERS 122 DAYS BEFORE THE LEASES END: WITHIN 90-150"},
      {timing(1, WindowVerdict::in_window, OfferWindow{0, 30}), OfferDaysForm::short_, "OFFERS 1 DAY: WITHIN 0-30"},
      {timing(-1, WindowVerdict::late), OfferDaysForm::full, "OFFERS 1 DAY AFTER THE LEASES END: OUTSIDE 90-150"},
      {timing(-10, WindowVerdict::late), OfferDaysForm::short_, "OFFERS 10 DAYS AFTER: OUTSIDE 90-150"},
      {timing(77, WindowVerdict::no_window, std::nullopt), OfferDaysForm::full,
       "OFFERS 77 DAYS BEFORE THE LEASES END: NO WINDOW SET"},
      {timing(28, WindowVerdict::late, OfferWindow{90, 150}, false), OfferDaysForm::full,
       "OFFERS 28 DAYS BEFORE THE LEASES END: OUTSIDE 90-150 (NO LETTER DATE: TODAY)"},
      {timing(-400, WindowVerdict::late, OfferWindow{900, 999}, false), OfferDaysForm::full,
       "OFFERS 400 DAYS AFTER THE LEASES END: OUTSIDE 900-999 (NO LETTER DATE: TODAY)"},
      {timing(18000, WindowVerdict::early, OfferWindow{999, 999}, false), OfferDaysForm::full,
       "OFFERS 18000 DAYS BEFORE THE END: OUTSIDE 999-999 (NO LETTER DATE: TODAY)"},
      {timing(28, WindowVerdict::late, OfferWindow{90, 150}, false), OfferDaysForm::shorter,
       "OFFERS 28 DAYS BEFORE THE END: OUTSIDE 90-150"},
  };
  for (const Case& c : cases) {
    const std::string line = offer_days_line(c.timing, c.form);
    EXPECT_EQ(line, c.line);
    // The line may hold 79 characters at most. With 18000 days, window 999-999 and the note, the
    // usual full wording would come to 80, so that row expects LEASES to be dropped, which leaves
    // 73. The 400-day row comes to 77 and keeps it.
    EXPECT_LT(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace renewals::run
