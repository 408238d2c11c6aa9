// A run's record in the office's renewal history: its start, the tenants it handled and the
// buildings it skipped, the images of the tenant records it rewrites, its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ask/recovery.h"
#include "ask/screen.h"
#include "history/history.h"
#include "history/records.h"
#include "platform/worker.h"
#include "run/tenant_seen.h"

namespace renewals::run {

/// Opens the office's history: throws OperationError (history::NotWritable,
/// history::Refused) when it cannot.
using HistoryOpener = std::function<std::unique_ptr<history::History>()>;

/// The fold of the history's log after a run (history::History::fold), on a thread of its
/// own so that the operator waits for none of it: the mode menu is shown meanwhile. The next
/// run, and the end of the session, wait for it.
class LogFold {
 public:
  /// Starts the fold of history, once the fold before has ended.
  void start(history::History& history);
  /// Waits until the fold started last has ended.
  void wait();

 private:
  platform::Worker worker_;  ///< its destructor lets a fold going on end
  platform::Worker::Ticket folding_ = 0;
};

/// The history as a session keeps it: opened when the first run reaches its scan, then kept
/// open for every later run.
struct SessionHistory {
  HistoryOpener open;        ///< empty: no history is kept (--no-history)
  std::string where;         ///< the history's file, for the operator
  history::Session session;  ///< who runs the program, where it prints
  std::unique_ptr<history::History> opened;
  bool said_not_kept = false;  ///< the operator was told that no history is kept
  LogFold fold;                ///< after opened: it ends before the history is closed
};

/// What a run records. Until begin() the run keeps no history and every call does nothing.
///
/// The rows gathered are committed in batches handed over by submit(). Where the history says
/// that its commits wait for a disk, a second thread (a platform::Worker) commits them while
/// the scan goes on (the batches waiting at a time are gathered into one transaction);
/// otherwise submit() commits at once. Failures stay with the program's one thread: a commit
/// that failed is reported through the recovery, at write_record_images when its batch holds
/// images and write_tenants_handled otherwise, the next time a batch is handed over or waited
/// for; "R" commits the same batch again while this thread waits for it, the batches after it
/// held back meanwhile.
class RunHistory {
 public:
  /// Batches that hold images are committed together when a few are waiting, or once one has
  /// waited this long, or at once when the program waits for them: each commit of images
  /// waits for the disk.
  static constexpr std::size_t images_merged = 8;
  static constexpr std::chrono::milliseconds images_linger{10};

  explicit RunHistory(SessionHistory& session) : session_(session) {}
  /// Waits for a commit going on; a batch not committed yet is given up, reporting nothing.
  ~RunHistory();
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  /// Records the start of the run, at the start of its scan: the session's history is opened
  /// at its first use (location open_history), then the start is recorded (write_run_start).
  /// When the history cannot be written for lack of permission (history::NotWritable) a run
  /// that does not update the tenant files goes on without it, the operator told once a
  /// session on a line of its own; an update run, whose undo needs the history, shows the
  /// error line. Nothing when the session keeps no history.
  void begin(ask::Recovery& recovery, ask::Screen& screen, history::RunStart start);

  /// Whether the run is recorded.
  bool kept() const { return history_ != nullptr; }
  /// Keeps a copy of every tenant added in rows as well (the review of a check run), whether
  /// the run is recorded or not; nullptr: none.
  void copy_tenants_to(std::vector<TenantSeen>* rows) { copies_ = rows; }
  /// Whether the tenants handled are wanted: the run is recorded, or they are copied.
  bool records() const { return kept() || copies_ != nullptr; }
  /// The run as its tenants' files name it: "run 12", its number in the history, or "run
  /// started " and its start time when none is kept.
  std::string label() const;
  /// Whether this run's begin() told the operator that no history is kept.
  bool told_not_kept() const { return told_not_kept_; }

  /// The place of the next tenant handled, from 1.
  int next_seq() { return ++seq_; }
  void add(TenantSeen tenant);
  void add(history::SkippedBuilding skipped);
  void add(const history::RecordImages& images);
  /// The file name of the tenant's own PDF, for its row added before (in its row when that
  /// is not handed over yet, else applied to it by a later batch).
  void add(history::TenantPdf pdf);

  /// Hands the rows gathered to be committed; returns the batch's ticket for committed()
  /// (0: nothing was gathered, nothing to wait for). A failure of an earlier batch is
  /// reported first.
  std::uint64_t submit(ask::Recovery& recovery);
  /// Whether every batch up to ticket is committed; with wait, waits until it is. A failed
  /// commit is reported through the recovery ("R" commits it again, "E" throws
  /// ask::RunAbandoned).
  bool committed(std::uint64_t ticket, ask::Recovery& recovery, bool wait);

  /// Records the end of the run (location write_run_end), once every row gathered is
  /// committed. After "E" at a failure of the history itself the rows not committed are given
  /// up and only the end is recorded; when that failure is met here, at the last commits, the
  /// end is recorded (a completed run as ended) before ask::RunAbandoned is thrown. Then the
  /// history's log is folded into its file (SessionHistory::fold), in the background where its
  /// commits are.
  void end(ask::Recovery& recovery, history::RunOutcome outcome, const history::RunCounts& counts);

  /// The tenants printed (or rewritten) whose rows were given up after "E" at a failure of the
  /// history: their letters are out, the history does not hold them.
  int printed_not_kept() const { return printed_not_kept_; }

  SessionHistory& session() { return session_; }

 private:
  /// The rows of a batch as the scan gathers them: its tenants made into the history's rows
  /// where the batch is committed.
  struct Gathered {
    std::vector<TenantSeen> tenants;
    std::vector<history::SkippedBuilding> skipped;
    std::vector<history::RecordImages> images;
    std::vector<history::TenantPdf> pdfs;
    bool empty() const { return tenants.empty() && skipped.empty() && images.empty() && pdfs.empty(); }
  };
  /// Appends the rows of gathered to batch, its tenants made into the history's rows.
  static void add_to(history::Batch& batch, Gathered&& gathered);
  /// Counts the printed tenants of rows given up.
  void given_up(const history::Batch& batch);
  void given_up(const Gathered& gathered);

  /// The second thread's task: takes the batches waiting (after a wait for more where they
  /// hold images) into committing_ and commits it; run again after a failure, commits the
  /// same batch again.
  void commit_waiting(bool& taken);
  /// Reports a commit of the second thread that failed (error) through the recovery and, at
  /// "R", waits while the second thread commits the batch again; at "E" the batch and those
  /// waiting are given up.
  void retry_failed(ask::Recovery& recovery, std::exception_ptr error);
  static ask::Location location_of(const history::Batch& batch);

  SessionHistory& session_;
  history::History* history_ = nullptr;
  std::int64_t run_ = 0;
  std::string started_;
  int seq_ = 0;
  bool told_not_kept_ = false;
  std::vector<TenantSeen>* copies_ = nullptr;
  bool given_up_ = false;  ///< "E" at a failure of the history
  int printed_not_kept_ = 0;
  bool in_background_ = false;
  Gathered gathering_;
  std::uint64_t submitted_ = 0;  ///< the last batch handed over

  /// The batches the second thread commits next, shared under the worker's lock (its gather()
  /// and take()).
  std::deque<Gathered> waiting_;
  /// The batch the second thread commits, or failed to commit: the worker's while its task
  /// runs, this thread's while the worker holds the task's failure.
  history::Batch committing_;
  platform::Worker worker_;  ///< last: it ends before what its task uses
};

}  // namespace renewals::run
