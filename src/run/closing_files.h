// The tenant files of finished buildings, flushed to the disk and closed while the scan goes
// on with the next building.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "ask/recovery.h"
#include "platform/record_file.h"
#include "platform/worker.h"

namespace renewals::run {

/// A tenant file into which a run wrote records is flushed to the disk before it is closed,
/// and every one before the run returns to the mode menu. The flush waits for the disk; the
/// scan need not: a written file handed over here is flushed on a second thread (a
/// platform::Worker) while the scan reads and prints the next building, and is closed (its
/// lock released) once flushed.
///
/// Whatever the disk does, the scan and its errors stay in the program's one thread: a flush
/// that failed is reported through the recovery at location 17 the next time the scan hands
/// a file over or waits for the flushes, and "R" there flushes the file again on the second
/// thread while the scan waits (the files after it wait meanwhile). At most
/// `most_in_hand` files (or as many as asked) are being flushed at once; the scan waits for the
/// oldest beyond that.
/// Without `in_background` (files whose flush is not the disk's, as in tests) a file handed
/// over is flushed and closed at once, through the recovery.
class ClosingFiles {
 public:
  static constexpr std::size_t most_in_hand = 4;

  /// in_hand: the most files flushed at once (a run whose files come in bursts holds more).
  explicit ClosingFiles(bool in_background, std::size_t in_hand = most_in_hand)
      : in_background_(in_background), in_hand_(in_hand) {}
  /// Lets every flush handed over end and closes every file, reporting nothing (a run that
  /// ends here ends by an error already reported).
  ~ClosingFiles();
  ClosingFiles(const ClosingFiles&) = delete;
  ClosingFiles& operator=(const ClosingFiles&) = delete;

  /// Hands over a tenant file into which records were written: flushed, then closed.
  void close(std::unique_ptr<platform::RecordFile> file, ask::Recovery& recovery);

  /// Waits until every file handed over is flushed and closed.
  void finish(ask::Recovery& recovery);

 private:
  struct Closing {
    std::unique_ptr<platform::RecordFile> file;
    platform::Worker::Ticket flush = 0;  ///< the file's flush; only the worker touches the file until it ends
  };

  /// Closes the oldest file once its flush is done, or at once when wait is false and it is
  /// not done yet (returns false then).
  bool settle_oldest(ask::Recovery& recovery, bool wait);

  const bool in_background_;
  const std::size_t in_hand_;
  std::deque<Closing> closing_;  ///< oldest first
  platform::Worker flusher_;     ///< last: it ends before the files go
};

}  // namespace renewals::run
