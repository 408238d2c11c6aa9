// A place for a print command's job copy, for the tests: the temporary folder's, except the
// operations it was told to fail, as a full or missing temporary disk would.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/printer_device.h"

namespace renewals::testing {

class FaultJobSpace final : public platform::JobSpace {
 public:
  /// After `passing` writes that pass, the next `times` writes fail with `error`, the first
  /// of them once `first` of its bytes are written (a write cut short by the full disk); then
  /// writes pass again.
  void fail_writes(int error, int times = 1, std::size_t first = 0, int passing = 0);
  /// The next `times` files asked for are refused with `error`.
  void fail_files(int error, int times = 1);

  /// How many writes reached the temporary file, how many were failed, and how many bytes
  /// reached it in all.
  int writes() const { return writes_; }
  int failed() const { return failed_; }
  std::size_t bytes() const { return bytes_; }

  std::string folder() const override;
  int make_file() override;
  ssize_t write_at(int fd, const char* bytes, std::size_t size, off_t at) override;

 private:
  int write_error_ = 0;
  int writes_to_pass_ = 0;
  int writes_to_fail_ = 0;
  std::size_t first_bytes_ = 0;
  int file_error_ = 0;
  int files_to_fail_ = 0;
  int writes_ = 0;
  int failed_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace renewals::testing
