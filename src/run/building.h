// What the scan keeps while a building is open, and the tenant it has selected.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "ask/recovery.h"
#include "data/layouts.h"
#include "platform/record_file.h"
#include "run/closing_files.h"

namespace renewals::run {

/// Values of the building being scanned, texts at full field width.
struct BuildingValues {
  std::string bldg_addr1;                // BLDG-ADDR1
  std::string bldg_addr2;                // BLDG-ADDR2
  std::string landlord_line1;            // LANDLORD-LINE1
  std::string landlord_line2;            // LANDLORD-LINE2
  std::string landlord_line3;            // LANDLORD-LINE3
  std::string landlord_line4;            // LANDLORD-LINE4: its first 12 characters
  std::array<std::string, 5> alt_addr_;  // ALT-ADDR(1..5); use alt_addr()
  std::string owner_name;                // OWNER-NAME

  const std::string& alt_addr(int n) const {
    assert(n >= 1 && n <= 5 && "alternate address out of range");
    return alt_addr_[static_cast<std::size_t>(n - 1)];
  }
};

/// The tenant the scan hands to the mode's tenant step.
struct SelectedTenant {
  std::int16_t acct = 0;            // ACCT: account number = record number
  data::TenantFileRecord record{};  // the tenant record as read
  double cur_apt_rent = 0;          // CUR-APT-RENT
  double cur_park_rent = 0;         // CUR-PARK-RENT
  double cur_sec_amt = 0;           // CUR-SEC-AMT

  /// NAME2-FLAG is not "N": NAME2 of the second per-building file is printed under the name.
  bool has_name2() const;
};

/// The files open during a run: the tenant file and the second per-building file of the
/// building being scanned, the letter text file of a run that prints a stored letter text, and the written
/// tenant files of finished buildings while they are flushed. Destroying it closes every
/// file (a file written is flushed first).
struct OpenFiles {
  OpenFiles() = default;
  /// flush_in_background: written tenant files are flushed while the scan goes on (files
  /// on a disk; see ClosingFiles).
  explicit OpenFiles(bool flush_in_background) : closing(flush_in_background) {}

  std::unique_ptr<platform::RecordFile> tenant_file;
  std::unique_ptr<platform::RecordFile> second_file;
  std::unique_ptr<platform::RecordFile> letter_text;
  /// Tenant records written into the run's tenant files (a run that updates them).
  int tenant_records_written = 0;
  /// tenant_records_written when the building being scanned was opened.
  int written_before_building = 0;
  ClosingFiles closing{false};

  /// Closes the files of the building that the scan leaves; a written tenant file is handed
  /// to `closing`. Errors go through the recovery.
  void close_building(ask::Recovery& recovery);
  /// Closes every open file and waits until every written tenant file is flushed and closed;
  /// errors go through the recovery.
  void close_all(ask::Recovery& recovery);
};

/// Record ACCT of the second per-building file of the building being scanned (NAME2,
/// MAIL-ADDR1, MAIL-ADDR2, RENT-NOTE), read through the recovery at read_second_record: a
/// failed read shows the error line; its "E" throws ask::RunAbandoned.
class SecondFile {
 public:
  SecondFile(ask::Recovery& recovery, const OpenFiles& open) : recovery_(recovery), open_(open) {}
  /// Record acct, read through the recovery at read_second_record. A record wholly beyond the
  /// end of the file is all zero bytes; one that the end of the file cuts fails with
  /// device_io (57), and "R" reads it again.
  data::TenantFileRecord record(std::int16_t acct) const;

 private:
  ask::Recovery& recovery_;
  const OpenFiles& open_;
};

}  // namespace renewals::run
