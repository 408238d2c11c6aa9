// A small office in memory for the laser page tests: one building, the tenant the scan has
// selected and its second per-building record, with the run values a laser page reads; and
// the comparison of printed bytes with the golden files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/field.h"
#include "data/layouts.h"
#include "support/fault_files.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::laser::testing {

/// The fields of one tenant record and its second record that the pages print.
struct TenantFields {
  std::int16_t acct = 10;
  std::string apt_no = "4A";
  std::string tenant_name = "GARCIA, MARIA";
  std::string status_code = "A";
  std::string addr_code = "0";
  std::string name2_flag = "N";
  double apt_rent = 1234.50;
  double cur_sec = 1200.00;
  float park_rent1 = 0;
  float park_rent2 = 0;
  float park_base_rent = 0;
  std::int16_t park_spot = 0;
  // The second per-building record.
  std::string name2;
  std::string mail_addr1;
  std::string mail_addr2;
  std::string rent_note;
};

/// ESC followed by body.
inline std::string esc(std::string_view body) { return "\x1b" + std::string(body); }

/// n blanks.
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

/// text blank-filled to width (a text field as stored).
inline std::string field(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

/// The printed lines of bytes, split at each carriage return and line feed.
std::vector<std::string> printed_lines(const std::string& bytes);

/// Compares bytes with tests/laser/golden/name.prn. A difference fails the test, naming the
/// first line that differs, and writes the bytes to name.prn.actual in the working folder.
void expect_golden(const std::string& name, const std::string& bytes);

/// A run context over an office in memory: building 1 of "office/" with the values below, the
/// tenant file and the second per-building file open as the scan leaves them.
class LaserFixture : public ::testing::Test {
 protected:
  LaserFixture();

  /// Makes these fields the tenant that the scan selected: writes its records, reads them back as
  /// the scan does, and loads CUR-APT-RENT, CUR-PARK-RENT and CUR-SEC-AMT.
  void select(const TenantFields& tenant);

  /// What the printer received so far.
  const std::string& printed() { return harness->device.bytes(); }

  renewals::testing::MemoryFileSystem memory;
  renewals::testing::FaultFileSystem files{memory};
  std::unique_ptr<renewals::testing::RunHarness> harness;
  run::RunContext* context = nullptr;
};

}  // namespace renewals::laser::testing
