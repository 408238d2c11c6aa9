// Number pictures: fixed-width numeric fields of the printed letters and the screens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace renewals::format {

// The pictures the letters use.
inline constexpr std::string_view pic_4_2c = "#,###.##";   // width 8, to 9,999.99
inline constexpr std::string_view pic_5_2c = "##,###.##";  // width 9, to 99,999.99
inline constexpr std::string_view pic_3_2 = "###.##";      // width 6, to 999.99
inline constexpr std::string_view pic_1_2 = "#.##";        // width 4, to 9.99
inline constexpr std::string_view pic_3 = "###";           // width 3, to 999
inline constexpr std::string_view pic_2 = "##";            // width 2, to 99

/// Formats value with picture: "#" digit positions, "." the decimal point, a "," left of
/// the point asks for thousands commas and counts as one more digit position. The value is
/// rounded to the picture's decimals, half away from zero on the exact binary value
/// (0.125 with "#.##" gives 0.13); a value below 1 gets a 0 before the point; a minus sign
/// takes one digit position; the text is right-justified in the picture's width.
/// A value that does not fit is printed as "%" followed by the number laid out by the same
/// picture with as many digit positions as it needs ("%12,345.68" for 12345.678 with
/// "#,###.##"), which makes the field wider than the picture, as the office's old BASIC did:
/// the form for what only the operator sees.
/// A negative value below 1 whose minus sign takes the only digit position left of the point
/// drops the 0 ("-.50" for -0.5 with "#.##"); a value that rounds to 0 has no minus sign.
std::string picture(double value, std::string_view pic);

/// A number's text as a picture lays it out: the text of picture() or picture_in_full(),
/// known to be made of digits, blanks, ",", ".", "-", "%" and the letters of "nan" and "inf",
/// never a byte that a printer takes as a control (so a printer need not look at it).
class Figure {
 public:
  explicit Figure(std::string text) : text_(std::move(text)) {}
  Figure(const char* text, std::size_t size) : text_(text, size) {}

  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT: a figure is its text
  const std::string& str() const& { return text_; }
  std::string str() && { return std::move(text_); }
  std::size_t size() const { return text_.size(); }
  bool operator==(std::string_view text) const { return view() == text; }

 private:
  std::string text_;
};

/// picture(value, pic) as a Figure.
Figure figure(double value, std::string_view pic);

/// The same for an amount that a tenant reads: picture(value, pic) when the value fits; a
/// value too wide for pic is printed in full in the comma form of pic, with no "%": the sign,
/// every digit with a comma between each group of three left of the point, the point and
/// pic's decimals, and no blanks, so that the text starts where the picture starts and runs
/// on to the right (1010 with "###.##" gives "1,010.00", 12.5 with "#.##" gives "12.50",
/// 12345.678 with "#,###.##" gives "12,345.68", -1500 with "###.##" gives "-1,500.00").
/// The text is never wider than the "%" form of picture() while the rounded value is below
/// 1,000,000.
/// NaN and infinities have no digits and keep the "%" form.
std::string picture_in_full(double value, std::string_view pic);

/// picture_in_full(value, pic) as a Figure.
Figure figure_in_full(double value, std::string_view pic);

}  // namespace renewals::format
