/*
 * Checks the functions that build data file names from a prefix and a number, and the two that
 * read a building number back out of a name. Names are built first with a prefix and then without
 * one, and a loop ties both forms together as plain concatenation. The table of own names then
 * fixes which texts the two parsers accept, and a round trip feeds built names back to them. No
 * test leaves state for another, so their order does not matter.
 */
#include "data/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace renewals::data {
namespace {

// Both names come from the same inputs and differ only in the letter after the prefix: "/data/"
// with 7 expects "/data/A-APT.7" and "/data/B-APT.7".
struct NameCase {
  std::string prefix;
  int building;
  std::string tenant;
  std::string second;
};
class FileNameTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(FileNameTest, TenantAndSecondFile) {
  EXPECT_EQ(tenant_file_name(GetParam().prefix, GetParam().building), GetParam().tenant);
  EXPECT_EQ(second_file_name(GetParam().prefix, GetParam().building), GetParam().second);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FileNames, FileNameTest,
    ::testing::Values(NameCase{"", 7, "A-APT.7", "B-APT.7"}, NameCase{"/data/", 7, "/data/A-APT.7", "/data/B-APT.7"},
                      NameCase{"/data/", 198, "/data/A-APT.198", "/data/B-APT.198"},
                      NameCase{"C:", 10, "C:A-APT.10", "C:B-APT.10"},
                      NameCase{"office", 1, "officeA-APT.1", "officeB-APT.1"},  // no separator is added
                      NameCase{"AB/", 42, "AB/A-APT.42", "AB/B-APT.42"}));
// clang-format on

TEST(FileNames, TableAndLetterTexts) {
  EXPECT_EQ(building_table_name("/d/"), "/d/A-APT.TAB");
  EXPECT_EQ(building_table_name(""), "A-APT.TAB");
  // The number selects an ending and is not simply appended: 2 gives LS2, but 3 gives LSE.
  EXPECT_EQ(letter_text_name("/d/", 2), "/d/B-APT.LS2");
  EXPECT_EQ(letter_text_name("/d/", 3), "/d/B-APT.LSE");
  EXPECT_THROW(letter_text_name("/d/", 1), std::invalid_argument);
}

TEST(FileNames, OwnNamesAreTheNamesAfterThePrefix) {
  EXPECT_EQ(building_table_own_name(), "A-APT.TAB");
  EXPECT_EQ(tenant_file_own_name(7), "A-APT.7");
  EXPECT_EQ(second_file_own_name(198), "B-APT.198");
  EXPECT_EQ(letter_text_own_name(2), "B-APT.LS2");
  EXPECT_EQ(letter_text_own_name(3), "B-APT.LSE");
  // With the 1 refused above, this covers the neighbours on both sides of the accepted 2 and 3.
  EXPECT_THROW(letter_text_own_name(4), std::invalid_argument);
  // Building a name from a bad number throws, whereas parsing a bad name returns an empty
  // optional.
  EXPECT_THROW(tenant_file_own_name(-1), std::invalid_argument);
  EXPECT_THROW(second_file_own_name(-1), std::invalid_argument);
  for (const std::string prefix : {"", "/d/", "office"}) {
    EXPECT_EQ(building_table_name(prefix), prefix + building_table_own_name());
    EXPECT_EQ(tenant_file_name(prefix, 42), prefix + tenant_file_own_name(42));
    EXPECT_EQ(second_file_name(prefix, 42), prefix + second_file_own_name(42));
    EXPECT_EQ(letter_text_name(prefix, 3), prefix + letter_text_own_name(3));
  }
}

// Each text goes to both parsers, and at most one may accept it: "B-APT.7" gives 7 as a second
// file and nothing as a tenant file.
struct BuildingOfCase {
  std::string own_name;
  std::optional<int> tenant;  // tenant_file_building
  std::optional<int> second;  // second_file_building
};
class BuildingOfNameTest : public ::testing::TestWithParam<BuildingOfCase> {};
TEST_P(BuildingOfNameTest, BuildingOfAnOwnName) {
  EXPECT_EQ(tenant_file_building(GetParam().own_name), GetParam().tenant);
  EXPECT_EQ(second_file_building(GetParam().own_name), GetParam().second);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FileNames, BuildingOfNameTest,
    ::testing::Values(BuildingOfCase{"A-APT.7", 7, std::nullopt}, BuildingOfCase{"B-APT.7", std::nullopt, 7},
                      BuildingOfCase{"A-APT.198", 198, std::nullopt}, BuildingOfCase{"B-APT.99999", std::nullopt, 99999},
                      BuildingOfCase{"A-APT.100000", std::nullopt, std::nullopt},  // six digits
                      BuildingOfCase{"A-APT.0", std::nullopt, std::nullopt},
                      BuildingOfCase{"A-APT.07", std::nullopt, std::nullopt},
                      BuildingOfCase{"A-APT.", std::nullopt, std::nullopt},
                      BuildingOfCase{"A-APT.7 ", std::nullopt, std::nullopt},
                      BuildingOfCase{"A-APT.-7", std::nullopt, std::nullopt},
                      BuildingOfCase{"A-APT.1/x", std::nullopt, std::nullopt},
                      BuildingOfCase{"/d/A-APT.7", std::nullopt, std::nullopt},  // a full name, not an own name
                      BuildingOfCase{"A-APT.TAB", std::nullopt, std::nullopt},
                      BuildingOfCase{"B-APT.LS2", std::nullopt, std::nullopt},
                      BuildingOfCase{"C-APT.1", std::nullopt, std::nullopt},
                      BuildingOfCase{"a-apt.1", std::nullopt, std::nullopt}));
// clang-format on

// Every building number the names can hold comes back from its own name.
TEST(FileNames, OwnNamesOfBuildingsReadBack) {
  // 9 and 10 straddle the step from one digit to two; 99999 is the largest five-digit number, just
  // below the rejected 100000.
  for (const int building : {1, 9, 10, 198, 32767, 99999}) {
    // An empty optional never equals an int, so a name that fails to parse fails the check too.
    EXPECT_EQ(tenant_file_building(tenant_file_own_name(building)), building);
    EXPECT_EQ(second_file_building(second_file_own_name(building)), building);
  }
}

}  // namespace
}  // namespace renewals::data
