/*
 * Reads a typed tenant list into account ranges, looks tenants up in them and words why a listed
 * tenant was not printed. parse_tenant_list cuts the text at its commas, and range_of and
 * number_in check each item; the first bad one ends the parse with an error and no list. Ranges
 * stay as typed, overlaps included, so places has to remove the duplicates.
 */
#include "run/only.h"

#include <algorithm>
#include <charconv>

#include "data/layouts.h"

namespace renewals::run {

namespace {

// The error text in parse_tenant_list spells this limit out as 198; change both together.
constexpr int most_buildings = 198;

/// A whole number of digits only, within low and high.
std::optional<std::int16_t> number_in(std::string_view text, int low, int high) {
  int value = 0;
  // Five characters at most keep the value far inside an int; "00012" still passes as 12.
  if (text.empty() || text.size() > 5) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses "12a"; from_chars accepts a minus sign, so "-5" is refused by low.
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::optional<TenantRange> range_of(std::string_view item) {
  const auto dash = item.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto bldg = number_in(item.substr(0, dash), 1, most_buildings);
  std::string_view accounts = item.substr(dash + 1);
  // Without ".." both ends read the same text: "12-105" gives accounts 105 to 105, "12-230..240"
  // gives 230 to 240.
  std::string_view last_text = accounts;
  if (const auto dots = accounts.find(".."); dots != std::string_view::npos) {
    last_text = accounts.substr(dots + 2);
    accounts = accounts.substr(0, dots);
  }
  const auto first = number_in(accounts, data::first_account, data::last_account);
  const auto last = number_in(last_text, data::first_account, data::last_account);
  if (!bldg || !first || !last || *first > *last) return std::nullopt;
  return TenantRange{*bldg, *first, *last};
}

}  // namespace

bool TenantList::contains(std::int16_t bldg, std::int16_t acct) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [&](const TenantRange& r) { return r.bldg == bldg && acct >= r.first && acct <= r.last; });
}

std::vector<Place> TenantList::places() const {
  std::vector<Place> places;
  for (const TenantRange& r : ranges_) {
    for (int acct = r.first; acct <= r.last; ++acct) places.emplace_back(r.bldg, static_cast<std::int16_t>(acct));
  }
  // unique drops only equal neighbours, hence the sort: "12-230..240,12-235" yields 235 twice
  // before it.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

std::optional<TenantList> parse_tenant_list(std::string_view text, std::string& error) {
  std::vector<TenantRange> ranges;
  std::size_t at = 0;
  // Empty text or a trailing comma leaves an empty item, which range_of refuses, so a list
  // returned here has at least one range.
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string_view item =
        text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    const auto range = range_of(item);
    if (!range) {
      error =
          "--only takes BLDG-ACCT or BLDG-ACCT..ACCT separated by commas (buildings 1-198, accounts 10-998), found \"" +
          std::string(item) + "\"";
      return std::nullopt;
    }
    ranges.push_back(*range);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return TenantList(std::move(ranges));
}

std::string_view not_printed_text(NotPrinted reason) {
  switch (reason) {
    case NotPrinted::no_record: return "NO RECORD";
    case NotPrinted::outside_range: return "NOT IN THE BUILDINGS OR ACCOUNTS OF THE RUN";
    case NotPrinted::lease: return "LEASE DOES NOT EXPIRE THAT MONTH";
    case NotPrinted::status_letter: return "STATUS LETTER NOT CHOSEN";
    case NotPrinted::action_letter: return "PASSED BY ACTION LETTER";
    case NotPrinted::garage_without_rent: return "GARAGE TENANT WITHOUT PARKING RENT";
    case NotPrinted::passed: return "PASSED IN THE RUN, NOTHING PRINTED";
    case NotPrinted::nothing_to_offer: return "NOTHING TO OFFER";
  }
  return "";
}

}  // namespace renewals::run
