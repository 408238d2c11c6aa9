#include "run/offer.h"

#include <cctype>

#include "format/picture.h"
#include "format/text_number.h"

namespace renewals::run {

void Offer::printed(history::Offered item, double value, const std::string& text, std::string_view picture) {
  // The amount as the text shows it: its digits, sign and point, without the thousands
  // commas, the blanks and the mark of a field too wide.
  std::string digits;
  bool any_digit = false;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) any_digit = true;
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-') digits += c;
  }
  history::OfferedAmount& amount = amounts[static_cast<std::size_t>(item)];
  amount.amount = any_digit ? format::text_to_number(digits) : value;
  amount.wider = text.size() > picture.size();
}

std::string offered(Offer* offer, history::Offered item, double value, std::string_view picture) {
  std::string text = format::picture_in_full(value, picture);
  if (offer != nullptr) offer->printed(item, value, text, picture);
  return text;
}

}  // namespace renewals::run
