// A file system for the tests that passes every operation to another one, except the ones it
// was told to fail.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/record_file.h"

namespace renewals::testing {

enum class FileOperation { open, read, write, sync, close };

class FaultFileSystem final : public platform::FileSystem {
 public:
  /// inner must outlive this object and every file opened through it.
  explicit FaultFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  /// The nth operation of that kind (counted from 1, from this call on) on a path that
  /// contains path_part fails once with OperationError(code); the operation is not passed on
  /// (a failed write writes nothing, a failed close leaves the file open). Several faults may
  /// be pending at once.
  void fail(FileOperation operation, std::string path_part, ErrorCode code, int nth = 1);

  /// Whether every fault asked for has fired.
  bool all_fired() const;

  /// One operation seen, passed on or failed.
  struct Event {
    FileOperation operation;
    std::string path;
    bool failed;
    int record = 0;  ///< the record read or written; 0 for the other operations
  };
  /// Every operation seen, in order. Not while a file is being flushed on another thread.
  const std::vector<Event>& events() const { return events_; }
  /// How many operations of that kind on a path containing path_part were seen.
  int count(FileOperation operation, const std::string& path_part = "") const;

  platform::Found open_if_present(const std::string& path, std::size_t record_length, platform::OpenMode mode) override;
  /// As the inner file system's: over the disk's files, the program flushes them on a second
  /// thread, whose operations are counted and failed here as the others are.
  bool flushes_to_disk() const override { return inner_.flushes_to_disk(); }

  /// Records the operation and throws if a fault is due for it. For the files it opens.
  void check(FileOperation operation, const std::string& path, int record = 0);

 private:
  struct Fault {
    FileOperation operation;
    std::string path_part;
    ErrorCode code;
    int left;  ///< operations still to pass before this one fails; fired when 0 was passed
    bool fired = false;
  };

  platform::FileSystem& inner_;
  mutable std::mutex mutex_;  ///< guards the faults and the events
  std::vector<Fault> faults_;
  std::vector<Event> events_;
};

}  // namespace renewals::testing
