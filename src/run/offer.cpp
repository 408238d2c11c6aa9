#include "run/offer.h"

#include <cctype>
#include <cstdint>

#include "format/picture.h"
#include "format/text_number.h"

namespace renewals::run {

void Offer::printed(history::Offered item, double value, std::string_view text, std::string_view picture) {
  // The amount as the text shows it: its digits, sign and point, without the thousands
  // commas, the blanks and the mark of a field too wide. Read as text_to_number reads it: up
  // to 15 digits are the integer of the digits divided by the power of ten of the decimals.
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t whole = 0;
  int count = 0;
  int decimals = -1;  // digits after the point, -1 before it
  bool negative = false;
  bool plain = true;  // one point at most, a minus sign first only
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (c == '.') {
      plain = plain && decimals < 0;
      decimals = 0;
    } else if (c == '-') {
      plain = plain && count == 0 && decimals < 0 && !negative;
      negative = true;
    }
  }
  history::OfferedAmount& amount = amounts[static_cast<std::size_t>(item)];
  if (count == 0) {
    amount.amount = value;
  } else if (plain && count <= 15) {
    const double magnitude = static_cast<double>(whole) / powers[decimals > 0 ? decimals : 0];
    amount.amount = negative ? -magnitude : magnitude;
  } else {
    std::string digits;
    for (const char c : text) {
      if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-') digits += c;
    }
    amount.amount = format::text_to_number(digits);
  }
  amount.wider = text.size() > picture.size();
}

format::Figure offered(Offer* offer, history::Offered item, double value, std::string_view picture) {
  format::Figure text = format::figure_in_full(value, picture);
  if (offer != nullptr) offer->printed(item, value, text.view(), picture);
  return text;
}

}  // namespace renewals::run
