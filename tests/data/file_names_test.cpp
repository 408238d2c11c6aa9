#include "data/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace renewals::data {
namespace {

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
  EXPECT_EQ(letter_text_name("/d/", 2), "/d/B-APT.LS2");
  EXPECT_EQ(letter_text_name("/d/", 3), "/d/B-APT.LSE");
  EXPECT_THROW(letter_text_name("/d/", 1), std::invalid_argument);
}

}  // namespace
}  // namespace renewals::data
