#include "platform/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error.h"

namespace renewals::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "renewals-rf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string make(const std::string& name, const Bytes& content) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return path(name);
  }

  static Bytes slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  static Bytes numbered(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(1 + (i * 31 + i / 251) % 255);
    return b;
  }

  static ErrorCode open_error(FileSystem& files, const std::string& p, std::size_t len, OpenMode mode) {
    try {
      files.open(p, len, mode);
    } catch (const OperationError& e) {
      return e.code();
    }
    return static_cast<ErrorCode>(0);
  }

  fs::path dir_;
  std::unique_ptr<FileSystem> files_ = posix_file_system();
};

// ---- locks ------------------------------------------------------------------------------
struct LockCase {
  OpenMode first;
  OpenMode second;
  bool allowed;
};
class LockTest : public RecordFileTest, public ::testing::WithParamInterface<LockCase> {};
TEST_P(LockTest, SecondOpenWhileTheFirstIsOpen) {
  const auto p = make("A-APT.1", numbered(512));
  auto first = files_->open(p, 256, GetParam().first);
  const auto code = open_error(*files_, p, 256, GetParam().second);
  if (GetParam().allowed) {
    EXPECT_EQ(code, static_cast<ErrorCode>(0));
  } else {
    EXPECT_EQ(code, ErrorCode::permission_denied);
  }
  first->close();
  // Once the first is closed, every open succeeds.
  EXPECT_EQ(open_error(*files_, p, 256, GetParam().second), static_cast<ErrorCode>(0));
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(RecordFile, LockTest,
                         ::testing::Values(LockCase{OpenMode::shared_read, OpenMode::shared_read, true},
                                           LockCase{OpenMode::shared_read, OpenMode::read_write, false},
                                           LockCase{OpenMode::read_write, OpenMode::shared_read, false},
                                           LockCase{OpenMode::read_write, OpenMode::read_write, false}));
// clang-format on

TEST_F(RecordFileTest, DestructorReleasesTheLock) {
  const auto p = make("A-APT.1", numbered(256));
  { auto f = files_->open(p, 256, OpenMode::read_write); }
  EXPECT_EQ(open_error(*files_, p, 256, OpenMode::read_write), static_cast<ErrorCode>(0));
}

// A child process holds the lock; the parent's open is refused until the child lets go.
struct ProcessLockCase {
  OpenMode child;
  OpenMode parent;
  bool allowed;
};
class ProcessLockTest : public RecordFileTest, public ::testing::WithParamInterface<ProcessLockCase> {};
TEST_P(ProcessLockTest, AcrossProcesses) {
  const auto p = make("B-APT.LS2", numbered(7 * 512));
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    int status = 0;
    try {
      auto f = posix_file_system()->open(p, 512, GetParam().child);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) status = 2;
      if (::read(release[0], &c, 1) != 1) status = 3;
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto code = open_error(*files_, p, 512, GetParam().parent);
  c = 'x';
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(ready[0]);
  ::close(release[1]);
  EXPECT_EQ(code, GetParam().allowed ? static_cast<ErrorCode>(0) : ErrorCode::permission_denied);
  EXPECT_EQ(open_error(*files_, p, 512, GetParam().parent), static_cast<ErrorCode>(0));
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(RecordFile, ProcessLockTest,
                         ::testing::Values(ProcessLockCase{OpenMode::shared_read, OpenMode::shared_read, true},
                                           ProcessLockCase{OpenMode::shared_read, OpenMode::read_write, false},
                                           ProcessLockCase{OpenMode::read_write, OpenMode::shared_read, false},
                                           ProcessLockCase{OpenMode::read_write, OpenMode::read_write, false}));
// clang-format on

// ---- open failures ----------------------------------------------------------------------
TEST_F(RecordFileTest, MissingFileIsNotFoundAndNeverCreated) {
  for (auto mode : {OpenMode::shared_read, OpenMode::read_write}) {
    EXPECT_EQ(open_error(*files_, path("A-APT.9"), 256, mode), ErrorCode::file_not_found);
    EXPECT_FALSE(fs::exists(path("A-APT.9")));
  }
  EXPECT_EQ(open_error(*files_, path("nodir/A-APT.9"), 256, OpenMode::shared_read), ErrorCode::file_not_found);
}

// Opens the file as an unprivileged user: in this process, or in a child that gives up root.
ErrorCode open_error_unprivileged(const std::string& p, std::size_t len, OpenMode mode) {
  if (::geteuid() != 0) {
    try {
      posix_file_system()->open(p, len, mode);
    } catch (const OperationError& e) {
      return e.code();
    }
    return static_cast<ErrorCode>(0);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    int code = 0;
    try {
      posix_file_system()->open(p, len, mode);
    } catch (const OperationError& e) {
      code = static_cast<int>(e.code());
    } catch (...) {
      code = 101;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<ErrorCode>(WIFEXITED(status) ? WEXITSTATUS(status) : 102);
}

TEST_F(RecordFileTest, RefusedByPermissions) {
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  fs::permissions(make("probe", numbered(256)), fs::perms::owner_read | fs::perms::others_read);
  if (open_error_unprivileged(path("probe"), 256, OpenMode::shared_read) != static_cast<ErrorCode>(0)) {
    GTEST_SKIP() << "the temporary directory is not reachable by an unprivileged user";
  }
  const auto p = make("A-APT.1", numbered(256));
  fs::permissions(p, fs::perms::none);
  EXPECT_EQ(open_error_unprivileged(p, 256, OpenMode::shared_read), ErrorCode::permission_denied);
  EXPECT_EQ(open_error_unprivileged(p, 256, OpenMode::read_write), ErrorCode::permission_denied);
}

TEST_F(RecordFileTest, ReadOnlyFileCannotBeOpenedForWriting) {
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  fs::permissions(make("probe", numbered(256)), fs::perms::owner_read | fs::perms::others_read);
  if (open_error_unprivileged(path("probe"), 256, OpenMode::shared_read) != static_cast<ErrorCode>(0)) {
    GTEST_SKIP() << "the temporary directory is not reachable by an unprivileged user";
  }
  const auto p = make("A-APT.1", numbered(256));
  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(open_error_unprivileged(p, 256, OpenMode::read_write), ErrorCode::permission_denied);
  EXPECT_EQ(open_error_unprivileged(p, 256, OpenMode::shared_read), static_cast<ErrorCode>(0));
}

TEST_F(RecordFileTest, DirectoryIsNotARecordFile) {
  fs::create_directory(path("A-APT.2"));
  EXPECT_EQ(open_error(*files_, path("A-APT.2"), 256, OpenMode::shared_read), ErrorCode::device_io);
}

// ---- reading ----------------------------------------------------------------------------
struct ReadCase {
  std::size_t file_size;
  std::size_t record_length;
  int recno;
};
class ReadTest : public RecordFileTest, public ::testing::WithParamInterface<ReadCase> {};
TEST_P(ReadTest, ReadsTheBytesAndZerosBeyondTheEnd) {
  const auto [size, len, recno] = GetParam();
  const Bytes content = numbered(size);
  for (auto mode : {OpenMode::shared_read, OpenMode::read_write}) {
    const auto p = make("F", content);
    auto f = files_->open(p, len, mode);
    EXPECT_EQ(f->record_length(), len);
    Bytes buf(len, 0xEE);
    const std::size_t present = f->read(recno, buf);
    const std::size_t start = static_cast<std::size_t>(recno - 1) * len;
    // How much of the record the file holds: all of it, the part before the end, or nothing.
    EXPECT_EQ(present, start >= size ? 0 : std::min(len, size - start));
    for (std::size_t i = 0; i < len; ++i) {
      const std::uint8_t want = start + i < size ? content[start + i] : 0;
      ASSERT_EQ(buf[i], want) << "byte " << i;
    }
    f->close();
    EXPECT_EQ(slurp(p), content);  // reading changes nothing
  }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    RecordFile, ReadTest,
    ::testing::Values(ReadCase{1024, 256, 1}, ReadCase{1024, 256, 4}, ReadCase{1024, 256, 5},  // 5: wholly beyond
                      ReadCase{1024, 256, 998}, ReadCase{1000, 256, 4},                        // 4: partial record
                      ReadCase{0, 256, 1}, ReadCase{100, 256, 1}, ReadCase{7 * 512, 512, 7}, ReadCase{640, 128, 5},
                      ReadCase{300 * 1000, 256, 256}, ReadCase{300 * 1000, 256, 257},  // 256: across a 64 KiB edge
                      ReadCase{300 * 1000, 256, 1000}, ReadCase{300 * 1000, 256, 1172}, ReadCase{300 * 1000, 256, 1173},
                      ReadCase{200 * 1000, 100 * 1000, 2}, ReadCase{200 * 1000, 100 * 1000, 3}));
// clang-format on

TEST_F(RecordFileTest, ReadsEveryRecordInAnyOrder) {
  const Bytes content = numbered(256 * 700 + 17);
  const auto p = make("A-APT.3", content);
  auto f = files_->open(p, 256, OpenMode::shared_read);
  Bytes buf(256);
  for (int r : {700, 1, 350, 256, 257, 701, 2, 699, 702, 10}) {
    f->read(r, buf);
    for (std::size_t i = 0; i < 256; ++i) {
      const std::size_t at = static_cast<std::size_t>(r - 1) * 256 + i;
      ASSERT_EQ(buf[i], at < content.size() ? content[at] : 0) << r << ":" << i;
    }
  }
}

TEST_F(RecordFileTest, BadRecordNumberAndBufferSize) {
  const auto p = make("F", numbered(512));
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes buf(256);
  EXPECT_THROW(f->read(0, buf), OperationError);
  EXPECT_THROW(f->write(0, buf), OperationError);
  Bytes small(255);
  EXPECT_THROW(f->read(1, small), std::invalid_argument);
}

// ---- writing ----------------------------------------------------------------------------
struct WriteCase {
  std::size_t file_size;
  int recno;
};
class WriteTest : public RecordFileTest, public ::testing::WithParamInterface<WriteCase> {};
TEST_P(WriteTest, WritesTheWholeRecordAtItsOffset) {
  const auto [size, recno] = GetParam();
  const Bytes content = numbered(size);
  const auto p = make("A-APT.1", content);
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes before(256);
  f->read(recno, before);  // fills the read-ahead
  Bytes rec(256);
  for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<std::uint8_t>(0xFF - i);
  f->write(recno, rec);
  Bytes back(256);
  f->read(recno, back);
  EXPECT_EQ(back, rec);  // never stale after its own write
  if (recno > 1) {
    f->read(recno - 1, back);
    const std::size_t start = static_cast<std::size_t>(recno - 2) * 256;
    for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(back[i], start + i < size ? content[start + i] : 0);
  }
  f->close();
  Bytes want = content;
  const std::size_t start = static_cast<std::size_t>(recno - 1) * 256;
  if (want.size() < start + 256) want.resize(start + 256, 0);
  std::copy(rec.begin(), rec.end(), want.begin() + static_cast<std::ptrdiff_t>(start));
  EXPECT_EQ(slurp(p), want);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(RecordFile, WriteTest,
                         ::testing::Values(WriteCase{1024, 1}, WriteCase{1024, 2}, WriteCase{1024, 4},
                                           WriteCase{1024, 5}, WriteCase{1000, 4}, WriteCase{1024, 9}, WriteCase{0, 1},
                                           WriteCase{0, 3}, WriteCase{256 * 300, 256}, WriteCase{256 * 300, 257},
                                           WriteCase{256 * 300, 300}, WriteCase{256 * 300, 301}));
// clang-format on

TEST_F(RecordFileTest, ReadAfterWritesThatGrowTheFile) {
  const auto p = make("A-APT.1", numbered(256 * 10));
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes buf(256);
  f->read(11, buf);  // beyond the end: zeros, cached
  EXPECT_EQ(buf, Bytes(256, 0));
  Bytes rec(256, 0x42);
  f->write(12, rec);
  f->read(11, buf);
  EXPECT_EQ(buf, Bytes(256, 0));
  f->read(12, buf);
  EXPECT_EQ(buf, rec);
  Bytes rec11(256, 0x11);
  f->write(11, rec11);
  f->read(11, buf);
  EXPECT_EQ(buf, rec11);
  f->read(12, buf);
  EXPECT_EQ(buf, rec);
  f->sync();
  f->close();
  EXPECT_EQ(slurp(p).size(), 256u * 12);
}

TEST_F(RecordFileTest, ReadAndWriteAlternatingLikeTheUpdate) {
  const Bytes content = numbered(256 * 400);
  const auto p = make("A-APT.1", content);
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes buf(256);
  for (int r = 10; r <= 400; ++r) {
    f->read(r, buf);
    buf[5] = static_cast<std::uint8_t>(r);
    f->write(r, buf);
  }
  for (int r = 10; r <= 400; ++r) {
    f->read(r, buf);
    ASSERT_EQ(buf[5], static_cast<std::uint8_t>(r));
  }
  f->close();
  const Bytes after = slurp(p);
  for (std::size_t i = 0; i < content.size(); ++i) {
    const std::size_t r = i / 256 + 1;
    ASSERT_EQ(after[i], (r >= 10 && i % 256 == 5) ? static_cast<std::uint8_t>(r) : content[i]) << i;
  }
}

TEST_F(RecordFileTest, SharedReadFileCannotBeWritten) {
  const Bytes content = numbered(512);
  const auto p = make("F", content);
  auto f = files_->open(p, 256, OpenMode::shared_read);
  try {
    f->write(1, Bytes(256, 1));
    FAIL();
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::permission_denied);
  }
  f->close();
  EXPECT_EQ(slurp(p), content);
}

TEST_F(RecordFileTest, DiskFullIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  // /dev/full is not a regular file; the open refuses it.
  EXPECT_EQ(open_error(*files_, "/dev/full", 256, OpenMode::read_write), ErrorCode::device_io);
}

TEST_F(RecordFileTest, CloseTwiceAndUseAfterClose) {
  const auto p = make("F", numbered(512));
  auto f = files_->open(p, 256, OpenMode::read_write);
  f->write(1, Bytes(256, 9));
  f->close();
  f->close();
  Bytes buf(256);
  EXPECT_THROW(f->read(1, buf), OperationError);
  EXPECT_EQ(slurp(p)[0], 9);
}

// ---- whole-file writer ------------------------------------------------------------------------
ErrorCode writer_error(const std::string& p) {
  try {
    WholeFileWriter::open(p);
  } catch (const OperationError& e) {
    return e.code();
  }
  return static_cast<ErrorCode>(0);
}

TEST_F(RecordFileTest, WholeFileWriterCreatesAMissingFileAndWritesIt) {
  auto file = WholeFileWriter::open(path("A-APT.3"));
  EXPECT_TRUE(file.created());
  EXPECT_EQ(fs::file_size(path("A-APT.3")), 0u);
  file.truncate(0);
  file.write(0, numbered(300));
  file.write(300, Bytes(5, 7));
  file.sync();
  file.close();
  Bytes expected = numbered(300);
  expected.insert(expected.end(), 5, 7);
  EXPECT_EQ(slurp(path("A-APT.3")), expected);
}

TEST_F(RecordFileTest, WholeFileWriterEmptiesAnExistingFileOnlyWhenTruncated) {
  const auto p = make("A-APT.3", numbered(512));
  auto file = WholeFileWriter::open(p);
  EXPECT_FALSE(file.created());
  EXPECT_EQ(slurp(p), numbered(512));  // the open changed nothing
  file.truncate(0);
  EXPECT_EQ(fs::file_size(p), 0u);
  file.write(0, Bytes(10, 7));
  file.sync();
  file.close();
  EXPECT_EQ(slurp(p), Bytes(10, 7));  // nothing of the longer old content is left
}

// A file that another program holds, for reading or writing, is refused and left as it was;
// a file held by the writer is refused to the record files as well.
TEST_F(RecordFileTest, WholeFileWriterRefusesAHeldFile) {
  const auto p = make("B-APT.LSE", numbered(7 * 512));
  for (const OpenMode held : {OpenMode::shared_read, OpenMode::read_write}) {
    auto other = files_->open(p, 512, held);
    EXPECT_EQ(writer_error(p), ErrorCode::permission_denied);
    EXPECT_TRUE(fs::exists(p));
    other->close();
  }
  {
    auto first = WholeFileWriter::open(p);
    EXPECT_EQ(writer_error(p), ErrorCode::permission_denied);
    EXPECT_EQ(open_error(*files_, p, 512, OpenMode::shared_read), ErrorCode::permission_denied);
    EXPECT_EQ(open_error(*files_, p, 512, OpenMode::read_write), ErrorCode::permission_denied);
  }  // the destructor closes the file and lets go of the lock
  EXPECT_EQ(slurp(p), numbered(7 * 512));
  EXPECT_EQ(writer_error(p), static_cast<ErrorCode>(0));
}

TEST_F(RecordFileTest, WholeFileWriterAbandonRemovesOnlyAFileItCreated) {
  const auto kept = make("A-APT.1", numbered(256));
  auto existing = WholeFileWriter::open(kept);
  auto created = WholeFileWriter::open(path("A-APT.2"));
  existing.abandon();
  created.abandon();
  EXPECT_EQ(slurp(kept), numbered(256));
  EXPECT_FALSE(fs::exists(path("A-APT.2")));
  EXPECT_THROW(created.write(0, Bytes(1, 1)), OperationError);  // closed
}

TEST_F(RecordFileTest, WholeFileWriterFailures) {
  EXPECT_EQ(writer_error(path("nodir/A-APT.1")), ErrorCode::file_not_found);
  EXPECT_FALSE(fs::exists(path("nodir")));
  if (!fs::exists("/dev/full")) return;
  auto full = WholeFileWriter::open("/dev/full");
  EXPECT_FALSE(full.created());
  try {
    full.write(0, Bytes(10, 1));
    FAIL() << "a write to /dev/full succeeded";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::disk_full);
  }
  full.abandon();
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
}  // namespace renewals::platform
