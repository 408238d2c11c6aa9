// Renewal histories for the tests: one in memory that keeps what each run recorded, a handle
// that lends a history to a session, and one that fails the operations it is told to.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "history/history.h"
#include "platform/error.h"

namespace renewals::testing {

/// Keeps every run as it was recorded, batch by batch. Its commits may be made on the run's
/// second thread, as the database's are, when it is made to say that they wait for a disk.
class MemoryHistory final : public history::History {
 public:
  explicit MemoryHistory(bool in_background = false) : in_background_(in_background) {}

  struct Run {
    history::RunStart start;
    std::vector<history::Batch> commits;
    std::optional<history::RunEnd> end;

    /// Every tenant of the run's commits, in the order committed, the file names of their
    /// PDFs committed later applied.
    std::vector<history::TenantHandled> tenants() const;
    std::vector<history::SkippedBuilding> skipped() const;
    std::vector<history::RecordImages> images() const;
  };

  std::int64_t begin_run(const history::RunStart& start) override;
  void commit(std::int64_t run, const history::Batch& batch) override;
  void end_run(std::int64_t run, const history::RunEnd& end) override;
  bool commits_in_background() const override { return in_background_; }

  /// Run n is runs()[n - 1].
  std::vector<Run> runs() const;

 private:
  bool in_background_;
  mutable std::mutex mutex_;
  std::vector<Run> runs_;
};

/// Lends a history that the test owns to a session, which owns what its opener returns.
class HistoryHandle final : public history::History {
 public:
  explicit HistoryHandle(history::History& history) : history_(history) {}
  std::int64_t begin_run(const history::RunStart& start) override { return history_.begin_run(start); }
  void commit(std::int64_t run, const history::Batch& batch) override { history_.commit(run, batch); }
  void end_run(std::int64_t run, const history::RunEnd& end) override { history_.end_run(run, end); }
  bool commits_in_background() const override { return history_.commits_in_background(); }

 private:
  history::History& history_;
};

enum class HistoryOperation { open, begin_run, commit, end_run };

/// Passes every operation to the history it opens, except the ones it was told to fail.
class FaultHistory final : public history::History {
 public:
  /// open_inner opens the history behind, at the first open() that does not fail.
  explicit FaultHistory(std::function<std::unique_ptr<history::History>()> open_inner)
      : open_inner_(std::move(open_inner)) {}

  enum class Failure {
    error,         ///< OperationError(code)
    not_writable,  ///< history::NotWritable, for lack of permission
  };
  /// The nth operation of that kind (counted from 1, from this call on) fails once; the
  /// operation is not passed on.
  void fail(HistoryOperation operation, ErrorCode code, int nth = 1, Failure failure = Failure::error);

  /// A handle on this history for the session's opener; an open fault due fails it.
  std::unique_ptr<history::History> open();

  std::int64_t begin_run(const history::RunStart& start) override;
  void commit(std::int64_t run, const history::Batch& batch) override;
  void end_run(std::int64_t run, const history::RunEnd& end) override;
  bool commits_in_background() const override;

  struct Event {
    HistoryOperation operation;
    bool failed;
    bool images = false;  ///< a commit whose batch holds record images
  };
  /// Every operation seen, in order.
  std::vector<Event> events() const;

 private:
  struct Fault {
    HistoryOperation operation;
    ErrorCode code;
    int left;
    Failure failure;
    bool fired = false;
  };
  void check(HistoryOperation operation, bool images = false);

  std::function<std::unique_ptr<history::History>()> open_inner_;
  std::unique_ptr<history::History> inner_;
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::vector<Event> events_;
};

}  // namespace renewals::testing
