// What a tenant's letter or form offered, as it printed it: the tenant step fills it, and
// run control records it with the tenant once the pages have reached the printer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/picture.h"
#include "history/records.h"

namespace renewals::run {

struct Offer {
  history::OfferedAmounts amounts{};
  std::string recurring_name;               ///< RECUR-NAME of an offered recurring charge
  std::optional<double> current_recurring;  ///< CUR-RECUR, where the letter used it
  bool passed_at_typed_rent = false;        ///< "99" at the tenant's own new rent: passed
  bool nothing_to_offer = false;            ///< passed: the renewal amounts offer nothing new

  /// Keeps the amount that text (value printed with picture) shows: its digits as printed,
  /// and whether it is wider than the picture (an amount too large for it, printed in full).
  void printed(history::Offered item, double value, std::string_view text, std::string_view picture);
};

/// format::figure_in_full(value, picture), kept in offer as the item printed when there is
/// an offer (the letters of the tests have none).
format::Figure offered(Offer* offer, history::Offered item, double value, std::string_view picture);

}  // namespace renewals::run
