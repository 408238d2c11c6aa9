// The undo of a run that rewrote tenant records: each record put back as it was before the
// run, where it still holds what the run wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "platform/record_file.h"

namespace renewals::history {

struct UndoReport {
  RunRecord run;                         ///< the run undone
  std::optional<std::int64_t> undo;      ///< the undo's own number; none for a dry run or nothing to write
  std::vector<UndoneRecord> records;     ///< every record the run rewrote, by building and account
  std::vector<RunRecord> earlier_undos;  ///< undos of the run before this one
  std::vector<TenantRecord> tenants;     ///< the run's tenants, for the names of the records listed
  /// A write that failed, in words; the records to restore from it on (the last unwritten of
  /// those found restored, in the order of records) are left as they are. Empty: none failed.
  std::string stopped;
  int unwritten = 0;
  /// Why the undo's end could not be recorded after its records were written, in words (the
  /// history then shows the undo as interrupted; its images are recorded, so it can still be
  /// undone). Empty: it was recorded.
  std::string end_not_recorded;

  /// How many records had that result; restored counts only the records written back.
  int count(UndoResult result) const;
  /// Every record the run rewrote holds its before-image now (restored, or already so).
  bool all_as_before() const;
  /// None of them does.
  bool none_as_before() const;
};

/// Puts back the before-image of every tenant record that run rewrote and that still holds
/// the run's after-image; a record that holds its before-image already is left so, and one
/// that holds neither (another program or a later run changed it) is left as it is. The
/// tenant files are opened for reading and writing, under the exclusive lock a mode-3 update
/// takes, every one before anything is written: a file another program holds throws
/// OperationError(permission_denied) with nothing written; a missing file leaves its records
/// as they are (missing). An undo that writes a record is recorded as a run of its own, with
/// the images of the records it writes committed before they are written (so an undo can
/// itself be undone); what it found is recorded when it is done. One that finds nothing to
/// write is not recorded. Once a record is written nothing throws: a write that fails stops
/// the writes (stopped), and an end that cannot be recorded is said (end_not_recorded). With
/// dry_run nothing is written or recorded: the files are opened for shared reading and the
/// report says what an undo would do. Throws std::invalid_argument when the history has no
/// such run.
UndoReport undo_run(Database& database, platform::FileSystem& files, const std::string& prefix, std::int64_t run,
                    const Session& session, bool dry_run);

}  // namespace renewals::history
