/*
 * Works out how many days before a lease's end an offer was dated and how that compares with a
 * window of days. offer_timing turns the expiry code into the last day of a month, has letter_day
 * settle the century of the letter's two-digit year, and falls back to the run's day when the
 * letter gives no usable date. The parsing functions return nothing for text that does not fit,
 * and no state is kept between calls.
 */
#include "history/windows.h"

#include <cstdlib>

namespace renewals::history {

namespace {

using namespace std::chrono;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

/// A whole number of days from 0 to most_window_days written with digits only.
std::optional<int> days_value(std::string_view text) {
  text = trimmed(text);
  // Three digits at most keep the value within 999, so it cannot overflow. Leading zeros count:
  // 090 is 90, but 0090 is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

/// Two digits at text[at].
std::optional<int> two_digits(std::string_view text, std::size_t at) {
  // The caller must have checked that text reaches at + 1; letter_day and date_of_time do so by
  // their length tests.
  if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return std::nullopt;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

NoticeWindows new_york_windows() { return NoticeWindows{OfferWindow{90, 150}, 60, 30}; }

std::optional<OfferWindow> parse_offer_window(std::string_view text) {
  text = trimmed(text);
  const auto hyphen = text.find('-');
  // The split is at the first hyphen, so 90-150-200 fails on the second one in days_value. Spaces
  // around either number are accepted, as in 90 - 150.
  if (hyphen == std::string_view::npos || hyphen == 0) return std::nullopt;
  const auto min_days = days_value(text.substr(0, hyphen));
  const auto max_days = days_value(text.substr(hyphen + 1));
  if (!min_days || !max_days || *min_days > *max_days) return std::nullopt;
  return OfferWindow{*min_days, *max_days};
}

std::optional<int> parse_window_days(std::string_view text) {
  const auto days = days_value(text);
  // Zero is refused here, though it may be a bound of an offer window.
  if (!days || *days < 1) return std::nullopt;
  return days;
}

std::string window_text(const OfferWindow& window) {
  return std::to_string(window.min_days) + "-" + std::to_string(window.max_days);
}

std::optional<year_month_day> letter_day(std::string_view letter_date, year_month_day near) {
  const std::string_view text = trimmed(letter_date);
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const auto mm = two_digits(text, 0);
  const auto dd = two_digits(text, 3);
  const auto yy = two_digits(text, 6);
  if (!mm || !dd || !yy) return std::nullopt;
  // The year is tried in three centuries and the date closest to near wins. For 12/15/99 near
  // 2000-01-31 the candidates are 1999, 2099 and 2199, and 1999-12-15 wins at 47 days.
  const int century = static_cast<int>(near.year()) / 100 * 100;
  std::optional<year_month_day> nearest;
  long long nearest_distance = 0;
  for (const int base : {century - 100, century, century + 100}) {
    const year_month_day date{year{base + *yy}, month{static_cast<unsigned>(*mm)}, day{static_cast<unsigned>(*dd)}};
    if (!date.ok()) continue;  // 02/29 of a year that has none
    const long long distance = std::llabs((sys_days{date} - sys_days{near}).count());
    if (!nearest || distance < nearest_distance) {
      nearest = date;
      nearest_distance = distance;
    }
  }
  // Still empty when the date exists in none of the three centuries, as for 13/01/99.
  return nearest;
}

std::optional<OfferTiming> offer_timing(std::string_view letter_date, std::int16_t exp_code, year_month_day run_day,
                                        const std::optional<OfferWindow>& window) {
  // The code is month times 100 plus a two-digit year: 226 gives month 2 and year 26, so the lease
  // ends on 2026-02-28. A code under 100 has month 0 and is refused.
  const int month_number = exp_code / 100;
  if (exp_code <= 0 || month_number < 1 || month_number > 12) return std::nullopt;
  const int yy = exp_code % 100;
  // The expiry code's year as the letters print it: 80 or less in the 2000s.
  const year_month_day_last end_of_month{year{yy <= 80 ? 2000 + yy : 1900 + yy} /
                                         month{static_cast<unsigned>(month_number)} / last};
  OfferTiming timing;
  timing.lease_end = year_month_day{end_of_month};
  // The century is settled near the lease's end, not the run's day, so a later run reads the same
  // letter date alike.
  if (const auto dated = letter_day(letter_date, timing.lease_end)) {
    timing.offer_date = *dated;
    timing.from_letter_date = true;
  } else {
    timing.offer_date = run_day;
  }
  // A letter of 11/15/25 for a lease ending 2026-02-28 gives 105. The number is negative when the
  // offer is dated after the lease's end.
  timing.days_before = static_cast<int>((sys_days{timing.lease_end} - sys_days{timing.offer_date}).count());
  timing.window = window;
  // Both bounds belong to the window: with 90-150, day 90 and day 150 are in it, 89 is late and
  // 151 early.
  if (!window) {
    timing.verdict = WindowVerdict::no_window;
  } else if (timing.days_before < window->min_days) {
    timing.verdict = WindowVerdict::late;
  } else if (timing.days_before > window->max_days) {
    timing.verdict = WindowVerdict::early;
  } else {
    timing.verdict = WindowVerdict::in_window;
  }
  return timing;
}

std::optional<year_month_day> date_of_time(std::string_view time) {
  // Only the first ten characters are read, so whatever follows the date, such as a time of day,
  // is ignored.
  if (time.size() < 10 || time[4] != '-' || time[7] != '-') return std::nullopt;
  int y = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (time[i] < '0' || time[i] > '9') return std::nullopt;
    y = y * 10 + (time[i] - '0');
  }
  const auto mm = two_digits(time, 5);
  const auto dd = two_digits(time, 8);
  if (!mm || !dd) return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(*mm)}, day{static_cast<unsigned>(*dd)}};
  // Catches digits that form no real day, such as 2025-02-30.
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace renewals::history
