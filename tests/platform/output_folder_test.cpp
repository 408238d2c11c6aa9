// The output folders and the one writer of whole files into them: the folder opened once and
// again only after a failure, another user's link at its name refused, the new file unnamed
// until it takes its name (nothing left when a signal ends the program), the mode it takes.
#include "platform/output_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/printer_device.h"
#include "support/shared_folder.h"
#include "support/temp_folder.h"

namespace renewals::platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a comparison with expected content also
// fails when the file is missing.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The assertion returns from this helper alone, not from the calling test: after a short write the
// caller goes on with the test marked failed. ASSERT_EQ also needs a function returning void.
void write_all(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The iterator gives names in no fixed order, so they are sorted before being compared with a
// literal list. Dot files are listed too, so a hidden temporary name would show up.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text whole at name in folder.
void replace(OutputFolder& folder, const std::string& name, const std::string& text) {
  // The order matters: the bytes go to the descriptor first, and publish() then puts them at the
  // name. A file destroyed before publish() leaves the name as it was.
  ReplacementFile file(folder, name);
  write_all(file.fd(), text);
  file.publish();
}

// The umask of the tests, whatever the shell's.
class Umask {
 public:
  // umask() sets the new mask and returns the old one, which the destructor puts back. The mask
  // belongs to the whole process, so without that it would carry over into the tests that run
  // next.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(ReplacementFile, IsUnnamedUntilItTakesItsNameWhole) {
  testing::TempFolder dir;
  std::ofstream(dir.path() / "letter.pdf") << "old";
  OutputFolder folder(dir.path().string());
  ReplacementFile file(folder, "letter.pdf");
  // The listing below depends on this: a file written under a temporary name would appear beside
  // letter.pdf before publish().
  EXPECT_TRUE(file.unnamed());
  write_all(file.fd(), "new letter");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"letter.pdf"}) << "a name while written";
  EXPECT_EQ(read_all(dir.path() / "letter.pdf"), "old");
  file.publish();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"letter.pdf"}) << "a temporary name left";
  EXPECT_EQ(read_all(dir.path() / "letter.pdf"), "new letter");
}

TEST(ReplacementFile, NotPublishedLeavesTheOldFileAndNothingElse) {
  testing::TempFolder dir;
  std::ofstream(dir.path() / "letter.pdf") << "old";
  OutputFolder folder(dir.path().string());
  {
    // The inner block ends the file's life without publish(), so its destructor has run by the
    // time the folder is checked.
    ReplacementFile file(folder, "letter.pdf");
    write_all(file.fd(), "half a let");
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"letter.pdf"});
  EXPECT_EQ(read_all(dir.path() / "letter.pdf"), "old");
}

TEST(ReplacementFile, ASignalThatEndsTheProgramLeavesNothingInTheFolder) {
  // SIGKILL cannot be caught, so no handler or destructor can tidy up after it. The folder stays
  // empty in that case because the half-written file never had a name.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    testing::TempFolder dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      OutputFolder folder(dir.path().string());
      ReplacementFile file(folder, "001-010-GARCIA_MARIA.pdf");
      const std::string page(64 * 1024, 'x');
      // The child leaves by _exit, so it runs neither the rest of the test nor the destructors of
      // objects copied from the parent. An exit with 3 is no death by signal, so the parent's
      // WIFSIGNALED check would fail.
      if (::write(file.fd(), page.data(), page.size()) != static_cast<ssize_t>(page.size())) ::_exit(3);
      // This byte tells the parent that all 64 KiB are written, so the signal arrives after the
      // write and before any publish().
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      ::pause();  // the signal comes in the middle of the file
      ::_exit(2);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end, so a child that dies early makes this read return
    // 0 and fail the test instead of blocking it.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, signal);
    int status = 0;
    // Waiting first makes sure the child is gone, its descriptors closed, before the folder is
    // listed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << "signal " << signal;
  }
}

TEST(ReplacementFile, TakesTheModeOfTheOperatorsOwnFileOnlyAndNoSpecialBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root";
  // With this mask a new file gets 0666 & ~022 = 0644, the mode expected below wherever no old
  // mode is taken over.
  const Umask mask(022);
  struct Case {
    const char* what;
    uid_t owner;
    mode_t old_mode;  // 0: nothing at the name
    mode_t expected;
  };
  const uid_t colleague = testing::other_user;
  // The operator's own mode is kept without its special bits and without the umask: 06750 gives
  // 0750, and 01777 gives 0777 although the mask would drop group and other write. A colleague's
  // 0666 or 0600 is ignored alike, and the new file gets 0644.
  const Case cases[] = {
      {"nothing there", 0, 0, 0644},
      {"the operator's 0640 file", 0, 0640, 0640},
      {"the operator's 0600 file", 0, 0600, 0600},
      {"the operator's setuid and setgid file", 0, 06750, 0750},
      {"the operator's sticky file", 0, 01777, 0777},
      {"the colleague's 0666 file", colleague, 0666, 0644},
      {"the colleague's setuid file", colleague, 04777, 0644},
      {"the colleague's 0600 file", colleague, 0600, 0644},
  };
  for (const Case& c : cases) {
    testing::TempFolder dir;
    const fs::path target = dir.path() / "letter.pdf";
    if (c.old_mode != 0) {
      std::ofstream(target) << "old";
      // The owner is changed before the mode because chown can clear the setuid and setgid bits,
      // which would spoil the cases that start with them.
      ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(::chmod(target.c_str(), c.old_mode), 0);
    }
    OutputFolder folder(dir.path().string());
    replace(folder, "letter.pdf", "new");
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0) << c.what;
    // The mask 07777 covers the setuid, setgid and sticky bits, so one that survived would fail
    // the comparison.
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.what;
    // The test runs as root here, so owner 0 shows that a colleague's file was replaced by a new
    // one and not written into.
    EXPECT_EQ(st.st_uid, 0u) << c.what;
    EXPECT_EQ(read_all(target), "new") << c.what;
  }
}

TEST(ReplacementFile, ALinkAtTheNameIsReplacedNeverWrittenThrough) {
  testing::TempFolder dir;
  // This mask gives a new file 0666 & ~077 = 0600, which differs from the 0644 set on notes.txt
  // below, so the last check can tell which of the two the mode came from.
  const Umask mask(077);
  std::ofstream(dir.path() / "notes.txt") << "the operator's notes";
  ::chmod((dir.path() / "notes.txt").c_str(), 0644);
  fs::create_symlink(dir.path() / "notes.txt", dir.path() / "sheet-1.png");
  OutputFolder folder(dir.path().string());
  replace(folder, "sheet-1.png", "PNG");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "sheet-1.png"));
  EXPECT_EQ(read_all(dir.path() / "sheet-1.png"), "PNG");
  EXPECT_EQ(read_all(dir.path() / "notes.txt"), "the operator's notes");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "sheet-1.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a link's target does not give its mode";
}

TEST(OutputFolder, IsOpenedOnceSoThatASwapRedirectsNothing) {
  testing::TempFolder dir;
  fs::create_directory(dir.path() / "pdfs");
  fs::create_directory(dir.path() / "private");
  OutputFolder folder((dir.path() / "pdfs").string());
  // This first file makes the folder object open pdfs while the name still leads to the real
  // folder. Without it the first opening would come after the swap.
  replace(folder, "001-010.pdf", "first");
  // The folder is moved away and a link put in its place: the next files follow the folder.
  fs::rename(dir.path() / "pdfs", dir.path() / "moved");
  fs::create_directory_symlink(dir.path() / "private", dir.path() / "pdfs");
  replace(folder, "001-011.pdf", "second");
  EXPECT_EQ(names_in(dir.path() / "moved"), (std::vector<std::string>{"001-010.pdf", "001-011.pdf"}));
  EXPECT_EQ(names_in(dir.path() / "private"), std::vector<std::string>{});
}

TEST(OutputFolder, AMissingFolderFailsNamingTheFileAndIsOpenedAgainAfterTheFailure) {
  testing::TempFolder dir;
  const std::string path = (dir.path() / "pdfs").string();
  // The trailing slash is deliberate: the messages expected below have a single slash between
  // folder and file name.
  OutputFolder folder(path + "/");
  try {
    // The missing folder is reported here, when a file is begun in it. Constructing the
    // OutputFolder above does not throw.
    ReplacementFile file(folder, "001-010.pdf");
    FAIL() << "a missing folder was taken";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::file_not_found);
    EXPECT_EQ(std::string(error.what()), path + "/001-010.pdf: no such folder");
  }
  // The operator makes the folder and answers "R".
  fs::create_directory(path);
  replace(folder, "001-010.pdf", "letter");
  EXPECT_EQ(read_all(path + "/001-010.pdf"), "letter");
  // The letter must not land beside the folder, in its parent.
  EXPECT_FALSE(fs::exists(dir.path() / "001-010.pdf"));
  // Removed while open, and made again: the first file finds it missing, "R" the new one.
  fs::remove_all(path);
  // The path is valid again but names a different directory from the one held open, so the failure
  // below comes from the held folder and not from the path.
  fs::create_directory(path);
  try {
    ReplacementFile file(folder, "001-011.pdf");
    FAIL() << "a removed folder was written";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::file_not_found);
    EXPECT_EQ(std::string(error.what()), path + "/001-011.pdf: no such folder");
  }
  replace(folder, "001-011.pdf", "letter");
  EXPECT_EQ(read_all(path + "/001-011.pdf"), "letter");
}

TEST(OutputFolder, IsOpenedAgainOnlyAfterAFailure) {
  testing::TempFolder dir;
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  OutputFolder folder((dir.path() / "a").string());
  replace(folder, "one.pdf", "1");
  fs::rename(dir.path() / "a", dir.path() / "first");
  // Another real folder now has the name a, so looking the path up again would succeed and put
  // two.pdf there unnoticed. Finding it in first proves that the held folder was used.
  fs::rename(dir.path() / "b", dir.path() / "a");
  replace(folder, "two.pdf", "2");
  EXPECT_EQ(names_in(dir.path() / "first"), (std::vector<std::string>{"one.pdf", "two.pdf"}));
  // A failure of a file in it (a write the disk refused): the next file opens the folder anew.
  {
    ReplacementFile file(folder, "three.pdf");
    // fail() takes an errno value and throws the matching error, so the test needs no disk that is
    // really full.
    EXPECT_THROW(file.fail(ENOSPC), OperationError);
  }
  replace(folder, "three.pdf", "3");
  EXPECT_EQ(names_in(dir.path() / "a"), std::vector<std::string>{"three.pdf"});
}

TEST(OutputFolder, AFailedWriteSaysWhichFileAndWhy) {
  testing::TempFolder dir;
  OutputFolder folder(dir.path().string());
  ReplacementFile file(folder, "001-010.pdf");
  try {
    file.fail(ENOSPC);
    FAIL() << "no failure";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::disk_full);
    EXPECT_EQ(std::string(error.what()), (dir.path() / "001-010.pdf").string() + ": the disk is full");
  }
}

TEST(OutputFolder, FollowsALinkOnlyOfTheOperatorOrRoot) {
  testing::TempFolder dir;
  fs::create_directory(dir.path() / "private");
  fs::create_directory_symlink(dir.path() / "private", dir.path() / "mine");
  OutputFolder mine((dir.path() / "mine").string());
  replace(mine, "001-010.pdf", "through my own link");
  EXPECT_EQ(read_all(dir.path() / "private" / "001-010.pdf"), "through my own link");

  std::ofstream(dir.path() / "file") << "a file";
  OutputFolder file((dir.path() / "file").string());
  try {
    // handle() opens the folder with no file in view, so the message names the folder's path
    // alone, where a failed ReplacementFile names the file inside it.
    file.handle();
    FAIL() << "a file taken as a folder";
  } catch (const OperationError& error) {
    EXPECT_EQ(std::string(error.what()), (dir.path() / "file").string() + ": not a folder");
  }

  // The skip stands after the checks that any user can run, so those are still made without root.
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "another user's links need root";
  // This link leads to the same folder as the operator's own link above, so its owner is what
  // makes the difference.
  testing::other_users_link((dir.path() / "private").string(), (dir.path() / "his").string());
  OutputFolder his((dir.path() / "his").string());
  try {
    ReplacementFile through(his, "001-011.pdf");
    FAIL() << "another user's link followed";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::permission_denied);
    EXPECT_EQ(std::string(error.what()), (dir.path() / "his" / "001-011.pdf").string() + ": a link of another user");
  }
  EXPECT_EQ(names_in(dir.path() / "private"), std::vector<std::string>{"001-010.pdf"});
}

TEST(OutputFolder, ThePrinterFilesFolderIsOpenedAtTheFirstJobAndKept) {
  testing::TempFolder dir;
  fs::create_directory(dir.path() / "out");
  fs::create_directory(dir.path() / "private");
  const auto printer = open_printer((dir.path() / "out" / "LPT1.PRN").string());
  // The first job has to be written before the rename, since the folder is not opened until then.
  printer->write("JOB 1\f");
  printer->end_job();
  fs::rename(dir.path() / "out", dir.path() / "moved");
  fs::create_directory_symlink(dir.path() / "private", dir.path() / "out");
  printer->write("JOB 2\f");
  printer->end_job();
  EXPECT_EQ(read_all(dir.path() / "moved" / "LPT1.PRN"), "JOB 1\fJOB 2\f");
  EXPECT_EQ(names_in(dir.path() / "private"), std::vector<std::string>{});
}

TEST(OutputFolder, ThePrinterFilesFolderIsOpenedAgainAfterAFailure) {
  testing::TempFolder dir;
  // The folder does not exist yet, and opening the printer does not mind: the failure comes with
  // the first write.
  const auto printer = open_printer((dir.path() / "out" / "LPT1.PRN").string());
  try {
    printer->write("JOB 1\f");
    FAIL() << "a missing folder was taken";
  } catch (const OperationError& error) {
    // A missing folder is a printer that is not ready here, where a ReplacementFile reports the
    // same cause as file_not_found.
    EXPECT_EQ(error.code(), ErrorCode::printer_timeout);
    EXPECT_EQ(std::string(error.what()), (dir.path() / "out" / "LPT1.PRN").string() + ": no such folder");
  }
  fs::create_directory(dir.path() / "out");  // made, then "R"
  printer->write("JOB 1\f");
  printer->end_job();
  // The job is there once: the failed write left nothing behind that the retry on the same printer
  // could print twice.
  EXPECT_EQ(read_all(dir.path() / "out" / "LPT1.PRN"), "JOB 1\f");
}

}  // namespace
}  // namespace renewals::platform
