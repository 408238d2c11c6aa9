// The list of tenants a session is narrowed to, and the list screen that shows a run's review
// and the tenants listed but not printed.
#include "run/only.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/screen.h"
#include "run/review.h"
#include "support/memory_terminal.h"

namespace renewals::run {
namespace {

TEST(TenantList, TakesPairsAndRangesOfAccounts) {
  // A single account is a range with equal ends: 12-105 gives {12, 105, 105}. The text's order is
  // kept, and leading zeros are accepted, so 007-010 equals 7-10.
  struct Case {
    const char* text;
    std::vector<TenantRange> ranges;
  };
  const std::vector<Case> cases = {
      {"12-105", {{12, 105, 105}}},  {"12-105,12-230..240,7-10", {{12, 105, 105}, {12, 230, 240}, {7, 10, 10}}},
      {"1-10..998", {{1, 10, 998}}}, {"198-998", {{198, 998, 998}}},
      {"3-50..50", {{3, 50, 50}}},   {"007-010", {{7, 10, 10}}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto list = parse_tenant_list(c.text, error);
    // The list is dereferenced next, so a refused text must end the test here, with the parser's
    // own message.
    ASSERT_TRUE(list) << c.text << ": " << error;
    EXPECT_EQ(list->ranges(), c.ranges) << c.text;
  }
}

TEST(TenantList, RefusesAnythingElseWithOneLineNamingTheItem) {
  // The second string is the item as the message must quote it, blanks included. An empty item is
  // quoted too, which is why a trailing or doubled comma expects two bare quotes. Together with
  // the accepted texts above, the rows fix the limits: 1 to 198 before the dash, 10 to 998 after
  // it, and a range may not run backwards.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "\"\""},
      {"12", "\"12\""},
      {"12-", "\"12-\""},
      {"-105", "\"-105\""},
      {"0-10", "\"0-10\""},
      {"199-10", "\"199-10\""},
      {"12-9", "\"12-9\""},
      {"12-999", "\"12-999\""},
      {"12-240..230", "\"12-240..230\""},
      {"12-105,", "\"\""},
      {"12-105,,12-106", "\"\""},
      {"12-105 ", "\"12-105 \""},
      {"12-10..", "\"12-10..\""},
      {"12-10...20", "\"12-10...20\""},
      {"a-b", "\"a-b\""},
      {"12-+10", "\"12-+10\""},
      {"99999999999-10", "\"99999999999-10\""},
  };
  for (const auto& [text, named] : cases) {
    std::string error;
    EXPECT_FALSE(parse_tenant_list(text, error)) << text;
    EXPECT_NE(error.find(named), std::string::npos) << text << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with this text.
    EXPECT_EQ(error.rfind("--only takes", 0), 0u) << error;
  }
}

TEST(TenantList, ContainsItsTenantsAndListsEachOnceInOrder) {
  // The ranges are out of order and overlap: 231 lies inside 230..232 as well. places() must still
  // name 12-231 once and put building 7 before building 12.
  const TenantList list({{12, 230, 232}, {7, 10, 10}, {12, 231, 231}});
  EXPECT_TRUE(list.contains(12, 230));
  EXPECT_TRUE(list.contains(12, 232));
  EXPECT_TRUE(list.contains(7, 10));
  EXPECT_FALSE(list.contains(12, 233));
  EXPECT_FALSE(list.contains(7, 11));
  EXPECT_FALSE(list.contains(8, 10));
  const std::vector<Place> places = {{7, 10}, {12, 230}, {12, 231}, {12, 232}};
  EXPECT_EQ(list.places(), places);
  EXPECT_TRUE(TenantList().empty());
  // A default list contains nobody, so a caller has to ask empty() to tell it from a list that
  // leaves a tenant out.
  EXPECT_FALSE(TenantList().contains(1, 10));
}

ListScreen numbered(int lines) {
  ListScreen list;
  list.title = "TITLE";
  list.columns = "COLUMNS";
  for (int n = 1; n <= lines; ++n) list.lines.push_back("LINE " + std::to_string(n) + (n % 7 == 0 ? "  !" : ""));
  list.total = "TOTAL";
  list.mark_column = 8;
  return list;
}

TEST(ListScreen, TheKeysMoveItAndEnterOrEscLeaveIt) {
  using platform::ListKey;
  testing::MemoryTerminal terminal;
  // This is what makes show_list wait for keys; the scripted test at the end leaves it out and
  // gets plain lines.
  terminal.set_interactive(true);
  ask::Screen screen(terminal);
  // 45 lines: 20 a screen, the last screen from line 26 on.
  struct Step {
    ListKey key;
    int first_line;  ///< the line on the first row of the list after the key
  };
  // The first line stays between 1 and 26, since 26 to 45 is the last full screen. Page down from
  // 21 would reach 41 but stops at 26, and page up from 6 stops at 1. The 0 beside escape is never
  // compared, as no screen follows it.
  const std::vector<Step> steps = {
      {ListKey::down, 2},    {ListKey::down, 3},       {ListKey::up, 2},         {ListKey::up, 1},
      {ListKey::up, 1},      {ListKey::page_down, 21}, {ListKey::page_down, 26}, {ListKey::down, 26},
      {ListKey::page_up, 6}, {ListKey::page_up, 1},    {ListKey::end, 26},       {ListKey::other, 26},
      {ListKey::home, 1},    {ListKey::escape, 0},
  };
  // The keys are queued before the call because show_list returns only after it has read one that
  // leaves the list.
  for (const Step& step : steps) terminal.push_keys({step.key});
  show_list(screen, numbered(45));
  const auto& screens = terminal.key_screens();
  // One screen is kept for each key read, taken before the key acts. The count also proves that
  // nothing was drawn for a further key after Esc.
  ASSERT_EQ(screens.size(), steps.size()) << "Esc leaves";
  EXPECT_EQ(screens[0][0], "TITLE");
  EXPECT_EQ(screens[0][1], "COLUMNS");
  EXPECT_EQ(screens[0][2], "LINE 1");
  EXPECT_EQ(screens[0][21], "LINE 20");
  EXPECT_EQ(screens[0][22], "TOTAL");
  EXPECT_EQ(screens[0][24].rfind("LINES 1-20 OF 45", 0), 0u) << screens[0][24];
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const int first = steps[i].first_line;
    EXPECT_EQ(screens[i + 1][2], "LINE " + std::to_string(first) + (first % 7 == 0 ? "  !" : ""));
    EXPECT_EQ(screens[i + 1][24].rfind(
                  "LINES " + std::to_string(first) + "-" + std::to_string(std::min(45, first + 19)) + " OF 45", 0),
              0u)
        << screens[i + 1][24];
  }
  // Three steps leave the first line where it was: up at the top, down at the bottom, and the key
  // that is none of the list's own. Just one beep is expected for them.
  EXPECT_EQ(terminal.beeps(), 1) << "a key that moves nothing";
  // The program's colours: the title and total in the heading colours, the lines in the
  // prompt colours, a mark in the tenant colours.
  EXPECT_EQ(terminal.colours_at(1, 1), ask::heading_colours);
  EXPECT_EQ(terminal.colours_at(23, 1), ask::heading_colours);
  EXPECT_EQ(terminal.colours_at(3, 1), ask::prompt_colours);
  // The last column is checked as well, so the colours must fill the row beyond the text.
  EXPECT_EQ(terminal.colours_at(3, 80), ask::prompt_colours);

  // Enter leaves too; a list shorter than the screen does not move.
  testing::MemoryTerminal other;
  other.set_interactive(true);
  ask::Screen other_screen(other);
  other.push_keys({ListKey::page_down, ListKey::end, ListKey::enter});
  show_list(other_screen, numbered(7));
  ASSERT_EQ(other.key_screens().size(), 3u);
  // Screen 2 is the one Enter was pressed on, after page down and end had both left the first line
  // at 1.
  EXPECT_EQ(other.key_screens()[2][2], "LINE 1");
  EXPECT_EQ(other.key_screens()[2][8], "LINE 7  !");
  EXPECT_EQ(other.colours_at(9, 9), ask::tenant_colours);
  EXPECT_EQ(other.colours_at(9, 1), ask::prompt_colours);
}

TEST(ListScreen, ScriptedItIsItsLinesOneAfterAnother) {
  testing::MemoryTerminal terminal;
  ask::Screen screen(terminal);
  show_list(screen, numbered(3));
  // Title, column heads and total are part of the plain output, but the position line is not.
  EXPECT_EQ(terminal.transcript(), "TITLE\nCOLUMNS\nLINE 1\nLINE 2\nLINE 3\nTOTAL\n");
  EXPECT_TRUE(terminal.key_screens().empty()) << "no key is waited for";
}

}  // namespace
}  // namespace renewals::run
