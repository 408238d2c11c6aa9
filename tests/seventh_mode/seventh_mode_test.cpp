// A seventh mode added as one row to the program's mode table, driven through the real mode
// menu, run dialogue and scan over the demo office.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_modes.h"
#include "run/mode_menu.h"
#include "seventh/notice_mode.h"
#include "support/run_harness.h"
#include "support/session_rig.h"

namespace renewals::seventh {
namespace {

struct SeventhModeTest : ::testing::Test {
  testing::MemoryFileSystem files;
  std::unique_ptr<testing::RunHarness> harness;
  std::unique_ptr<app::Modes> program_modes;
  NoticeState notice;
  run::ModeTable table;

  void SetUp() override {
    testing::load_demo_office(files);
    harness = std::make_unique<testing::RunHarness>(testing::memory_office_prefix, files);
    harness->start();
    program_modes = std::make_unique<app::Modes>(testing::demo_settings());
    table = program_modes->table();
    table.push_back(notice_mode(notice));
  }

  run::MenuExit menu(std::initializer_list<std::string_view> answers) {
    harness->terminal.push_answers(answers);
    return harness->menu(table);
  }
  const std::string& printed() const { return harness->device.bytes(); }
};

TEST_F(SeventhModeTest, TheMenuListsItAndTheMenuPromptTakesIt) {
  menu({"8", "E"});
  EXPECT_EQ(harness->terminal.row_trimmed(9), "  7=RENT NOTICE");
  const std::string transcript = harness->terminal.transcript();
  EXPECT_NE(transcript.find("MODE #(1-7, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):8\n"), std::string::npos);
  EXPECT_EQ(harness->terminal.answers_left(), 0);
}

TEST_F(SeventhModeTest, ItsRunAsksItsQuestionAndPrintsOneLineForEachTenantOfTheMonth) {
  ASSERT_EQ(menu({"7", "1", "1", "N", "AB", "", "01/31/27", "02/15/27", "E"}), run::MenuExit::exit);
  EXPECT_EQ(harness->terminal.answers_left(), 0);
  EXPECT_NE(harness->terminal.transcript().find("LEASES EXPIRE (MM/DD/YY):01/31/27\nNOTICE DATE (MM/DD/YY):02/15/27\n"),
            std::string::npos);
  // Building 1's tenants of statuses A and B whose apartment lease expires in January 2027.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < printed().size();) {
    const std::size_t end = printed().find("\f\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a notice without its form feed";
    lines.push_back(printed().substr(at, end - at));
    at = end + 3;
  }
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 39u + 10 + 8) << line;
    EXPECT_EQ(line.substr(39), "NOTICE OF 02/15/27") << line;
  }
  EXPECT_EQ(lines.front().substr(0, 24), "GARCIA, MARIA           ");
  EXPECT_EQ(lines.front().substr(29, 6), "4A    ");
}

TEST_F(SeventhModeTest, ItsRunGetsNoLaserResetAfterARunThatGotOne) {
  // A mode-5 run on the laser printer ends with the laser reset at the mode menu; the notice
  // run after it prints its lines and no reset.
  menu({"5", "1", "1", "N", "01/31/27", "100", "Y", "7", "1", "1", "N", "AB", "", "01/31/27", "02/15/27", "E"});
  const std::size_t reset = printed().rfind(
      "\x1b"
      "E");
  ASSERT_NE(reset, std::string::npos);
  const std::string notice_run = printed().substr(reset + 2);
  EXPECT_EQ(notice_run.substr(0, 24), "GARCIA, MARIA           ");
  EXPECT_EQ(notice_run.substr(notice_run.size() - 3), "\f\r\n");
  EXPECT_EQ(notice_run.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace renewals::seventh
