/*
 * Passes job file work on to the temporary job space, except for the file creations and writes it
 * was told to fail.
 */
#include "support/fault_job_space.h"

#include <cerrno>

namespace renewals::testing {

void FaultJobSpace::fail_writes(int error, int times, std::size_t first, int passing) {
  write_error_ = error;
  writes_to_pass_ = passing;
  writes_to_fail_ = times;
  first_bytes_ = first;
}

void FaultJobSpace::fail_files(int error, int times) {
  file_error_ = error;
  files_to_fail_ = times;
}

std::string FaultJobSpace::folder() const { return platform::temporary_job_space().folder(); }

int FaultJobSpace::make_file() {
  if (files_to_fail_ > 0) {
    --files_to_fail_;
    // The failure comes back as a negative error number, not through errno as in write_at.
    return -file_error_;
  }
  return platform::temporary_job_space().make_file();
}

ssize_t FaultJobSpace::write_at(int fd, const char* bytes, std::size_t size, off_t at) {
  if (writes_to_pass_ > 0) {
    --writes_to_pass_;
  } else if (writes_to_fail_ > 0) {
    --writes_to_fail_;
    // With first_bytes_ 100 and a write of 500, 100 bytes go through and that count is returned.
    // The failure is put back, so the next write gets it.
    if (first_bytes_ > 0 && first_bytes_ < size) {
      // The part that fits, then the failure on the next write of the same call.
      const std::size_t part = first_bytes_;
      first_bytes_ = 0;
      ++writes_to_fail_;
      const ssize_t n = platform::temporary_job_space().write_at(fd, bytes, part, at);
      if (n > 0) bytes_ += static_cast<std::size_t>(n);
      return n;
    }
    ++failed_;
    errno = write_error_;
    return -1;
  }
  // Counts the writes passed on whole, not the failed or shortened ones.
  ++writes_;
  const ssize_t n = platform::temporary_job_space().write_at(fd, bytes, size, at);
  if (n > 0) bytes_ += static_cast<std::size_t>(n);
  return n;
}

}  // namespace renewals::testing
