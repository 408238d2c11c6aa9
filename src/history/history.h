// The renewal history as run control writes it: the start of a run, its rows in batches, its
// end. The office's history is an SQLite database (database.h); the tests give their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/records.h"
#include "platform/error.h"

namespace renewals::history {

/// The history cannot be created or written for lack of permission or because its file
/// system is read-only (an operator who may only read the office folder). Code
/// permission_denied, as a file whose permissions refuse it.
class NotWritable : public OperationError {
 public:
  explicit NotWritable(const std::string& what) : OperationError(ErrorCode::permission_denied, what) {}
};

/// A file of the history is not trusted (trust.h): another user could have written it. It is
/// neither written nor played back; no history is kept, as where it cannot be written. The
/// message names the file and why: "RENEWALS.DB-journal: owned by uid 1002, not by the
/// office's owner".
class Untrusted : public NotWritable {
 public:
  explicit Untrusted(const std::string& what) : NotWritable(what) {}
};

/// The file is no history this program may write: damaged, another program's, or written
/// by a newer version of this program. It is never changed. Code device_io.
class Refused : public OperationError {
 public:
  explicit Refused(const std::string& what) : OperationError(ErrorCode::device_io, what) {}
};

/// A request that the history refuses for what it holds (an undo of a run it has no record
/// of, or of images it cannot put back), before anything is written. No file failed: the
/// data tool shows the message alone, with no error code after it. Code device_io.
class RequestRefused : public OperationError {
 public:
  explicit RequestRefused(const std::string& what) : OperationError(ErrorCode::device_io, what) {}
};

/// Every operation is one transaction: it is done whole or not at all, and throws
/// OperationError (NotWritable, Refused, or the code of the file's failure: permission_denied
/// when another program holds the database longer than the busy timeout, disk_full,
/// device_io) when it is not done, so that it may be repeated.
///
/// An object is used by one thread at a time; it may be handed from one thread to another
/// between operations.
class History {
 public:
  virtual ~History() = default;

  /// Records the start of a run; returns its number, which no other run of the office has.
  virtual std::int64_t begin_run(const RunStart& start) = 0;
  /// Records the rows of the batch for run.
  virtual void commit(std::int64_t run, const Batch& batch) = 0;
  /// Records the end of run.
  virtual void end_run(std::int64_t run, const RunEnd& end) = 0;

  /// Whether a commit waits for a disk, and may so run on a second thread while the run goes
  /// on. False unless a history says so.
  virtual bool commits_in_background() const { return false; }

  /// Checks that the history is whole before a run that will write the tenant files prints
  /// anything: throws Refused when it is damaged. Nothing unless a history says so.
  virtual void check_pages() {}

  /// Folds what the commits of the last run or undo left in a log into the history's own
  /// file, which may wait for the disk: called at the end of a run, where nobody waits for it
  /// (on a thread of its own while the mode menu is shown). Throws nothing; a fold that cannot
  /// be done now is left for the next one.
  virtual void fold() noexcept {}
};

}  // namespace renewals::history
