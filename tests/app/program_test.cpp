// The program from its command line to its exit status: nothing escapes run_program, whatever
// fails under it.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace renewals::app {
namespace {

int run(std::vector<std::string> args, const Platform& platform) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // Scripted, with no answers: the session never waits on a terminal.
  EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  return run_program(static_cast<int>(argv.size()), argv.data(), platform);
}

// A failure that no part of the program handles ends it with one line on standard error and
// status 4, not by an abort.
TEST(RunProgram, AFailureNothingHandlesIsOneLineAndStatusFour) {
  struct Case {
    const char* what;
    Platform platform;
  };
  const std::vector<Case> cases = {
      {"the files",
       {[]() -> std::unique_ptr<platform::FileSystem> { throw std::runtime_error("the disk is on fire"); },
        system_platform().printer, system_platform().history}},
      {"the printer",
       {system_platform().files,
        [](const std::string&) -> std::unique_ptr<platform::PrinterDevice> {
          throw std::logic_error("the disk is on fire");
        },
        system_platform().history}},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const int status = run({"renewals", "--config", "/dev/null", "--menu-program", "", "office/"}, c.platform);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 4) << c.what;
    EXPECT_EQ(err, "renewals: stopped by a failure it cannot recover from: the disk is on fire; every file is closed\n")
        << c.what;
  }
}

}  // namespace
}  // namespace renewals::app
