// The office's files read whole and written with nothing lost on a failure.
#include "office_files.h"

#include <algorithm>
#include <functional>

#include "data/codec.h"
#include "data/file_names.h"
#include "platform/error.h"
#include "platform/signals.h"
#include "platform/whole_file.h"

namespace renewals::datatool {

namespace {

// ---- files ------------------------------------------------------------------------------

// The whole content of the open file read record by record: up to the first record that its
// end cuts or that lies beyond it (the file is held under a shared lock meanwhile).
std::vector<std::uint8_t> read_whole(std::unique_ptr<platform::RecordFile> file, std::size_t length) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> record(length);
  for (int r = 1;; ++r) {
    const std::size_t present = file->read(r, record);
    bytes.insert(bytes.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(present));
    if (present < length) break;
  }
  file->close();
  return bytes;
}

// Reads the file into images when it exists.
bool read_if_exists(platform::FileSystem& files, const std::string& prefix, const std::string& name,
                    std::vector<FileImage>& images) {
  const auto kind = kind_of(name);
  const std::size_t length = record_length_of(*kind);
  platform::Found found = files.open_if_present(prefix + name, length, platform::OpenMode::shared_read);
  if (found.file == nullptr) return false;
  images.push_back({name, read_whole(std::move(found.file), length)});
  return true;
}

// Opens and locks prefix + each name, in order. When one is refused, those already open are
// given up (the ones prepared as new files removed) and the refusal is thrown.
std::vector<platform::WholeFileWriter> open_and_lock(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<platform::WholeFileWriter> files;
  files.reserve(names.size());
  try {
    for (const auto& name : names) files.push_back(platform::WholeFileWriter::open(prefix + name));
  } catch (...) {
    for (auto& file : files) file.abandon();
    throw;
  }
  return files;
}

constexpr std::size_t copy_block = 1024 * 1024;

// Copies the first size bytes of from to the start of to, a block at a time.
void copy_bytes(const platform::WholeFileWriter& from, platform::WholeFileWriter& to, std::uint64_t size) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, copy_block)));
  for (std::uint64_t at = 0; at < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, block.size()));
    const std::span<std::uint8_t> part(block.data(), n);
    from.read(at, part);
    to.write(at, part);
    at += n;
  }
}

// Whether the file holds exactly bytes.
bool holds(const platform::WholeFileWriter& file, std::span<const std::uint8_t> bytes) {
  if (file.size() != bytes.size()) return false;
  std::vector<std::uint8_t> block(std::min(bytes.size(), copy_block));
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min(bytes.size() - at, block.size());
    file.read(at, std::span<std::uint8_t>(block.data(), n));
    if (!std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
      return false;
    }
    at += n;
  }
  return true;
}

// The words after a failure: every file as it was, or which were not put back.
std::string put_back_words(const std::string& left) {
  return left.empty() ? "nothing written: every file is as it was" : "not every file put back" + left;
}

// One file being written: the file, and for an existing one that changes its copy beside it.
struct Target {
  platform::WholeFileWriter file;
  bool changes = false;  // its bytes change (a new file always)
  std::uint64_t old_size = 0;
  std::uint64_t new_size = 0;
  std::optional<platform::WholeFileWriter> backup;
  bool touched = false;  // writing into it has begun
};

// Puts every file back as it was: an existing file that writing has touched from its copy, a
// new file removed. Returns what could not be put back, "" when everything was.
std::string put_back(std::vector<Target>& targets) {
  std::string left;
  for (Target& target : targets) {
    if (target.file.created()) {
      target.file.withdraw();
      continue;
    }
    if (!target.backup) continue;
    try {
      if (target.touched) {
        copy_bytes(*target.backup, target.file, target.old_size);
        target.file.truncate(target.old_size);
        target.file.sync();
      }
      target.backup->withdraw();
    } catch (const std::exception&) {
      left += "; " + target.file.path() + " could not be put back: its old content is in " + target.backup->path();
      target.backup->abandon();  // kept
    }
  }
  return left;
}

}  // namespace

std::vector<FileImage> read_office(platform::FileSystem& files, const std::string& prefix,
                                   std::optional<int> building) {
  std::vector<FileImage> images;
  const bool have_table = read_if_exists(files, prefix, data::building_table_own_name(), images);
  if (!have_table && !building) {
    throw OperationError(ErrorCode::file_not_found, data::building_table_name(prefix) + " not found");
  }
  int first = 1, last = 0;
  if (building) {
    first = last = *building;
  } else {
    const auto& table = images.front().bytes;
    if (table.size() >= 2) last = data::decode_int16(std::span<const std::uint8_t, 2>(table.data(), 2));
  }
  for (int b = first; b <= last; ++b) {
    read_if_exists(files, prefix, data::tenant_file_own_name(b), images);
    read_if_exists(files, prefix, data::second_file_own_name(b), images);
  }
  read_if_exists(files, prefix, data::letter_text_own_name(2), images);
  read_if_exists(files, prefix, data::letter_text_own_name(3), images);
  return images;
}

void write_files(const std::string& prefix, const std::vector<FileImage>& files) {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& f : files) names.push_back(f.name);
  write_files(prefix, names, [&](std::size_t i) { return files[i].bytes; });
}

void write_files(const std::string& prefix, const std::vector<std::string>& names,
                 const std::function<std::vector<std::uint8_t>(std::size_t)>& content) {
  // 1. Every file opened (a new one prepared under a temporary name) and locked before any is
  //    written: a file that another program holds stops the writing here, with nothing written.
  std::vector<Target> targets;
  {
    std::vector<platform::WholeFileWriter> files = open_and_lock(prefix, names);
    targets.reserve(files.size());
    for (auto& file : files) targets.push_back(Target{std::move(file), false, 0, 0, std::nullopt, false});
  }
  // From here on a signal that ends the tool waits: the office is never left half written.
  const platform::EndingSignalsHeld whole_office;
  try {
    // 2. Each file that changes copied beside it, and the room of its new bytes reserved, before
    //    any is written: a disk too small for either stops the writing here.
    for (std::size_t i = 0; i < targets.size(); ++i) {
      Target& target = targets[i];
      const std::vector<std::uint8_t> bytes = content(i);
      if (!target.file.created()) {
        target.old_size = target.file.size();
        if (holds(target.file, bytes)) continue;  // nothing to write
        target.backup.emplace(platform::WholeFileWriter::create_beside(target.file.path(), ".backup"));
        copy_bytes(target.file, *target.backup, target.old_size);
        target.backup->sync();
      }
      target.changes = true;
      target.file.reserve(bytes.size());
    }
    // 3. Each file written in place (a new file under its temporary name) and flushed. An old
    //    content longer than the new keeps its room until the end, for putting it back.
    for (std::size_t i = 0; i < targets.size(); ++i) {
      Target& target = targets[i];
      if (!target.changes) continue;
      const std::vector<std::uint8_t> bytes = content(i);
      target.touched = true;
      target.file.write(0, bytes);
      target.file.sync();
      target.new_size = bytes.size();
    }
    // 4. The new files take their names, unless another program has made one meanwhile; the
    //    files rewritten take their new length.
    for (Target& target : targets) target.file.publish(platform::WholeFileWriter::AtName::keep);
    for (Target& target : targets) {
      if (!target.changes || target.file.created() || target.new_size >= target.old_size) continue;
      target.file.truncate(target.new_size);
      target.file.sync();
    }
  } catch (const InvalidInput& error) {
    throw InvalidInput(error.what() + std::string("; ") + put_back_words(put_back(targets)));
  } catch (const OperationError& error) {
    throw OperationError(error.code(), error.what() + std::string("; ") + put_back_words(put_back(targets)));
  } catch (const std::exception& error) {
    throw std::runtime_error(error.what() + std::string("; ") + put_back_words(put_back(targets)));
  }
  // 5. Done: the files closed (their locks let go), the copies removed.
  for (Target& target : targets) {
    target.file.close();
    if (target.backup) target.backup->withdraw();
  }
}

}  // namespace renewals::datatool
