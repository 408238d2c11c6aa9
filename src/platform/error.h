// Failures of the operations that the error recovery of the run layer retries or abandons.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace renewals {

/// Error codes shown to the operator. They follow the codes that operators of such office
/// systems know from their BASIC programs.
enum class ErrorCode : std::int16_t {
  overflow = 6,           ///< a number that the record or the answer cannot hold
  printer_timeout = 24,   ///< printer not ready / cannot be opened
  printer_fault = 25,     ///< a write to the printer failed
  printer_no_paper = 27,  ///< the printer device is full (disk full behind a printer file)
  file_not_found = 53,
  device_io = 57,  ///< any other input/output error of a data file
  disk_full = 61,
  permission_denied = 70,  ///< refused by the operating system or locked by another program
};

/// Codes 24 to 27 are printer errors: the recovery shows "CHECK PRINTER." for them.
constexpr bool is_printer_error(ErrorCode code) {
  const auto c = static_cast<std::int16_t>(code);
  return c >= 24 && c <= 27;
}

/// A failed operation (file, printer or numeric). Thrown by the platform and the codecs,
/// caught only by the recovery routine, which adds the location number.
class OperationError : public std::runtime_error {
 public:
  OperationError(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace renewals
