// The tenants a session is narrowed to: building-account pairs and ranges of accounts, as
// the command line gives them ("12-105,12-230..240,7-10").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renewals::run {

/// Accounts first to last of one building.
struct TenantRange {
  std::int16_t bldg = 0;
  std::int16_t first = 0;
  std::int16_t last = 0;
  friend bool operator==(const TenantRange&, const TenantRange&) = default;
};

/// A tenant by building and account, ordered building first.
using Place = std::pair<std::int16_t, std::int16_t>;

/// The tenants listed; an empty list narrows nothing.
class TenantList {
 public:
  TenantList() = default;
  explicit TenantList(std::vector<TenantRange> ranges) : ranges_(std::move(ranges)) {}

  bool empty() const { return ranges_.empty(); }
  bool contains(std::int16_t bldg, std::int16_t acct) const;
  /// Every tenant listed, in building and account order, each once.
  std::vector<Place> places() const;
  const std::vector<TenantRange>& ranges() const { return ranges_; }

 private:
  std::vector<TenantRange> ranges_;
};

/// The list "B-A[,B-A...]", an item also "B-A1..A2": buildings 1 to 198, accounts 10 to 998,
/// A1 not after A2. Otherwise nothing, and why in error (one line, naming the item).
std::optional<TenantList> parse_tenant_list(std::string_view text, std::string& error);

/// Why a listed tenant was not printed by a run.
enum class NotPrinted {
  no_record,            ///< the scan read no record of it (no such account, or its building skipped)
  outside_range,        ///< its building is not in the run's range, or the restart account is after it
  lease,                ///< its lease does not expire in the run's month
  status_letter,        ///< its status letter is not among those chosen
  action_letter,        ///< passed by its action letter
  garage_without_rent,  ///< a garage tenant without parking rent, which the run passes
  passed,               ///< selected, and passed at the dialogue ("99") or printed nothing
  nothing_to_offer,     ///< selected, and passed: its renewal amounts offer nothing new
};

/// The reason as the operator reads it: "LEASE DOES NOT EXPIRE THAT MONTH".
std::string_view not_printed_text(NotPrinted reason);

}  // namespace renewals::run
