/*
 * Checks each text against both trim, which cuts blanks at both ends, and trim_end, which keeps
 * the leading ones. Inner blanks stay, and a text of blanks alone becomes empty.
 */
#include "format/text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace renewals::format {
namespace {

struct TrimCase {
  std::string_view text;
  std::string_view trimmed;      // trim
  std::string_view end_trimmed;  // trim_end
};

TEST(Text, TrimAndTrimEnd) {
  const TrimCase cases[] = {
      {"01/31/27", "01/31/27", "01/31/27"},
      {"01/31/27 ", "01/31/27", "01/31/27"},
      {"01/31/27   ", "01/31/27", "01/31/27"},
      {" 01/31/27 ", "01/31/27", " 01/31/27"},
      {"A B  ", "A B", "A B"},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(trim(c.text), c.trimmed) << '"' << c.text << '"';
    EXPECT_EQ(trim_end(c.text), c.end_trimmed) << '"' << c.text << '"';
  }
  // The second argument names the characters to cut, here blanks and tabs in any order.
  EXPECT_EQ(trim_end("12\t \t", " \t"), "12");
}

}  // namespace
}  // namespace renewals::format
