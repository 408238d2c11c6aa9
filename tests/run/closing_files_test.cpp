// Written tenant files flushed on a second thread while the scan goes on: each file flushed
// before it is closed, every one before the run ends, a failed flush reported through the
// recovery, and no more than a few files in hand at once.
#include "run/closing_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::run {
namespace {

using testing::MemoryFileSystem;
using testing::RunHarness;

/// What happened to the files of one test, from either thread.
struct Journal {
  // Guards every field below. It is not recursive, so a caller that already holds it must not call
  // add or position, which lock it themselves.
  std::mutex mutex;
  std::vector<std::string> events;  // "sync N", "close N", "destroyed N"
  int open = 0;                     // files not yet closed
  // Highest value that open has reached, raised in SlowFile's constructor and never lowered.
  int most_open = 0;
  // Thread of the latest sync, failed or not; each sync overwrites it.
  std::thread::id flushed_on;

  void add(const std::string& event) {
    const std::lock_guard lock(mutex);
    events.push_back(event);
  }
  // Index of the first event equal to the whole string, or -1. "sync 2" does not match "failed
  // sync 2", so a failed flush and its repeat can be told apart.
  int position(const std::string& event) {
    const std::lock_guard lock(mutex);
    const auto at = std::find(events.begin(), events.end(), event);
    return at == events.end() ? -1 : static_cast<int>(at - events.begin());
  }
};

/// A written tenant file: its flush takes a while and may fail a number of times.
class SlowFile final : public platform::RecordFile {
 public:
  SlowFile(Journal& journal, int number, int failures) : journal_(journal), number_(number), failures_(failures) {
    const std::lock_guard lock(journal_.mutex);
    // A file counts as open from its construction, before it is handed to ClosingFiles.
    journal_.most_open = std::max(journal_.most_open, ++journal_.open);
  }
  ~SlowFile() override {
    // A file dropped without a completed close still lowers the open count, under its own event
    // name.
    if (!closed_) end("destroyed");
  }
  std::size_t read(int, std::span<std::uint8_t>) override { return 0; }
  void write(int, std::span<const std::uint8_t>) override {}
  void sync() override {
    // Sleeps without the lock, so the test's thread can go on creating files and journalling while
    // a flush is under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
      // The inner block releases the mutex before journal_.add takes it again below.
      const std::lock_guard lock(journal_.mutex);
      journal_.flushed_on = std::this_thread::get_id();
    }
    // Each failing call uses up one failure and leaves dirty_ set. With failures 1 the first sync
    // throws and the second succeeds.
    if (failures_ > 0) {
      --failures_;
      journal_.add("failed sync " + std::to_string(number_));
      throw OperationError(ErrorCode::disk_full, "disk full");
    }
    dirty_ = false;
    journal_.add("sync " + std::to_string(number_));
  }
  void close() override {
    // An unflushed file is flushed here first. If that throws, end is not reached and the file
    // still counts as open.
    if (dirty_) sync();
    end("close");
  }
  std::size_t record_length() const override { return 64; }

 private:
  void end(const char* how) {
    closed_ = true;
    // add locks and unlocks by itself, so the lock for the count is taken only afterwards.
    journal_.add(std::string(how) + " " + std::to_string(number_));
    const std::lock_guard lock(journal_.mutex);
    --journal_.open;
  }
  Journal& journal_;
  int number_;
  int failures_;
  // True from the start, since write stores nothing: every SlowFile stands for one with data still
  // to flush.
  bool dirty_ = true;
  bool closed_ = false;
};

struct ClosingFilesTest : ::testing::Test {
  MemoryFileSystem files;
  RunHarness harness{"office/", files};
  Journal journal;

  std::unique_ptr<platform::RecordFile> file(int number, int failures = 0) {
    return std::make_unique<SlowFile>(journal, number, failures);
  }
};

TEST_F(ClosingFilesTest, EveryFileIsFlushedOnTheSecondThreadThenClosedBeforeFinishReturns) {
  constexpr int buildings = 12;
  {
    ClosingFiles closing(true);
    for (int n = 1; n <= buildings; ++n) closing.close(file(n), harness.recovery);
    closing.finish(harness.recovery);
    for (int n = 1; n <= buildings; ++n) {
      const int synced = journal.position("sync " + std::to_string(n));
      // Needed before the comparison: a missing sync gives -1, which any recorded close would
      // exceed.
      ASSERT_GE(synced, 0) << "file " << n << " was not flushed";
      EXPECT_GT(journal.position("close " + std::to_string(n)), synced) << "file " << n;
    }
    EXPECT_EQ(journal.open, 0);
  }
  EXPECT_NE(journal.flushed_on, std::this_thread::get_id());
  // The extra one is the file the test has just constructed while its close call may still be
  // waiting for room.
  EXPECT_LE(journal.most_open, static_cast<int>(ClosingFiles::most_in_hand) + 1)
      << "more files were held open than the few in hand";
  EXPECT_TRUE(harness.terminal.reads().empty()) << "no error line without an error";
}

TEST_F(ClosingFilesTest, AFailedFlushGoesToTheRecoveryAndRFlushesTheFileAgain) {
  // Queued up front, because the error line reads its answer while close or finish is running.
  harness.terminal.push_answers({"R"});
  ClosingFiles closing(true);
  closing.close(file(1), harness.recovery);
  closing.close(file(2, 1), harness.recovery);
  closing.close(file(3), harness.recovery);
  closing.finish(harness.recovery);
  ASSERT_EQ(harness.terminal.reads().size(), 1u);
  // The disk_full thrown by sync appears as 61; the 45 characters compared include the blank after
  // "(E)ND".
  EXPECT_EQ(harness.terminal.reads()[0].row_text.substr(14, 45), "FILE IN USE ( 61  17 ) TYPE (R)ETRY OR (E)ND ");
  const int failed = journal.position("failed sync 2");
  ASSERT_GE(failed, 0);
  EXPECT_GT(journal.position("sync 2"), failed);
  EXPECT_GT(journal.position("close 2"), journal.position("sync 2"));
  EXPECT_EQ(journal.open, 0);
}

TEST_F(ClosingFilesTest, EAtAFailedFlushEndsTheRunAndTheRestAreStillFlushedAndClosed) {
  harness.terminal.push_answers({"E"});
  {
    ClosingFiles closing(true);
    closing.close(file(1, 1), harness.recovery);
    closing.close(file(2), harness.recovery);
    // The inner scope destroys closing before the journal is checked, so work done by its
    // destructor counts too.
    EXPECT_THROW(closing.finish(harness.recovery), ask::RunAbandoned);
  }
  EXPECT_GE(journal.position("sync 2"), 0) << "the file after the failed one was not flushed";
  // File 1 never completes a close, so its end is journalled by the destructor as "destroyed 1".
  EXPECT_GE(journal.position("destroyed 1"), 0) << "the failed file was not closed";
  EXPECT_EQ(journal.open, 0);
}

TEST_F(ClosingFilesTest, WithoutTheBackgroundAFileIsFlushedAndClosedAtOnce) {
  harness.terminal.push_answers({"R"});
  ClosingFiles closing(false);
  closing.close(file(1, 1), harness.recovery);
  // Checked without calling finish: the failed flush, the "R" and the second flush all happen
  // inside close, on the calling thread.
  EXPECT_EQ(journal.open, 0) << "the file is closed before close returns";
  EXPECT_EQ(journal.flushed_on, std::this_thread::get_id());
  EXPECT_GE(journal.position("close 1"), 0);
  ASSERT_EQ(harness.terminal.reads().size(), 1u);
  EXPECT_EQ(harness.terminal.reads()[0].row_text.substr(14, 45), "FILE IN USE ( 61  17 ) TYPE (R)ETRY OR (E)ND ");
}

}  // namespace
}  // namespace renewals::run
