/*
 * Keeps whole files as byte vectors and serves them as fixed-length records. Opening a path checks
 * the entry's lock state, then hands out a record file that shares the entry, so a write through
 * one open is seen by later reads and by contents(). Constructing a record file takes the lock;
 * closing or destroying it gives the lock back.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cassert>
#include <cerrno>

#include "platform/error.h"

namespace renewals::testing {

namespace {

using platform::OpenMode;

class MemoryRecordFile final : public platform::RecordFile {
 public:
  // Takes the lock without testing for a conflict, so the caller must have done that first, as
  // open_if_present does.
  MemoryRecordFile(std::shared_ptr<MemoryFileSystem::Entry> entry, std::string path, std::size_t record_length,
                   OpenMode mode)
      : entry_(std::move(entry)), path_(std::move(path)), length_(record_length), mode_(mode) {
    if (mode_ == OpenMode::read_write) {
      entry_->writer = true;
    } else {
      ++entry_->readers;
    }
  }
  ~MemoryRecordFile() override { release(); }

  std::size_t read(int recno, std::span<std::uint8_t> buffer) override {
    check_open();
    assert(recno >= 1 && buffer.size() == length_ && "a whole record");
    // Records count from 1: record 3 of 512 bytes starts at byte 1024.
    const std::size_t offset = static_cast<std::size_t>(recno - 1) * length_;
    const auto& bytes = entry_->bytes;
    std::size_t present = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const bool in_file = offset + i < bytes.size();
      buffer[i] = in_file ? bytes[offset + i] : 0;
      // Counts the bytes really in the file, not the zeros filled in: record 2 of 512 in a file of
      // 1000 bytes returns 488.
      present += in_file ? 1 : 0;
    }
    return present;
  }

  void write(int recno, std::span<const std::uint8_t> record) override {
    check_open();
    assert(recno >= 1 && record.size() == length_ && "a whole record");
    if (mode_ != OpenMode::read_write) {
      throw OperationError(ErrorCode::permission_denied, path_ + ": opened for reading only");
    }
    const std::size_t offset = static_cast<std::size_t>(recno - 1) * length_;
    auto& bytes = entry_->bytes;
    // Writing past the end also fills any skipped records with zeros; a write inside the file
    // leaves its length alone.
    if (bytes.size() < offset + record.size()) bytes.resize(offset + record.size(), 0);
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  void sync() override { check_open(); }
  void close() override {
    check_open();
    release();
  }
  std::size_t record_length() const override { return length_; }

 private:
  void check_open() const {
    if (closed_) throw OperationError(ErrorCode::device_io, path_ + ": file is closed");
  }
  void release() {
    // The destructor comes here after close() too; without this test a reader would be counted off
    // twice.
    if (closed_) return;
    closed_ = true;
    if (mode_ == OpenMode::read_write) {
      entry_->writer = false;
    } else {
      --entry_->readers;
    }
  }

  std::shared_ptr<MemoryFileSystem::Entry> entry_;
  std::string path_;
  std::size_t length_;
  OpenMode mode_;
  bool closed_ = false;
};

}  // namespace

void MemoryFileSystem::put_file(const std::string& path, Bytes bytes) {
  // An existing entry is kept and only its bytes replaced, so open files see the new content and
  // their locks still count.
  auto& entry = files_[path];
  if (!entry) entry = std::make_shared<Entry>();
  entry->bytes = std::move(bytes);
}

// Files already open keep the old entry alive; a later put_file of this path starts a new one
// without locks.
void MemoryFileSystem::remove_file(const std::string& path) { files_.erase(path); }

bool MemoryFileSystem::exists(const std::string& path) const { return files_.contains(path); }

const MemoryFileSystem::Bytes& MemoryFileSystem::contents(const std::string& path) const {
  const auto it = files_.find(path);
  assert(it != files_.end() && "no such file");
  return it->second->bytes;
}

int MemoryFileSystem::open_count(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return 0;
  return it->second->readers + (it->second->writer ? 1 : 0);
}

platform::Found MemoryFileSystem::open_if_present(const std::string& path, std::size_t record_length, OpenMode mode) {
  assert(record_length > 0 && "records have a length");
  const auto it = files_.find(path);
  if (it == files_.end()) return platform::Found{nullptr, ENOENT};
  const Entry& entry = *it->second;
  // A writer excludes every other open, while readers exclude only a writer.
  const bool conflict = entry.writer || (mode == OpenMode::read_write && entry.readers > 0);
  if (conflict) {
    throw OperationError(ErrorCode::permission_denied, path + ": locked by another open");
  }
  return platform::Found{std::make_unique<MemoryRecordFile>(it->second, path, record_length, mode), 0};
}

}  // namespace renewals::testing
