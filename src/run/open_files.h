// The files open during a run, and the second per-building file read through the recovery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ask/recovery.h"
#include "data/layouts.h"
#include "platform/record_file.h"
#include "run/closing_files.h"
#include "run/tenant_seen.h"

namespace renewals::run {

class RunHistory;

/// The files open during a run: the tenant file and the second per-building file of the
/// building being scanned, the letter text file of a run that prints a stored letter text, and the written
/// tenant files of finished buildings while they are flushed. Destroying it closes every
/// file (a file written is flushed first).
///
/// In a run whose history is kept, a tenant record handed over by rewrite() is written only
/// once its before and after images are committed to the history (write-ahead): the images of
/// a building are committed together when the scan leaves it, and its records written when
/// the commit is done, while the scan goes on with the next building; and every record handed
/// over is written before the program waits for the operator (settle()).
struct OpenFiles {
  /// The finished buildings whose records may wait for their images' commit at one time; the
  /// scan waits for the oldest beyond that.
  static constexpr std::size_t most_waiting = 16;

  OpenFiles() = default;
  /// flush_in_background: written tenant files are flushed while the scan goes on (files
  /// on a disk; see ClosingFiles). The buildings whose records were written behind their
  /// images' commit come to it together.
  explicit OpenFiles(bool flush_in_background)
      : closing(flush_in_background, most_waiting + ClosingFiles::most_in_hand) {}
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  std::unique_ptr<platform::RecordFile> tenant_file;
  std::unique_ptr<platform::RecordFile> second_file;
  std::unique_ptr<platform::RecordFile> letter_text;
  /// BLDG of tenant_file.
  std::int16_t building = 0;
  /// Tenant records written into the run's tenant files (a run that updates them).
  int tenant_records_written = 0;
  /// Tenant records handed over by rewrite(), written or not.
  int rewrites_handed = 0;
  ClosingFiles closing{false};
  /// The run's history; none: records are written when handed over.
  RunHistory* history = nullptr;
  /// A check run: the records handed over are counted in rewrites_handed and never written
  /// (nor their images recorded).
  bool check = false;

  /// Hands over the new content of tenant record acct of the building being scanned, whose
  /// content now is before: written at once, through the recovery at write_tenant_record,
  /// when the run keeps no history, else as said above.
  void rewrite(ask::Recovery& recovery, std::int16_t acct, const data::TenantFileRecord& before,
               const data::TenantFileRecord& after);
  /// The tenant whose record was handed over last, recorded as rewritten once its record is
  /// written (and as printed if the run ends before).
  void attach_row(TenantSeen row);
  /// Names the file of the tenant's own PDF in its row, when the row waits here for its
  /// record (the run's tenant seq); false when it is not here.
  bool name_pdf(int seq, const std::string& file);
  /// Writes the records of the finished buildings whose images are committed, oldest first,
  /// waiting for the commits until at most may_wait buildings are left waiting.
  void write_ready(ask::Recovery& recovery, std::size_t may_wait = SIZE_MAX);
  /// Writes every record handed over, the building being scanned included, once its images
  /// are committed, then commits every row handed to the history (the rows of those records
  /// as rewritten): what the program does before it waits for the operator
  /// (SettleBeforeWaiting). The waits are held back while the files write and while the
  /// history reports a failure of its own.
  void settle(ask::Recovery& recovery);
  /// The tenants whose records were handed over but never written (the run ended first);
  /// their records are given up.
  std::vector<TenantSeen> take_unwritten();
  /// The tenant whose record was written last, of those handed over: where a run ended with
  /// records left unwritten goes on (the scan takes again the tenants not renewed).
  std::optional<std::pair<std::int16_t, std::int16_t>> last_written;  // building, account

  /// Closes the files of the building that the scan leaves; a written tenant file is handed
  /// to `closing`. Errors go through the recovery.
  void close_building(ask::Recovery& recovery);
  /// Closes every open file and waits until every written tenant file is flushed and closed;
  /// errors go through the recovery.
  void close_all(ask::Recovery& recovery);

 private:
  struct PendingWrite {
    std::int16_t acct = 0;
    data::TenantFileRecord after{};
    std::optional<TenantSeen> row;
  };
  /// A finished building whose records wait for their images' commit.
  struct Waiting {
    std::unique_ptr<platform::RecordFile> file;
    std::vector<PendingWrite> writes;
    std::uint64_t ticket = 0;
  };

  /// Writes the records into file, through the recovery; each written is dropped from writes.
  void write_records(ask::Recovery& recovery, platform::RecordFile& file, std::vector<PendingWrite>& writes);

  std::vector<PendingWrite> pending_;  ///< of tenant_file, images not yet handed to the history
  std::deque<Waiting> waiting_;
  bool tenant_file_written_ = false;  ///< a record was written into tenant_file
};

/// Record ACCT of the second per-building file of the building being scanned (NAME2,
/// MAIL-ADDR1, MAIL-ADDR2, RENT-NOTE), read through the recovery at read_second_record: a
/// failed read shows the error line; its "E" throws ask::RunAbandoned.
class SecondFile {
 public:
  SecondFile(ask::Recovery& recovery, const OpenFiles& open) : recovery_(recovery), open_(open) {}
  /// Record acct, read through the recovery at read_second_record. A record wholly beyond the
  /// end of the file is all zero bytes; one that the end of the file cuts fails with
  /// device_io (57), and "R" reads it again.
  data::TenantFileRecord record(std::int16_t acct) const;

 private:
  ask::Recovery& recovery_;
  const OpenFiles& open_;
};

}  // namespace renewals::run
