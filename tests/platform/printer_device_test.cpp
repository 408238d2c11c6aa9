#include "platform/printer_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/error.h"

namespace renewals::platform {
namespace {

class PrinterDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "renewals_printer_" + info->name() + "_" +
            std::to_string(getpid()) + ".prn";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path_;
};

ErrorCode code_of_write(PrinterDevice& printer, std::string_view bytes) {
  try {
    printer.write(bytes);
  } catch (const OperationError& e) {
    return e.code();
  }
  ADD_FAILURE() << "the write did not fail";
  return ErrorCode::overflow;
}

TEST_F(PrinterDeviceTest, AFileIsCreatedAndAppendedTo) {
  auto printer = open_printer(path_);
  printer->write("PAGE 1\r\n\x0C");
  printer->end_job();
  printer->write(std::string("\x1B" "E\0\xFF", 4));
  printer->end_job();
  EXPECT_EQ(contents(), std::string("PAGE 1\r\n\x0C\x1B" "E\0\xFF", 13));
  auto again = open_printer(path_);
  again->write("MORE");
  again->end_job();
  EXPECT_EQ(contents().substr(13), "MORE");
}

TEST_F(PrinterDeviceTest, NothingIsOpenedBeforeTheFirstWrite) {
  auto printer = open_printer(path_);
  printer->end_job();
  EXPECT_FALSE(std::ifstream(path_).is_open());
}

TEST_F(PrinterDeviceTest, APathInAMissingDirectoryIsATimeout) {
  auto printer = open_printer(::testing::TempDir() + "no_such_dir_renewals/LPT1.PRN");
  EXPECT_EQ(code_of_write(*printer, "x"), ErrorCode::printer_timeout);
  EXPECT_NO_THROW(printer->end_job());
}

TEST_F(PrinterDeviceTest, AFullDeviceIsOutOfPaper) {
  auto printer = open_printer("/dev/full");
  EXPECT_EQ(code_of_write(*printer, "page"), ErrorCode::printer_no_paper);
  EXPECT_EQ(code_of_write(*printer, "page"), ErrorCode::printer_no_paper);
}

TEST_F(PrinterDeviceTest, ACommandReceivesTheJob) {
  auto printer = open_printer("|cat > '" + path_ + "'");
  printer->write("LINE 1\r\n");
  printer->write(std::string("\x0C\0", 2));
  printer->end_job();
  EXPECT_EQ(contents(), std::string("LINE 1\r\n\x0C\0", 10));
  printer->write("SECOND JOB");  // a new command: cat > truncates
  printer->end_job();
  EXPECT_EQ(contents(), "SECOND JOB");
}

TEST_F(PrinterDeviceTest, ACommandThatFailsIsAFaultAtTheEndOfTheJob) {
  auto printer = open_printer("|cat > /dev/null; exit 3");
  printer->write("x");
  try {
    printer->end_job();
    FAIL() << "end_job did not fail";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::printer_fault);
    EXPECT_NE(std::string(e.what()).find("status 3"), std::string::npos) << e.what();
  }
}

TEST_F(PrinterDeviceTest, ACommandThatStopsReadingIsAFault) {
  auto printer = open_printer("|head -c 10 > /dev/null");
  const std::string page(1 << 20, 'x');  // more than a pipe holds
  EXPECT_EQ(code_of_write(*printer, page), ErrorCode::printer_fault);
  // The program is still here (no SIGPIPE), and the retry starts the command anew.
  EXPECT_EQ(code_of_write(*printer, page), ErrorCode::printer_fault);
  printer->write("short");
  EXPECT_NO_THROW(printer->end_job());
}

// A command that fails is run again on "R" with the whole job, so that nothing the run
// printed is lost: after a failure at the end of the job (the spooler refused it), and after
// a reader that went away in the middle of a page.
TEST_F(PrinterDeviceTest, TheRetryOfAFailedCommandGetsTheWholeJob) {
  const std::string ready = path_ + ".ready";
  std::remove(ready.c_str());
  struct Case {
    const char* what;
    std::string command;
    bool fails_at_the_end;
  };
  const Case cases[] = {
      {"refused at the end", "|cat > '" + path_ + ".spool'; test -e '" + ready + "' && cat '" + path_ + ".spool' > '" + path_ + "'", true},
      {"reader gone", "|if test -e '" + ready + "'; then cat > '" + path_ + "'; else head -c 10 > /dev/null; fi", false},
  };
  for (const Case& c : cases) {
    std::remove(ready.c_str());
    std::remove(path_.c_str());
    auto printer = open_printer(c.command);
    const std::string page1(100000, '1');
    const std::string page2(300000, '2');
    if (c.fails_at_the_end) {
      printer->write(page1);
      printer->write(page2);
      EXPECT_THROW(printer->end_job(), OperationError) << c.what;
      std::ofstream(ready.c_str()) << "";
      EXPECT_NO_THROW(printer->end_job()) << c.what;
      EXPECT_EQ(contents(), page1 + page2) << c.what;
    } else {
      // A short first page fits the pipe; the reader then goes away in the next one.
      printer->write("FIRST");
      EXPECT_EQ(code_of_write(*printer, page1 + page2), ErrorCode::printer_fault) << c.what;
      std::ofstream(ready.c_str()) << "";
      EXPECT_NO_THROW(printer->write(page1 + page2)) << c.what;
      EXPECT_NO_THROW(printer->end_job()) << c.what;
      EXPECT_EQ(contents(), "FIRST" + page1 + page2) << c.what;
    }
  }
  std::remove(ready.c_str());
  std::remove((path_ + ".spool").c_str());
}

// A write that fails part way takes back the part that reached the file, so that the retry
// of the same bytes leaves the page once in the file. The file size limit makes the first
// write() short and the next one fail.
TEST_F(PrinterDeviceTest, AWriteThatFailsPartWayLeavesNothingOfIt) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    auto printer = open_printer(path_);
    try {
      printer->write(std::string(60, 'a'));
    } catch (...) {
      _exit(11);
    }
    try {
      printer->write(std::string(60, 'b'));
      _exit(12);
    } catch (const OperationError& e) {
      _exit(e.code() == ErrorCode::printer_fault ? 0 : 13);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(), std::string(60, 'a'));
}

}  // namespace
}  // namespace renewals::platform
