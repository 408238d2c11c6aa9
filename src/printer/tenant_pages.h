// What is told of each tenant's pages as they go to the printer: the bytes the device took,
// the tenant they are for, the end of each print job. One PDF per tenant is made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace renewals::printer {

/// The pre-printed stationery a letter's sheets go on. On paper it is loaded in the printer;
/// the PDFs draw it beneath the sheets when the office has a blank of it (the settings
/// stationery-new-york, stationery-new-york-laser and stationery-new-york-state).
enum class Stationery { plain, mode1_regular, mode1_laser, mode6 };
inline constexpr std::size_t stationery_kinds = 4;

/// What a run prints for each tenant: the letter's mark in the tenant's file name ("M1": the
/// file of one letter is replaced only by a later run of the same letter) and its stationery.
struct Letter {
  std::string tag;
  Stationery stationery = Stationery::plain;
};

/// The tenant whose pages are printed, as its file and its document name it.
struct TenantLabel {
  std::int16_t building = 0;
  std::int16_t account = 0;
  std::string name;       ///< TENANT-NAME, code page 437, as the record holds it
  std::string apartment;  ///< APT-NO, likewise
  std::string run;        ///< the run: "run 12" in the history, else its start time
  Letter letter;          ///< the run's letter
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
