/*
 * Checks the handover to the menu program: a failed start returns an error number, and a
 * successful one replaces the process, so that case runs in a forked child.
 */
#include "platform/handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace renewals::platform {
namespace {

TEST(Handover, AMissingProgramGivesTheReason) {
  EXPECT_EQ(std::string(std::strerror(exec_menu_program("renewals-no-such-menu-program", "/data/"))),
            "No such file or directory");
}

TEST(Handover, ReplacesTheProcessAndPassesThePrefixAlone) {
  const std::string dir = ::testing::TempDir();
  const std::string script = dir + "renewals_menu_" + std::to_string(getpid());
  const std::string out = script + ".out";
  {
    // The block closes the stream before the fork: a script still open for writing could be
    // incomplete, and Linux would refuse to execute it.
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    exec_menu_program(script, "/office/data dir/");
    // Reached only if the exec failed; 126 then shows up in the parent's status check.
    _exit(126);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream result(out);
  std::stringstream text;
  text << result.rdbuf();
  EXPECT_EQ(text.str(), "1|/office/data dir/");
  std::remove(script.c_str());
  std::remove(out.c_str());
}

}  // namespace
}  // namespace renewals::platform
