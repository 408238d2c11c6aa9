#include "platform/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/whole_file.h"
#include "support/shared_folder.h"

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
// A record read in place is the same bytes with the same count: in the file's block when the
// file holds it whole, else in the buffer, zeros beyond the end of the file.
TEST_P(ReadTest, InPlaceReadsTheSameBytes) {
  const auto [size, len, recno] = GetParam();
  const Bytes content = numbered(size);
  const auto p = make("F", content);
  auto f = files_->open(p, len, OpenMode::shared_read);
  Bytes buf(len, 0xEE);
  std::size_t present = 99;
  const std::span<const std::uint8_t> record = f->read_in_place(recno, buf, present);
  const std::size_t start = static_cast<std::size_t>(recno - 1) * len;
  EXPECT_EQ(present, start >= size ? 0 : std::min(len, size - start));
  ASSERT_EQ(record.size(), len);
  EXPECT_EQ(record.data() != buf.data(), present == len && len <= 64 * 1024) << "in place";
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint8_t want = start + i < size ? content[start + i] : 0;
    ASSERT_EQ(record[i], want) << "byte " << i;
  }
}

// The records in place from recno on: record recno as read_in_place hands it back, then the
// whole records after it to the end of its block or of the file, none cut; a record read
// into the buffer comes back alone.
TEST_P(ReadTest, RecordsInPlaceRunToTheLastWholeRecordOfTheBlock) {
  const auto [size, len, recno] = GetParam();
  const Bytes content = numbered(size);
  const auto p = make("F", content);
  auto f = files_->open(p, len, OpenMode::shared_read);
  Bytes buf(len, 0xEE);
  std::size_t present = 99;
  const std::span<const std::uint8_t> records = f->records_in_place(recno, buf, present);
  const std::size_t start = static_cast<std::size_t>(recno - 1) * len;
  EXPECT_EQ(present, start >= size ? 0 : std::min(len, size - start));
  constexpr std::size_t block = 64 * 1024;
  if (present != len || len > block) {
    EXPECT_EQ(records.data(), buf.data());
    ASSERT_EQ(records.size(), len);
    return;
  }
  std::size_t block_start = start / block * block;
  if (start + len > block_start + block) block_start = start;  // a record across a block edge
  const std::size_t held = std::min(block, size - block_start) - (start - block_start);
  EXPECT_NE(records.data(), buf.data());
  ASSERT_EQ(records.size(), held / len * len);
  for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i], content[start + i]) << "byte " << i;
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

TEST_F(RecordFileTest, InPlaceRecordsShowWhatTheProgramWrote) {
  const auto p = make("A-APT.2", numbered(256 * 10));
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes buf(256);
  std::size_t present = 0;
  f->read_in_place(3, buf, present);  // the block is read
  const Bytes written(256, 0x41);
  f->write(4, written);
  const std::span<const std::uint8_t> record = f->read_in_place(4, buf, present);
  EXPECT_EQ(present, 256U);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), written.begin()));
  // A record written beyond the end grows the file: read back from it, not from the block.
  f->write(12, written);
  const std::span<const std::uint8_t> grown = f->read_in_place(12, buf, present);
  EXPECT_EQ(present, 256U);
  EXPECT_TRUE(std::equal(grown.begin(), grown.end(), written.begin()));
  // The records in place after a write show it too.
  f->write(5, written);
  const std::span<const std::uint8_t> from_4 = f->records_in_place(4, buf, present);
  ASSERT_GE(from_4.size(), 2 * 256U);
  EXPECT_TRUE(std::equal(from_4.begin() + 256, from_4.begin() + 512, written.begin()));
}

TEST_F(RecordFileTest, BadRecordNumberAndBufferSize) {
  const auto p = make("F", numbered(512));
  auto f = files_->open(p, 256, OpenMode::read_write);
  Bytes buf(256);
  EXPECT_THROW(f->read(0, buf), OperationError);
  EXPECT_THROW(f->write(0, buf), OperationError);
  Bytes small(255);
  EXPECT_THROW(f->read(1, small), std::invalid_argument);
  std::size_t present = 0;
  EXPECT_THROW(f->read_in_place(0, buf, present), OperationError);
  EXPECT_THROW(f->read_in_place(1, small, present), std::invalid_argument);
  // The same refusals once the block holding the records has been read.
  ASSERT_EQ(f->read_in_place(2, buf, present)[0], numbered(512)[256]);
  EXPECT_THROW(f->read_in_place(0, buf, present), OperationError);
  EXPECT_THROW(f->read_in_place(2, small, present), std::invalid_argument);
  Bytes large(257);
  EXPECT_THROW(f->read_in_place(1, large, present), std::invalid_argument);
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

// A record that the end of the file cuts, or that lies beyond it, is read from the file again
// at the next read: another program that writes the rest meanwhile is seen (the operator's "R"
// after a cut record reads the whole one).
TEST_F(RecordFileTest, ARecordCutByTheEndOfTheFileIsReadAgainFromTheFile) {
  const Bytes whole = numbered(256 * 5);
  const auto p = make("A-APT.1", Bytes(whole.begin(), whole.begin() + 1000));
  auto f = files_->open(p, 256, OpenMode::shared_read);
  Bytes buf(256);
  EXPECT_EQ(f->read(4, buf), 1000u - 768u);
  EXPECT_EQ(f->read(5, buf), 0u);
  make("A-APT.1", whole);  // the other program has written the rest
  EXPECT_EQ(f->read(4, buf), 256u);
  EXPECT_EQ(buf, Bytes(whole.begin() + 768, whole.begin() + 1024));
  EXPECT_EQ(f->read(5, buf), 256u);
  EXPECT_EQ(buf, Bytes(whole.begin() + 1024, whole.end()));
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
  Bytes buf(256);
  std::size_t present = 0;
  f->read_in_place(2, buf, present);  // the block is read: a closed file still hands none of it back
  f->write(1, Bytes(256, 9));
  f->close();
  f->close();
  EXPECT_THROW(f->read(1, buf), OperationError);
  EXPECT_THROW(f->read_in_place(1, buf, present), OperationError);
  EXPECT_THROW(f->read_in_place(2, buf, present), OperationError);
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

// A missing file is written under a temporary name beside its own, which it takes only when
// it is published: no other program ever sees it half written.
TEST_F(RecordFileTest, WholeFileWriterCreatesAMissingFileAndWritesIt) {
  auto file = WholeFileWriter::open(path("A-APT.3"));
  EXPECT_TRUE(file.created());
  EXPECT_EQ(file.path(), path("A-APT.3"));
  EXPECT_TRUE(file.written_path().starts_with(path("A-APT.3.new-"))) << file.written_path();
  EXPECT_EQ(fs::file_size(file.written_path()), 0u);
  EXPECT_FALSE(fs::exists(path("A-APT.3")));
  file.truncate(0);
  file.write(0, numbered(300));
  file.write(300, Bytes(5, 7));
  file.sync();
  EXPECT_FALSE(fs::exists(path("A-APT.3")));
  file.publish(WholeFileWriter::AtName::keep);
  file.close();
  Bytes expected = numbered(300);
  expected.insert(expected.end(), 5, 7);
  EXPECT_EQ(slurp(path("A-APT.3")), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file is left";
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

// A missing folder, and a path that is no regular file (a device, whose full disk the tests
// of a small disk below show instead): refused before anything is written.
TEST_F(RecordFileTest, WholeFileWriterFailures) {
  EXPECT_EQ(writer_error(path("nodir/A-APT.1")), ErrorCode::file_not_found);
  EXPECT_FALSE(fs::exists(path("nodir")));
  if (!fs::exists("/dev/full")) return;
  EXPECT_EQ(writer_error("/dev/full"), ErrorCode::device_io);
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// ---- a folder that other users share --------------------------------------------------------

// What an operation threw: its code and its words, or code 0 and "" when it did not throw.
struct Failure {
  ErrorCode code = static_cast<ErrorCode>(0);
  std::string words;
  bool operator==(const Failure&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Failure& f) {
  return out << static_cast<int>(f.code) << " \"" << f.words << "\"";
}
template <class Op>
Failure failure_of(Op&& op) {
  try {
    op();
  } catch (const OperationError& e) {
    return {e.code(), e.what()};
  }
  return {};
}
const Failure opens{};

// Every way a path can fail to be a data file, for reading and for writing: the error code
// that the error line shows and the words under it, and never a wait (a named pipe, a
// device). A link of this user is followed, for writing only to a regular file.
TEST_F(RecordFileTest, EveryRefusalHasItsCodeAndItsWords) {
  make("file", numbered(512));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0666), 0);
  fs::create_directory(path("folder"));
  fs::create_symlink("file", path("own-link"));
  fs::create_symlink("own-link", path("link-to-link"));
  fs::create_symlink("gone", path("dangling"));
  make("held", numbered(256));
  auto holder = files_->open(path("held"), 256, OpenMode::read_write);
  struct Case {
    std::string path;
    OpenMode mode;
    Failure expected;
  };
  const std::string no_folder = path("nodir/A-APT.1");
  const Case cases[] = {
      {path("A-APT.9"), OpenMode::shared_read, {ErrorCode::file_not_found, path("A-APT.9") + ": no such file"}},
      {path("A-APT.9"), OpenMode::read_write, {ErrorCode::file_not_found, path("A-APT.9") + ": no such file"}},
      {no_folder, OpenMode::shared_read, {ErrorCode::file_not_found, no_folder + ": no such folder"}},
      {path("file/x"), OpenMode::read_write, {ErrorCode::file_not_found, path("file/x") + ": no such folder"}},
      {path("file/x"), OpenMode::shared_read, {ErrorCode::file_not_found, path("file/x") + ": no such folder"}},
      {path("folder"), OpenMode::shared_read, {ErrorCode::device_io, path("folder") + ": not a regular file"}},
      {path("folder"), OpenMode::read_write, {ErrorCode::device_io, path("folder") + ": not a regular file"}},
      {path("fifo"), OpenMode::shared_read, {ErrorCode::device_io, path("fifo") + ": not a regular file"}},
      {path("fifo"), OpenMode::read_write, {ErrorCode::device_io, path("fifo") + ": not a regular file"}},
      {"/dev/null", OpenMode::shared_read, {ErrorCode::device_io, "/dev/null: not a regular file"}},
      {"/dev/null", OpenMode::read_write, {ErrorCode::device_io, "/dev/null: not a regular file"}},
      {path("held"), OpenMode::shared_read, {ErrorCode::permission_denied, path("held") + ": held by another program"}},
      {path("own-link"), OpenMode::shared_read, opens},
      {path("own-link"), OpenMode::read_write, opens},
      {path("link-to-link"), OpenMode::shared_read, opens},
      {path("link-to-link"),
       OpenMode::read_write,
       {ErrorCode::permission_denied, path("link-to-link") + ": a link to a link"}},
      {path("dangling"), OpenMode::shared_read, {ErrorCode::file_not_found, path("dangling") + ": no such file"}},
      {path("dangling"),
       OpenMode::read_write,
       {ErrorCode::file_not_found, path("dangling") + ": a link to a missing file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.mode == OpenMode::read_write ? " for writing" : " for reading"));
    EXPECT_EQ(failure_of([&] { files_->open(c.path, 256, c.mode); }), c.expected);
    // Looked for where it may be missing: a missing file is found missing, with the reason
    // that open words; every other failure is the same.
    if (c.expected.code == ErrorCode::file_not_found) {
      const Found found = files_->open_if_present(c.path, 256, c.mode);
      EXPECT_EQ(found.file, nullptr);
      EXPECT_EQ(c.path + ": " + reason_in_words(found.missing), c.expected.words);
    } else {
      EXPECT_EQ(failure_of([&] {
                  const Found found = files_->open_if_present(c.path, 256, c.mode);
                  EXPECT_NE(found.file, nullptr);
                }),
                c.expected);
    }
  }
  EXPECT_FALSE(fs::exists(path("gone"))) << "a link to a missing file was followed to create it";
  // The refusal of a path that is no regular file is its own kind, for the data tool.
  EXPECT_THROW(files_->open(path("fifo"), 256, OpenMode::shared_read), NotRegularFile);
}

// A record that cannot be written whole on a full disk: 61, the path and the record.
TEST(RecordFileOnAFullDisk, AWriteSaysTheDiskIsFullAndWhichRecord) {
  std::string why;
  const auto status = testing::on_small_disk(
      64 * 1024,
      [](const std::string& folder) {
        const std::string p = folder + "/A-APT.1";
        std::ofstream(p).put('x');
        auto file = posix_file_system()->open(p, 4096, OpenMode::read_write);
        const Bytes record(4096, 7);
        for (int recno = 1; recno <= 100; ++recno) {
          const Failure f = failure_of([&] { file->write(recno, record); });
          if (f == opens) continue;
          const bool right = f.code == ErrorCode::disk_full &&
                             f.words == p + ": the disk is full (record " + std::to_string(recno) + ")";
          if (!right) std::fprintf(stderr, "%d %s\n", static_cast<int>(f.code), f.words.c_str());
          return right ? 0 : 1;
        }
        return 2;  // never full
      },
      why);
  if (!status) GTEST_SKIP() << "no small disk here: " << why;
  EXPECT_EQ(*status, 0);
}

// A link in the shared folder that another user has put there: never followed to write, only
// to read; the file it points at is left as it was.
TEST_F(RecordFileTest, ALinkOfAnotherUserIsNeverWrittenThrough) {
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "no second user account: the tests do not run as root";
  const auto victim = make("victim", numbered(512));
  testing::other_users_link(victim, path("A-APT.1"));
  EXPECT_EQ(failure_of([&] { files_->open(path("A-APT.1"), 256, OpenMode::read_write); }),
            (Failure{ErrorCode::permission_denied, path("A-APT.1") + ": a link of another user"}));
  EXPECT_EQ(failure_of([&] { WholeFileWriter::open(path("A-APT.1")); }),
            (Failure{ErrorCode::permission_denied, path("A-APT.1") + ": a link of another user"}));
  EXPECT_EQ(failure_of([&] { files_->open(path("A-APT.1"), 256, OpenMode::shared_read); }), opens);
  EXPECT_EQ(slurp(victim), numbered(512));
}

// A link of root is the office's own (set up by the administrator): followed for any user.
TEST_F(RecordFileTest, ALinkOfRootIsFollowedForEveryUser) {
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "no second user account: the tests do not run as root";
  fs::permissions(dir_, fs::perms::all);
  const auto target = make("target", numbered(256));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::others_write | fs::perms::group_read | fs::perms::group_write);
  fs::create_symlink(target, path("A-APT.1"));  // made by root
  const int status = testing::as_other_user([&] {
    try {
      auto file = posix_file_system()->open(path("A-APT.1"), 256, OpenMode::read_write);
      file->write(1, Bytes(256, 3));
      file->close();
      return 0;
    } catch (const OperationError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(slurp(target), Bytes(256, 3));
}

// Another user swaps the name between a regular file and a link to the operator's file while
// the program opens it again and again: each open writes the regular file or is refused, and
// the operator's file is never written.
TEST_F(RecordFileTest, ANameSwappedDuringTheOpenIsNeverFollowed) {
  if (!testing::can_act_as_other_user()) GTEST_SKIP() << "no second user account: the tests do not run as root";
  const auto victim = make("victim", numbered(256));
  make("A-APT.1", Bytes(256, 1));
  testing::other_users_link(victim, path("spare"));
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    for (;;) ::renameat2(AT_FDCWD, path("A-APT.1").c_str(), AT_FDCWD, path("spare").c_str(), RENAME_EXCHANGE);
  }
  int written = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    try {
      auto file = files_->open(path("A-APT.1"), 256, OpenMode::read_write);
      file->write(1, Bytes(256, 2));
      file->close();
      ++written;
    } catch (const OperationError& e) {
      ASSERT_EQ(e.code(), ErrorCode::permission_denied) << e.what();
      ++refused;
    }
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(slurp(victim), numbered(256));
  EXPECT_GT(written, 0);
  EXPECT_GT(refused, 0);
}

// ---- whole-file writer in a shared folder ---------------------------------------------------

// A new file takes its name only when nothing has come to it meanwhile; a replacement takes
// it from a link without writing through it.
TEST_F(RecordFileTest, APublishedFileNeverWritesThroughWhatCameToItsName) {
  auto late = WholeFileWriter::open(path("A-APT.5"));
  late.write(0, Bytes(4, 4));
  make("A-APT.5", Bytes(2, 9));  // another program made it meanwhile
  EXPECT_EQ(failure_of([&] { late.publish(WholeFileWriter::AtName::keep); }),
            (Failure{ErrorCode::permission_denied, path("A-APT.5") + ": created by another program meanwhile"}));
  late.abandon();
  EXPECT_EQ(slurp(path("A-APT.5")), Bytes(2, 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file is left";

  const auto victim = make("victim", numbered(100));
  fs::create_symlink(victim, path("dump.json"));
  replace_whole_file(path("dump.json"), Bytes(3, 5));
  EXPECT_FALSE(fs::is_symlink(path("dump.json")));
  EXPECT_EQ(slurp(path("dump.json")), Bytes(3, 5));
  EXPECT_EQ(slurp(victim), numbered(100));
}

// The replacement keeps a regular file's mode; a failure leaves what was there and no
// temporary file.
TEST_F(RecordFileTest, AReplacedFileKeepsItsModeAndAFailureKeepsTheOldFile) {
  const auto p = make("dump.json", numbered(10));
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
  replace_whole_file(p, Bytes(6, 6));
  EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(slurp(p), Bytes(6, 6));

  fs::create_directory(path("out"));
  make("out/keep", Bytes(1, 1));
  EXPECT_NE(failure_of([&] { replace_whole_file(path("out"), Bytes(6, 6)); }), opens);
  EXPECT_EQ(slurp(path("out/keep")), Bytes(1, 1));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "a temporary file is left";
  EXPECT_EQ(failure_of([&] { replace_whole_file(path("nodir/dump.json"), Bytes(6, 6)); }),
            (Failure{ErrorCode::file_not_found, path("nodir/dump.json") + ": no such folder"}));
}

// A copy kept beside a file: its own name and mode 0600; withdraw() removes it, abandon()
// keeps it.
TEST_F(RecordFileTest, ACopyBesideAFileHasANameOfItsOwn) {
  auto kept = WholeFileWriter::create_beside(path("A-APT.1"), ".backup");
  auto dropped = WholeFileWriter::create_beside(path("A-APT.1"), ".backup");
  EXPECT_TRUE(kept.path().starts_with(path("A-APT.1.backup-"))) << kept.path();
  EXPECT_NE(kept.path(), dropped.path());
  EXPECT_EQ(fs::status(kept.path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  kept.write(0, Bytes(3, 3));
  kept.sync();
  const std::string kept_path = kept.path(), dropped_path = dropped.path();
  kept.abandon();
  dropped.withdraw();
  EXPECT_EQ(slurp(kept_path), Bytes(3, 3));
  EXPECT_FALSE(fs::exists(dropped_path));
}

// The writer refuses what the record files refuse for writing, and never waits on a named pipe.
TEST_F(RecordFileTest, WholeFileWriterRefusesWhatIsNoRegularFileOfThisUser) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0666), 0);
  make("file", numbered(10));
  fs::create_symlink("file", path("own-link"));
  fs::create_symlink("own-link", path("link-to-link"));
  fs::create_symlink("gone", path("dangling"));
  EXPECT_EQ(failure_of([&] { WholeFileWriter::open(path("fifo")); }),
            (Failure{ErrorCode::device_io, path("fifo") + ": not a regular file"}));
  EXPECT_EQ(failure_of([&] { WholeFileWriter::open(path("link-to-link")); }),
            (Failure{ErrorCode::permission_denied, path("link-to-link") + ": a link to a link"}));
  EXPECT_EQ(failure_of([&] { WholeFileWriter::open(path("dangling")); }),
            (Failure{ErrorCode::file_not_found, path("dangling") + ": a link to a missing file"}));
  auto own = WholeFileWriter::open(path("own-link"));
  EXPECT_FALSE(own.created());
  own.write(0, Bytes(2, 2));
  own.close();
  Bytes expected = numbered(10);
  expected[0] = expected[1] = 2;
  EXPECT_EQ(slurp(path("file")), expected) << "written through the link of this user";
  EXPECT_TRUE(fs::is_symlink(path("own-link")));
}

// Reserving room the disk does not have fails before anything is written, and changes nothing
// of the file.
TEST(WholeFileWriterOnAFullDisk, AReservationBeyondTheDiskFailsAndLeavesTheFile) {
  std::string why;
  const auto status = testing::on_small_disk(
      64 * 1024,
      [](const std::string& folder) {
        const std::string p = folder + "/A-APT.1";
        std::ofstream(p) << "old";
        auto file = WholeFileWriter::open(p);
        const Failure f = failure_of([&] { file.reserve(1024 * 1024); });
        file.close();
        std::ifstream in(p);
        const std::string left((std::istreambuf_iterator<char>(in)), {});
        if (!(f == Failure{ErrorCode::disk_full, p + ": the disk is full"})) {
          std::fprintf(stderr, "%d %s\n", static_cast<int>(f.code), f.words.c_str());
          return 1;
        }
        return left == "old" ? 0 : 2;
      },
      why);
  if (!status) GTEST_SKIP() << "no small disk here: " << why;
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace renewals::platform
