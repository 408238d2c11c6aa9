// The office's notice windows of a mode (when a renewal offer goes out, how long the tenant
// has to answer it, when the signed lease goes back) and a run's verdict against them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/records.h"

namespace renewals::history {

/// The days before a lease ends within which its renewal offer goes out, both ends counted.
struct OfferWindow {
  int min_days = 0;
  int max_days = 0;
  bool operator==(const OfferWindow&) const = default;
};

/// A mode's windows as the office sets them; none where it sets none.
struct NoticeWindows {
  std::optional<OfferWindow> offer;     ///< offer-window-N
  std::optional<int> answer_days;       ///< answer-days-N: days from the offer to the tenant's answer
  std::optional<int> signed_back_days;  ///< signed-back-days-N: days from the acceptance to the signed lease sent back
  bool operator==(const NoticeWindows&) const = default;
};

/// The windows of New York's renewal leases, the defaults of the modes that print its forms:
/// offers 90 to 150 days before the lease ends, 60 days to answer, 30 days to send the signed
/// lease back.
NoticeWindows new_york_windows();

/// The largest number of days a window setting takes.
inline constexpr int most_window_days = 999;

/// "MIN-MAX", two whole numbers of days from 0 to most_window_days with MIN not above MAX
/// ("90-150"; blanks around the hyphen allowed). Nothing for anything else ("150-90", "-5",
/// "abc", "90").
std::optional<OfferWindow> parse_offer_window(std::string_view text);

/// A whole number of days from 1 to most_window_days. Nothing for anything else.
std::optional<int> parse_window_days(std::string_view text);

/// What "90-150" says of a window.
std::string window_text(const OfferWindow& window);

/// The date of a letter date MM/DD/YY (blanks around it allowed), its year taken in the
/// century that puts it nearest near: "11/15/26" near 2027-01-31 is 2026-11-15, "12/01/99"
/// near 2000-01-31 1999-12-01. Nothing when the text is no such date (another form, a day
/// that the calendar does not have).
std::optional<std::chrono::year_month_day> letter_day(std::string_view letter_date, std::chrono::year_month_day near);

/// When a run's offers go out against the end of its leases.
struct OfferTiming {
  std::chrono::year_month_day offer_date;
  bool from_letter_date = false;  ///< the letter date; else the day of the run
  std::chrono::year_month_day lease_end;
  int days_before = 0;  ///< from the offer date to the lease end; below 0 when the lease ended before
  std::optional<OfferWindow> window;
  WindowVerdict verdict = WindowVerdict::no_window;
};

/// The timing of a run whose letters carry letter_date (the building table's LETTER-DATE)
/// and whose leases expire in the month of exp_code (they end on its last day), run on
/// run_day. The offers go out on the letter date when it is a real date (letter_day, near the
/// leases' end), else on the day of the run. Nothing when exp_code is no month.
std::optional<OfferTiming> offer_timing(std::string_view letter_date, std::int16_t exp_code,
                                        std::chrono::year_month_day run_day, const std::optional<OfferWindow>& window);

/// The local date of a time the history writes ("2026-11-15T09:30:12-05:00"); nothing when
/// the text does not start with a date.
std::optional<std::chrono::year_month_day> date_of_time(std::string_view time);

}  // namespace renewals::history
