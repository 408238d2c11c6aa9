// The opening of the office's shared files: a missing file is an answer (no descriptor, and
// why nothing is there), every other failure is thrown with its code.
#include "platform/locked_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/record_file.h"
#include "support/temp_folder.h"

namespace renewals::platform {
namespace {

namespace fs = std::filesystem;

class LockedOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.path() / "A-APT.1") << "record";
    fs::create_directory(folder_.path() / "a-folder");
    fs::create_symlink(folder_.path() / "gone", folder_.path() / "dangling");
    fs::create_symlink(folder_.path() / "A-APT.1", folder_.path() / "link-to-file");
    fs::create_symlink(folder_.path() / "link-to-file", folder_.path() / "link-to-link");
  }
  std::string path(const std::string& name) const { return (folder_.path() / name).string(); }

  testing::TempFolder folder_;
};

TEST_F(LockedOpenTest, AMissingFileIsAnAnswerWithItsReason) {
  struct Case {
    const char* name;
    Links links;
    int reason;
  };
  const Case cases[] = {
      {"A-APT.9", Links::follow, ENOENT},
      {"A-APT.9", Links::only_own, ENOENT},
      {"no-folder/A-APT.1", Links::only_own, no_such_folder},
      {"no-folder/A-APT.1", Links::follow, no_such_folder},
      {"A-APT.1/A-APT.1", Links::follow, no_such_folder},  // a file where the folder should be
      {"A-APT.1/A-APT.1", Links::only_own, no_such_folder},
      {"dangling", Links::follow, ENOENT},
      {"dangling", Links::only_own, link_to_missing_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened opened = open_regular_if_present(path(c.name), O_RDWR, c.links);
    EXPECT_EQ(opened.fd, -1);
    EXPECT_TRUE(is_missing(opened.error));
    // The same open that must find the file throws it as the operator's error 53.
    try {
      open_regular(path(c.name), O_RDWR, c.links);
      ADD_FAILURE() << "no failure";
    } catch (const OperationError& error) {
      EXPECT_EQ(error.code(), ErrorCode::file_not_found);
      EXPECT_EQ(std::string(error.what()), failure_of(path(c.name), c.reason));
    }
  }
}

TEST_F(LockedOpenTest, AFileThatIsThereIsOpenedRegularAndBlocking) {
  for (const auto& [name, links] : {std::pair{"A-APT.1", Links::only_own}, std::pair{"link-to-file", Links::only_own},
                                    std::pair{"A-APT.1", Links::follow}, std::pair{"link-to-link", Links::follow}}) {
    SCOPED_TRACE(name);
    const Opened opened = open_regular_if_present(path(name), O_RDWR, links);
    ASSERT_GE(opened.fd, 0);
    EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0);
    char bytes[6] = {};
    EXPECT_EQ(::read(opened.fd, bytes, sizeof bytes), 6);
    ::close(opened.fd);
  }
}

// However the path reaches the file (through a linked folder, with empty or "." parts,
// relative to the working folder), the file opens for either rule of links, blocking, and
// a link at its name is taken only by the rule: a link to a link never.
TEST_F(LockedOpenTest, EveryFormOfAPathReachesTheSameFile) {
  fs::create_directory_symlink(folder_.path(), folder_.path() / "linked-folder");
  const fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  struct Case {
    std::string path;
    bool opens;  // with either rule
  };
  const Case cases[] = {
      {path("A-APT.1"), true},
      {path("linked-folder/A-APT.1"), true},
      {path("a-folder/../A-APT.1"), true},
      {folder_.path().string() + "//./A-APT.1", true},
      {"A-APT.1", true},
      {"./link-to-file", true},
      {path("linked-folder/link-to-file"), true},
      {path("linked-folder/link-to-link"), false},
  };
  for (const Case& c : cases) {
    for (const Links links : {Links::follow, Links::only_own}) {
      SCOPED_TRACE(c.path + (links == Links::follow ? ", links followed" : ", only own links"));
      if (!c.opens && links == Links::follow) continue;  // followed as open(2) follows it
      if (!c.opens) {
        EXPECT_THROW(open_regular_if_present(c.path, O_RDWR, links), OperationError);
        continue;
      }
      const Opened opened = open_regular_if_present(c.path, O_RDWR, links);
      ASSERT_GE(opened.fd, 0);
      EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDWR);
      char bytes[7] = {};
      EXPECT_EQ(::read(opened.fd, bytes, 6), 6);
      EXPECT_STREQ(bytes, "record");
      ::close(opened.fd);
    }
  }
  fs::current_path(before);
}

TEST_F(LockedOpenTest, WhatIsThereButNoRegularFileIsThrownNotAnswered) {
  struct Case {
    const char* name;
    ErrorCode code;
  };
  const Case cases[] = {
      {"a-folder", ErrorCode::device_io},              // not a regular file
      {"link-to-link", ErrorCode::permission_denied},  // a link to a link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      open_regular_if_present(path(c.name), O_RDWR, Links::only_own);
      ADD_FAILURE() << "no failure";
    } catch (const OperationError& error) {
      EXPECT_EQ(error.code(), c.code);
    }
  }
  EXPECT_THROW(open_regular_if_present(path("a-folder"), O_RDONLY, Links::follow), NotRegularFile);
}

}  // namespace
}  // namespace renewals::platform
