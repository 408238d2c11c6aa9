// What is told of each tenant's pages as they go to the printer: the bytes the device took,
// the tenant they are for, the end of each print job. One PDF per tenant is made from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace renewals::printer {

/// The tenant whose pages are printed, as its file and its document name it.
struct TenantLabel {
  std::int16_t building = 0;
  std::int16_t account = 0;
  std::string name;       ///< TENANT-NAME, code page 437, as the record holds it
  std::string apartment;  ///< APT-NO, likewise
  std::string run;        ///< the run: "run 12" in the history, else its start time
};

class TenantPages {
 public:
  virtual ~TenantPages() = default;
  /// Bytes the device took, in order (after a failed send only once, when they went).
  virtual void sent(std::string_view bytes) = 0;
  /// The print job ended or was given up.
  virtual void job_ended() = 0;
  /// The pages sent from now on are this tenant's.
  virtual void tenant_begins(const TenantLabel& tenant) = 0;
  /// The tenant's pages are all sent: its file is written; returns the file's name (empty when
  /// nothing of the tenant was drawn). Throws OperationError when the file cannot be written;
  /// called again after that (the operator's "R"), it writes the same file again.
  virtual std::string tenant_ends() = 0;
  /// The tenant's pages are not all sent (its run was ended): nothing is written for it.
  virtual void tenant_dropped() = 0;
};

}  // namespace renewals::printer
