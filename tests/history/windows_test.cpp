// The notice windows: the settings' forms of a window, the letter date read as a date in the
// century nearest the leases' end, and a run's verdict against its window.
#include "history/windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace renewals::history {
namespace {

using namespace std::chrono;

// Drives the date and window functions through tables of rows, each pairing an input with the
// exact result expected, where an empty optional means the input is refused. The parsers turn
// settings text into windows and day counts; letter_day turns a letter's two-digit year into a
// full date. offer_timing builds on both ideas: from a letter date, an expiry code, the run day
// and a window it gives the days left and a verdict. The run day is a fixed date, so no result
// depends on the clock. ymd does not check that its date exists.
constexpr year_month_day ymd(int y, unsigned m, unsigned d) { return year_month_day{year{y}, month{m}, day{d}}; }

// Two unsigned numbers joined by a single hyphen, with blanks allowed around either. Both ends lie
// in 0 to 999 and the first may equal but not exceed the second, so 30-30 is a window of one day.
// The whole text must fit: a third number or a letter O among the digits refuses it.
TEST(OfferWindows, TheFormsOfAWindow) {
  struct Case {
    const char* text;
    std::optional<OfferWindow> window;
  };
  const Case cases[] = {
      {"90-150", OfferWindow{90, 150}},
      {" 90 - 150 ", OfferWindow{90, 150}},
      {"0-999", OfferWindow{0, 999}},
      {"30-30", OfferWindow{30, 30}},
      {"150-90", std::nullopt},  // the wrong way round
      {"-5", std::nullopt},
      {"5-", std::nullopt},
      {"abc", std::nullopt},
      {"90", std::nullopt},
      {"", std::nullopt},
      {"90-1000", std::nullopt},  // above most_window_days
      {"90--150", std::nullopt},
      {"90-150-200", std::nullopt},
      {"9O-150", std::nullopt},
      {"+90-150", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT_EQ lets the loop go on, so one bad row does not
    // hide the others.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_offer_window(c.text), c.window);
  }
}

// Unlike the low end of a window, a number of days starts at 1, so 0 is refused. Outer blanks are
// dropped, but an inner blank or trailing letters refuse the text.
TEST(OfferWindows, TheFormsOfANumberOfDays) {
  struct Case {
    const char* text;
    std::optional<int> days;
  };
  const Case cases[] = {
      {"60", 60},
      {" 30 ", 30},
      {"1", 1},
      {"999", 999},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"abc", std::nullopt},
      {"1000", std::nullopt},
      {"", std::nullopt},
      {"6 0", std::nullopt},
      {"60days", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_window_days(c.text), c.days);
  }
}

TEST(OfferWindows, NewYorksWindows) {
  const NoticeWindows ny = new_york_windows();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ny.offer, (OfferWindow{90, 150}));
  EXPECT_EQ(ny.answer_days, 60);
  EXPECT_EQ(ny.signed_back_days, 30);
  // The text written here is a form that parse_offer_window reads back to the same window.
  EXPECT_EQ(window_text(OfferWindow{90, 150}), "90-150");
}

TEST(LetterDay, TheCenturyNearestTheLeasesEnd) {
  struct Case {
    const char* text;
    // The day the century is measured from: 06/30/80 is 1980 seen from January 2027 but 2080 seen
    // from January 2031.
    year_month_day near;
    std::optional<year_month_day> day;
  };
  const Case cases[] = {
      {"11/15/26", ymd(2027, 1, 31), ymd(2026, 11, 15)},
      {"11/15/26  ", ymd(2027, 1, 31), ymd(2026, 11, 15)},  // a text field's trailing blanks
      {"12/01/99", ymd(2000, 1, 31), ymd(1999, 12, 1)},     // across the century
      {"01/02/00", ymd(1999, 12, 31), ymd(2000, 1, 2)},
      {"06/30/88", ymd(1988, 12, 31), ymd(1988, 6, 30)},
      {"06/30/88", ymd(2027, 1, 31), ymd(1988, 6, 30)},  // 39 years back is nearer than 61 ahead
      {"06/30/80", ymd(2027, 1, 31), ymd(1980, 6, 30)},  // 47 years back is nearer than 53 ahead
      {"06/30/80", ymd(2031, 1, 31), ymd(2080, 6, 30)},  // and 49 ahead than 51 back
      {"02/29/00", ymd(2001, 1, 31), ymd(2000, 2, 29)},
      {"02/29/01", ymd(2001, 1, 31), std::nullopt},  // no such day in any century
      {"02/29/96", ymd(2097, 1, 31), ymd(2096, 2, 29)},
      {"13/01/26", ymd(2027, 1, 31), std::nullopt},
      {"11/31/26", ymd(2027, 1, 31), std::nullopt},
      {"00/10/26", ymd(2027, 1, 31), std::nullopt},
      {"11-15-26", ymd(2027, 1, 31), std::nullopt},
      {"11/15/2026", ymd(2027, 1, 31), std::nullopt},
      {"1/15/26", ymd(2027, 1, 31), std::nullopt},
      {"NOV 15 26", ymd(2027, 1, 31), std::nullopt},
      {"", ymd(2027, 1, 31), std::nullopt},
      {"        ", ymd(2027, 1, 31), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(letter_day(c.text, c.near), c.day);
  }
}

TEST(OfferTiming, TheVerdictOfARun) {
  const std::optional<OfferWindow> ny = OfferWindow{90, 150};
  const year_month_day run_day = ymd(2026, 12, 1);
  struct Case {
    const char* letter_date;
    // Month times 100 plus the two-digit year: 127 is January 2027 and 1299 December 1999. The
    // lease ends on the month's last day, so 228 means February 29, 2028.
    std::int16_t exp_code;
    std::optional<OfferWindow> window;
    year_month_day offer_date;
    // False when the letter date cannot be read and the run day stands in for it.
    bool from_letter_date;
    // Days from the offer to the lease's end: November 15 to January 31 is 15 + 31 + 31 = 77. It
    // is negative once the lease has ended.
    int days_before;
    // More days than the window's upper end is early, fewer than its lower end is late: 151 is
    // early, 150 and 90 are in the window, 89 is late. Without a window the days are still
    // counted.
    WindowVerdict verdict;
  };
  const Case cases[] = {
      // The demo office: 11/15/26 against leases ending 01/31/27.
      {"11/15/26", 127, ny, ymd(2026, 11, 15), true, 77, WindowVerdict::late},
      {"10/01/26", 127, ny, ymd(2026, 10, 1), true, 122, WindowVerdict::in_window},
      {"11/02/26", 127, ny, ymd(2026, 11, 2), true, 90, WindowVerdict::in_window},  // the window's ends count
      {"11/03/26", 127, ny, ymd(2026, 11, 3), true, 89, WindowVerdict::late},
      {"09/03/26", 127, ny, ymd(2026, 9, 3), true, 150, WindowVerdict::in_window},
      {"09/02/26", 127, ny, ymd(2026, 9, 2), true, 151, WindowVerdict::early},
      {"02/10/27", 127, ny, ymd(2027, 2, 10), true, -10, WindowVerdict::late},  // after the leases ended
      {"11/15/26", 127, std::nullopt, ymd(2026, 11, 15), true, 77, WindowVerdict::no_window},
      // February's last day, in a leap year and not.
      {"12/01/27", 228, ny, ymd(2027, 12, 1), true, 90, WindowVerdict::in_window},
      {"12/01/26", 227, ny, ymd(2026, 12, 1), true, 89, WindowVerdict::late},
      // A letter date that is no date: the day of the run.
      {"", 127, ny, run_day, false, 61, WindowVerdict::late},
      {"SOON", 327, ny, run_day, false, 120, WindowVerdict::in_window},
      {"11/31/26", 127, ny, run_day, false, 61, WindowVerdict::late},
      // A December 1999 lease from a 1999 letter date.
      {"09/15/99", 1299, ny, ymd(1999, 9, 15), true, 107, WindowVerdict::in_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letter_date) + " against " + std::to_string(c.exp_code));
    const auto timing = offer_timing(c.letter_date, c.exp_code, run_day, c.window);
    // The checks below dereference the result, so an empty one must end the test here.
    ASSERT_TRUE(timing.has_value());
    EXPECT_EQ(timing->offer_date, c.offer_date);
    EXPECT_EQ(timing->from_letter_date, c.from_letter_date);
    EXPECT_EQ(timing->days_before, c.days_before);
    EXPECT_EQ(timing->verdict, c.verdict);
    EXPECT_EQ(timing->window, c.window);
  }
  // Codes without a month from 1 to 12 give no timing at all, even with a good letter date: 27 has
  // month 0 and 1327 month 13.
  for (const std::int16_t no_month : {0, -127, 27, 1327}) {
    EXPECT_FALSE(offer_timing("11/15/26", no_month, run_day, ny).has_value()) << no_month;
  }
}

// Only the year-first form yields a day, and the day must exist: 2026 has no February 29. The
// letter's slashed form is refused here.
TEST(OfferTiming, TheDayOfAHistorysTime) {
  EXPECT_EQ(date_of_time("2026-11-15T09:30:12-05:00"), ymd(2026, 11, 15));
  EXPECT_EQ(date_of_time("2026-02-29T09:30:12-05:00"), std::nullopt);
  EXPECT_EQ(date_of_time("11/15/26"), std::nullopt);
  EXPECT_EQ(date_of_time(""), std::nullopt);
}

}  // namespace
}  // namespace renewals::history
