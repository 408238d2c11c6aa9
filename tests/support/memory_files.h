// Record files in memory for the tests, with the rules of the operating system's files: a
// missing file is found missing (and fails with file_not_found where it must exist), bytes beyond the end read as zero,
// and the locks of two opens of one path conflict as the whole-file locks do (any number of shared readers, or one
// writer alone: permission_denied otherwise, within this process too).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_file.h"

namespace renewals::testing {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  using Bytes = std::vector<std::uint8_t>;

  /// Creates or replaces a file.
  void put_file(const std::string& path, Bytes bytes);
  void remove_file(const std::string& path);
  bool exists(const std::string& path) const;
  /// The bytes of a file; asserts that it exists.
  const Bytes& contents(const std::string& path) const;
  /// How many opens of the path are not closed yet.
  int open_count(const std::string& path) const;

  /// A missing file: nothing found (ENOENT). Throws OperationError: permission_denied (lock
  /// conflict). Files opened may outlive this object.
  platform::Found open_if_present(const std::string& path, std::size_t record_length, platform::OpenMode mode) override;

  /// The state of one file, shared with its open files.
  struct Entry {
    Bytes bytes;
    int readers = 0;
    bool writer = false;
  };

 private:
  std::map<std::string, std::shared_ptr<Entry>> files_;
};

}  // namespace renewals::testing
