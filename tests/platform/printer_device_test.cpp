#include "platform/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "platform/signals.h"
#include "support/fault_job_space.h"
#include "support/shared_folder.h"

namespace renewals::platform {
namespace {

class PrinterDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "renewals_printer_" + info->name() + "_" + std::to_string(getpid()) + ".prn";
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
  printer->write(
      std::string("\x1B"
                  "E\0\xFF",
                  4));
  printer->end_job();
  EXPECT_EQ(contents(), std::string("PAGE 1\r\n\x0C\x1B"
                                    "E\0\xFF",
                                    13));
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
  const std::string page(4 << 20, 'x');  // more than a pipe holds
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
      {"refused at the end",
       "|cat > '" + path_ + ".spool'; test -e '" + ready + "' && cat '" + path_ + ".spool' > '" + path_ + "'", true},
      {"reader gone", "|if test -e '" + ready + "'; then cat > '" + path_ + "'; else head -c 10 > /dev/null; fi",
       false},
  };
  for (const Case& c : cases) {
    std::remove(ready.c_str());
    std::remove(path_.c_str());
    auto printer = open_printer(c.command);
    const std::string page1(100000, '1');
    const std::string page2(3 << 20, '2');  // with page1, more than a pipe holds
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

// A command that ends in the middle of a page (its reader read 500 bytes and left): the page
// never reached the printer. Pages are handed to the pipe without waiting for the command to
// read them, so the fault shows at the next page or at the end of the job, which waits until
// the command has read everything: every time, and each retry gives a new command the whole
// job. After the fault is cleared the page goes whole.
TEST_F(PrinterDeviceTest, ACommandThatEndsBeforeReadingThePageIsAFaultAtTheEndOfTheJob) {
  const std::string jammed = path_ + ".jammed";
  std::ofstream(jammed).put('x');
  auto printer = open_printer("|if [ -e '" + jammed + "' ]; then head -c 500; else cat; fi >> '" + path_ + "'");
  std::string page;
  for (int line = 1; line <= 40; ++line) page += "LINE " + std::to_string(line) + " OF THE LETTER\r\n";
  page += '\f';
  ASSERT_LT(page.size(), 4096u);  // the whole page fits in the pipe at once
  printer->write(page);
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      printer->end_job();
      ADD_FAILURE() << "the end of the job did not fail, attempt " << attempt;
    } catch (const OperationError& e) {
      EXPECT_EQ(e.code(), ErrorCode::printer_fault) << attempt;
      EXPECT_NE(std::string(e.what()).find("before reading everything"), std::string::npos) << e.what();
    }
  }
  std::remove(jammed.c_str());
  printer->end_job();
  const std::string cut = page.substr(0, 500);
  EXPECT_EQ(contents(), cut + cut + cut + page);
}

// What a command says on its standard error does not reach the screen: its last line names
// the fault.
// A job given up after a failure (the operator's "E") is not given to the command again: the
// next write starts a new job with its own bytes only. A file printer is closed.
TEST_F(PrinterDeviceTest, AnAbandonedJobIsNotGivenAgain) {
  const std::string refused = path_ + ".refused";
  std::ofstream(refused).put('x');
  auto printer = open_printer("|cat > '" + path_ + ".spool'; test ! -e '" + refused + "' && cat '" + path_ +
                              ".spool' >> '" + path_ + "'");
  printer->write("OLD JOB\f");
  EXPECT_THROW(printer->end_job(), OperationError);
  printer->abandon_job();
  std::remove(refused.c_str());
  printer->write("NEW JOB\f");
  printer->end_job();
  EXPECT_EQ(contents(), "NEW JOB\f");
  std::remove((path_ + ".spool").c_str());

  std::remove(path_.c_str());
  auto file = open_printer(path_);
  file->write("PAGE 1\f");
  file->abandon_job();
  file->write("PAGE 2\f");
  file->end_job();
  EXPECT_EQ(contents(), "PAGE 1\fPAGE 2\f");
}

TEST_F(PrinterDeviceTest, TheCommandsLastErrorLineNamesTheFault) {
  auto printer = open_printer("|cat > /dev/null; echo 'lp: first line' >&2; echo 'lp: no such queue' >&2; exit 1");
  printer->write("x");
  try {
    printer->end_job();
    FAIL() << "end_job did not fail";
  } catch (const OperationError& e) {
    EXPECT_EQ(std::string(e.what()),
              "printer command cat > /dev/null; echo 'lp: first line' >&2; echo 'lp: no such "
              "queue' >&2; exit 1 exited with status 1: lp: no such queue");
  }
}

// A named pipe with nobody reading it (a spooler that is not running) is a printer that is
// not ready, at once, not a program that waits for ever; once a reader is there the page goes.
TEST_F(PrinterDeviceTest, ANamedPipeWithoutAReaderIsNotReady) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  auto printer = open_printer(path_);
  EXPECT_EQ(code_of_write(*printer, "PAGE\f"), ErrorCode::printer_timeout);
  const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  printer->write("PAGE\f");
  printer->end_job();
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "PAGE\f");
  ::close(reader);
}

// The copy of a print command's job that cannot be written (a full or missing temporary
// folder) fails the page with the folder and the reason on row 24, keeps nothing of it, and
// each "R" writes the copy on from where it failed: once the disk has room, the command gets
// every page once. A full disk keeps the printer's code for a full disk (27); the others are
// faults (25). The copy reaches the file a block at a time: page 2 does not fit beside page 1,
// which is then written, and is larger than a block, so that it is written as it is.
TEST_F(PrinterDeviceTest, RAfterTheJobCopyFailedWritesItOnFromWhereItFailed) {
  struct Case {
    const char* what;
    void (*fault)(testing::FaultJobSpace&);
    int failures;  // the tries of page 2 that fail before one passes
    ErrorCode code;
    std::string reason;
  };
  const Case cases[] = {
      {"full disk", [](testing::FaultJobSpace& s) { s.fail_writes(ENOSPC); }, 1, ErrorCode::printer_no_paper,
       "the disk is full"},
      {"full part way through page 1", [](testing::FaultJobSpace& s) { s.fail_writes(ENOSPC, 1, 70000); }, 1,
       ErrorCode::printer_no_paper, "the disk is full"},
      {"full part way through page 2", [](testing::FaultJobSpace& s) { s.fail_writes(ENOSPC, 2, 120000, 1); }, 2,
       ErrorCode::printer_no_paper, "the disk is full"},
      {"full for three R's", [](testing::FaultJobSpace& s) { s.fail_writes(ENOSPC, 4); }, 4,
       ErrorCode::printer_no_paper, "the disk is full"},
      {"quota", [](testing::FaultJobSpace& s) { s.fail_writes(EDQUOT); }, 1, ErrorCode::printer_no_paper,
       "the disk quota is used up"},
      {"input/output error", [](testing::FaultJobSpace& s) { s.fail_writes(EIO, 2); }, 2, ErrorCode::printer_fault,
       "an input/output error"},
      {"missing folder", [](testing::FaultJobSpace& s) { s.fail_files(ENOENT, 2); }, 2, ErrorCode::printer_fault,
       "no such folder"},
  };
  const std::string page1 = std::string(100000, '1') + "\f";
  const std::string page2 = std::string(300000, '2') + "\f";
  const std::string page3 = "LAST\f";
  for (const Case& c : cases) {
    std::remove(path_.c_str());
    testing::FaultJobSpace space;
    auto printer = open_printer_keeping_jobs_in("|cat > '" + path_ + "'", space);
    printer->write(page1);
    c.fault(space);
    for (int failure = 1; failure <= c.failures; ++failure) {
      try {
        printer->write(page2);
        ADD_FAILURE() << c.what << ": the page's copy did not fail";
      } catch (const OperationError& e) {
        EXPECT_EQ(e.code(), c.code) << c.what;
        EXPECT_EQ(std::string(e.what()), "cannot keep the print job in " + space.folder() + ": " + c.reason)
            << c.what << ", failure " << failure;
      }
    }
    EXPECT_NO_THROW(printer->write(page2)) << c.what;
    // Pages 1 and 2 are in the file, no byte of them written twice; page 3 is in memory.
    EXPECT_EQ(space.bytes(), page1.size() + page2.size()) << c.what;
    EXPECT_NO_THROW(printer->write(page3)) << c.what;
    EXPECT_NO_THROW(printer->end_job()) << c.what;
    EXPECT_EQ(contents(), page1 + page2 + page3) << c.what;
  }
}

// A block that the second thread could not write is reported when the copy is next needed
// whole: here when the command, which got every page, refused the job at its end, and "R"
// must give it the job again. The next "R" writes the block on and gives the job whole.
TEST_F(PrinterDeviceTest, ABlockThatCouldNotBeKeptIsReportedWhenTheJobIsGivenAgain) {
  const std::string ready = path_ + ".ready";
  const std::string spool = path_ + ".spool";
  std::remove(ready.c_str());
  testing::FaultJobSpace space;
  auto printer = open_printer_keeping_jobs_in(
      "|cat > '" + spool + "'; test -e '" + ready + "' && cat '" + spool + "' > '" + path_ + "'", space);
  const std::string page1 = std::string(100000, '1') + "\f";
  const std::string page2 = std::string(200000, '2') + "\f";  // page 1 goes to the file
  space.fail_writes(ENOSPC, 1, 30000);
  printer->write(page1);
  EXPECT_NO_THROW(printer->write(page2));
  try {
    printer->end_job();
    ADD_FAILURE() << "the command's refusal was not reported";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::printer_fault);
  }
  std::ofstream(ready.c_str()) << "";
  try {
    printer->end_job();
    ADD_FAILURE() << "the copy's failure was not reported";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::printer_no_paper);
    EXPECT_EQ(std::string(e.what()), "cannot keep the print job in " + space.folder() + ": the disk is full");
  }
  EXPECT_NO_THROW(printer->end_job());
  EXPECT_EQ(contents(), page1 + page2);
  EXPECT_EQ(space.bytes(), page1.size());  // written on from where it stopped, never twice
  std::remove(ready.c_str());
  std::remove(spool.c_str());
}

// A long job reaches the copy's file in many blocks, several of them on their way at once. A
// block in the middle of the job that cannot be written holds back the blocks after it; its
// failure is reported once (at a later page or at the end of the job, whichever asks first),
// "R" writes it on from where it stopped, and the command, which refuses the job the first
// time, gets it whole from the copy on the next "R": every page once, no byte of the copy
// written twice.
TEST_F(PrinterDeviceTest, ABlockInTheMiddleOfALongJobIsWrittenOnAndTheJobGivenWhole) {
  struct Case {
    const char* what;
    int passing;  // the blocks written before the one that fails
    std::size_t first;
  };
  const Case cases[] = {
      {"the third block, part way", 2, 5000},
      {"the sixth block, none of it", 5, 0},
  };
  constexpr int pages = 300;  // 3 MB: eleven blocks of 26 pages
  constexpr std::size_t page_size = 10000;
  constexpr int pages_in_a_block = 26;  // 26 pages of 10,000 bytes fill a 256 KiB block
  for (const Case& c : cases) {
    std::remove(path_.c_str());
    const std::string ready = path_ + ".ready";
    const std::string spool = path_ + ".spool";
    std::remove(ready.c_str());
    testing::FaultJobSpace space;
    space.fail_writes(ENOSPC, 1, c.first, c.passing);
    auto printer = open_printer_keeping_jobs_in(
        "|cat > '" + spool + "'; test -e '" + ready + "' && cat '" + spool + "' > '" + path_ + "'", space);
    std::string job;
    int reported = 0;
    const auto with_retries = [&](auto&& step) {
      for (int attempt = 0; attempt < 4; ++attempt) {
        try {
          step();
          return;
        } catch (const OperationError& e) {
          if (e.code() == ErrorCode::printer_no_paper) {
            ++reported;
            EXPECT_EQ(std::string(e.what()), "cannot keep the print job in " + space.folder() + ": the disk is full")
                << c.what;
          }
        }
      }
      ADD_FAILURE() << c.what << ": still failing after three R's";
    };
    for (int n = 0; n < pages; ++n) {
      std::string page(page_size - 1, static_cast<char>('A' + n % 26));
      page += '\f';
      with_retries([&] { printer->write(page); });
      job += page;
    }
    // The first end fails as the command refuses the job (a fault, 25), or for the copy.
    try {
      printer->end_job();
      ADD_FAILURE() << c.what << ": the command's refusal was not reported";
    } catch (const OperationError& e) {
      if (e.code() == ErrorCode::printer_no_paper) ++reported;
    }
    std::ofstream(ready.c_str()) << "";
    with_retries([&] { printer->end_job(); });
    EXPECT_EQ(reported, 1) << c.what;
    EXPECT_TRUE(contents() == job) << c.what << ": " << contents().size() << " bytes printed of " << job.size();
    const std::size_t kept_in_memory = (pages % pages_in_a_block) * page_size;
    EXPECT_EQ(space.bytes(), job.size() - kept_in_memory) << c.what;
    std::remove(ready.c_str());
    std::remove(spool.c_str());
  }
}

// Every job's copy is given back: after jobs that ended well, one abandoned, and one whose
// command failed, the program holds no more descriptors than before the printer was made.
TEST_F(PrinterDeviceTest, NoCopyOfAJobIsLeftOpen) {
  const auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto before = open_descriptors();
  {
    auto printer = open_printer("|cat > /dev/null");
    const std::string page(100000, 'x');  // three pages fill more than a block
    for (int job = 0; job < 3; ++job) {
      for (int n = 0; n < 8; ++n) printer->write(page);
      if (job == 1) {
        printer->abandon_job();
      } else {
        printer->end_job();
      }
    }
    auto failing = open_printer("|cat > /dev/null; exit 1");
    for (int n = 0; n < 8; ++n) failing->write(page);
    EXPECT_THROW(failing->end_job(), OperationError);
  }
  EXPECT_EQ(open_descriptors(), before);
}

// The same on a real full disk as the temporary folder: page 1 (in memory) cannot be written
// beside page 2 (larger than a block), which fails while the disk is full and passes on "R"
// once a file there is removed; the command gets the whole job once, and a later failure of
// the command itself gives the retry the whole job from the copy.
TEST(PrinterCommandOnAFullTemporaryDisk, RWritesTheCopyOnOnceThereIsRoom) {
  const std::string out = ::testing::TempDir() + "renewals_printer_full_tmp_" + std::to_string(getpid()) + ".prn";
  std::remove(out.c_str());
  std::string why;
  const auto status = testing::on_small_disk(
      1024 * 1024,
      [&out](const std::string& folder) {
        ::setenv("TMPDIR", folder.c_str(), 1);
        const std::string filler = folder + "/filler";
        {
          std::ofstream fill(filler, std::ios::binary);
          fill << std::string(900 * 1024, 'f');
        }
        const std::string ready = folder + "/ready";
        auto printer = open_printer("|cat > '" + out + ".spool'; test -e '" + ready + "' && cat '" + out +
                                    ".spool' > '" + out + "'");
        const std::string page1 = std::string(150000, '1') + "\f";
        const std::string page2 = std::string(300000, '2') + "\f";
        printer->write(page1);
        for (int attempt = 0; attempt < 3; ++attempt) {
          try {
            printer->write(page2);
            return 1;
          } catch (const OperationError& e) {
            if (e.code() != ErrorCode::printer_no_paper) return 2;
            if (std::string(e.what()) != "cannot keep the print job in " + folder + ": the disk is full") {
              std::fprintf(stderr, "%s\n", e.what());
              return 3;
            }
          }
        }
        std::remove(filler.c_str());
        printer->write(page2);
        try {
          printer->end_job();  // the spooler refuses the job: "R" gives it whole again
          return 4;
        } catch (const OperationError&) {
        }
        std::ofstream(ready.c_str()) << "";
        printer->end_job();
        std::ifstream in(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {}) == page1 + page2 ? 0 : 5;
      },
      why);
  std::remove(out.c_str());
  std::remove((out + ".spool").c_str());
  if (!status) GTEST_SKIP() << "no small disk here: " << why;
  EXPECT_EQ(*status, 0);
}

// What a printer path's failure says: the error code of the error line and the words under it.
struct PrinterFailure {
  ErrorCode code = static_cast<ErrorCode>(0);
  std::string words;
  bool operator==(const PrinterFailure&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PrinterFailure& f) {
  return out << static_cast<int>(f.code) << " \"" << f.words << "\"";
}
PrinterFailure failure_of_write(const std::string& destination, std::string_view bytes) {
  auto printer = open_printer(destination);
  try {
    printer->write(bytes);
    printer->end_job();
  } catch (const OperationError& e) {
    return {e.code(), e.what()};
  }
  return {};
}

// The printer file in the working folder is no way into another file: a link to a link is
// refused, and a link of the operator is printed through (LPT1.PRN -> the printer's device).
TEST_F(PrinterDeviceTest, APrinterFileIsALinkOnlyOfTheOperator) {
  const std::string dir = path_ + ".dir";
  std::filesystem::create_directory(dir);
  const std::string target = dir + "/device";
  std::filesystem::create_symlink(target, dir + "/own.prn");
  std::filesystem::create_symlink("own.prn", dir + "/link-to-link.prn");
  EXPECT_EQ(failure_of_write(dir + "/link-to-link.prn", "PAGE\f"),
            (PrinterFailure{ErrorCode::printer_timeout, dir + "/link-to-link.prn: a link to a link"}));
  EXPECT_EQ(failure_of_write(dir + "/nodir/LPT1.PRN", "PAGE\f"),
            (PrinterFailure{ErrorCode::printer_timeout, dir + "/nodir/LPT1.PRN: no such folder"}));
  EXPECT_EQ(failure_of_write(dir + "/own.prn", "PAGE\f"), PrinterFailure{});
  EXPECT_EQ(failure_of_write(dir + "/own.prn", "MORE"), PrinterFailure{});
  std::ifstream in(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "PAGE\fMORE");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/own.prn"));
  std::filesystem::remove_all(dir);
}

// A link that another user has put at the printer file's name (to the operator's ~/.bashrc) is
// refused: the file it points at gets no byte of the job.
TEST_F(PrinterDeviceTest, APrinterFileThatIsALinkOfAnotherUserIsRefused) {
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "no second user account for its link: not run as root";
  const std::string dir = path_ + ".dir";
  std::filesystem::create_directory(dir);
  const std::string target = dir + "/bashrc";
  std::ofstream(target) << "export PS1=x\n";
  testing::other_users_link(target, dir + "/LPT1.PRN");
  EXPECT_EQ(failure_of_write(dir + "/LPT1.PRN", "TENANT NAMES\f"),
            (PrinterFailure{ErrorCode::printer_timeout, dir + "/LPT1.PRN: a link of another user"}));
  std::ifstream in(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "export PS1=x\n");
  std::filesystem::remove_all(dir);
}

// A printer file on a full disk is out of paper (27), and says that the disk is full; the
// part of the page that reached the file is taken back.
TEST(PrinterFileOnAFullDisk, IsOutOfPaperAndSaysTheDiskIsFull) {
  std::string why;
  const auto status = testing::on_small_disk(
      64 * 1024,
      [](const std::string& folder) {
        const std::string path = folder + "/LPT1.PRN";
        const PrinterFailure f = failure_of_write(path, std::string(200 * 1024, 'x'));
        if (!(f == PrinterFailure{ErrorCode::printer_no_paper, path + ": the disk is full"})) {
          std::fprintf(stderr, "%d %s\n", static_cast<int>(f.code), f.words.c_str());
          return 1;
        }
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_size == 0 ? 0 : 2;
      },
      why);
  if (!status) GTEST_SKIP() << "no small disk here: " << why;
  EXPECT_EQ(*status, 0);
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

namespace renewals::platform {
namespace {

// A command that takes nothing more (the pipe full) holds the program in the write, but
// Ctrl-C still ends it: the ending signals are held only while the pipe takes a page at once.
// It ends by the signal itself, or, in a program that acts on the signals itself, by the
// ending signal thrown on its thread, which unwinds the program to its end.
TEST(PrinterDeviceHungCommand, CtrlCEndsAProgramWaitingForIt) {
  struct Case {
    const char* what;
    bool program_acts_on_signals;
  };
  constexpr int thrown = 4;
  for (const Case c : {Case{"the signal's own action", false}, Case{"the program's handler", true}}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.program_acts_on_signals) handle_ending_signals();
      auto printer = open_printer("|exec sleep 10 > /dev/null");
      try {
        printer->write(std::string(8 << 20, 'x'));  // more than any pipe holds
      } catch (const EndingSignal& e) {
        _exit(e.number() == SIGINT ? thrown : 5);
      } catch (...) {
      }
      _exit(3);
    }
    usleep(300 * 1000);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) {
      done = waitpid(pid, &status, WNOHANG);
      if (done == 0) usleep(50 * 1000);
    }
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << c.what << ": Ctrl-C did not end the program waiting for the command";
      continue;
    }
    if (c.program_acts_on_signals) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == thrown) << c.what << ": " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << c.what << ": " << status;
    }
  }
}

}  // namespace
}  // namespace renewals::platform
