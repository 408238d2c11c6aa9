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

/// An undo refused before anything was written: a run of another office, or images of the
/// run that are not the images of records this office has. what() names each, as the
/// history's: "history run 4: image of building 1 account -107: account out of range".
class UndoRefused : public RequestRefused {
 public:
  explicit UndoRefused(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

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

/// Before anything is opened for writing, the run and each of its images are checked: the run
/// must have run on the office of prefix (office_of; a run recorded before the history kept
/// its office must be undone with the office's own history, prefix + RENEWALS.DB), and each
/// image must be of a building 1 to 198 whose tenant file exists and an account 10 to 998,
/// both images 256 bytes whose own account field is that account; an undo that writes first
/// checks every page of the history (Database::check_pages, which throws Refused). Else UndoRefused lists
/// every fault and nothing is written or recorded (in a dry run too).
///
/// Puts back the before-image of every tenant record that run rewrote and that still holds
/// the run's after-image; a record that holds its before-image already is left so, and one
/// that holds neither (another program or a later run changed it) is left as it is. The
/// tenant files are opened for reading and writing, under the exclusive lock a mode-3 update
/// takes, every one before anything is written: a file another program holds throws
/// OperationError(permission_denied) with nothing written (a missing file refuses the undo,
/// above). An undo that writes a record is recorded as a run of its own, with the images of
/// the records it writes committed before they are written (so an undo can itself be undone);
/// what it found is recorded when it is done. One that finds nothing to write is not recorded
/// (report.undo is none). Once a record is written nothing throws: a write that fails stops
/// the writes (stopped), and an end that cannot be recorded is said (end_not_recorded). With
/// dry_run nothing is written or recorded: the files are opened for shared reading and the
/// report says what an undo would do. Throws RequestRefused ("the history has no run N") when
/// the history has no such run.
UndoReport undo_run(Database& database, platform::FileSystem& files, const std::string& prefix, std::int64_t run,
                    const Session& session, bool dry_run);

}  // namespace renewals::history
