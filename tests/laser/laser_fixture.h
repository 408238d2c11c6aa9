// A small office in memory for the laser page tests: one building, the tenant the scan has
// selected and its second per-building record, with the run values a laser page reads; and
// the golden files of the laser pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fault_files.h"
#include "support/golden.h"
#include "support/memory_files.h"
#include "support/office_builder.h"
#include "support/run_harness.h"

namespace renewals::laser::testing {

using renewals::testing::printed_lines;
using renewals::testing::TenantEntry;

/// The golden files of tests/laser/golden.
inline constexpr renewals::testing::GoldenFiles golden{"laser"};

/// The plain tenant of the pages: account 10, apartment 4A, GARCIA, MARIA, rent 1,234.50 and
/// security 1,200.00, both leases expiring in January 2027; zero bytes in the fields it
/// leaves.
TenantEntry plain_tenant();

/// The tenant with a second name written to at its mailing address: account 12, apartment
/// 5C, O'BRIEN, PATRICK and O'BRIEN, MARY, address code 9.
TenantEntry mailing_tenant();

/// The garage tenant: account 18, space G-14 (spot 14), MARTINEZ, LUIS, status G, parking
/// rent 185.00, no apartment rent and no security.
TenantEntry garage_tenant();

/// ESC followed by body.
inline std::string esc(std::string_view body) { return "\x1b" + std::string(body); }

/// The set-up the laser letters of modes 4 and 5 send first.
inline const std::string letter_setup = esc("E") + esc("&a10L") + esc("&l66F") + esc("&l0L");
/// The set-up the New York State form of mode 6 sends first.
inline const std::string form_setup = esc("E") + esc("&l6D") + esc("&l66P") + esc("&l66F") + esc("&l0L") +
                                      esc("&a90M") + esc("(10U") + esc("(s0p10.00h9.00v03b3T") + "\r\n";

/// n blanks.
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

/// text blank-filled to width (a text field as stored).
inline std::string field(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

/// A run context over an office in memory: the building table dated 11/15/26 and building 1
/// of "office/", with the values below, the tenant file and the second per-building file
/// open as the scan leaves them.
class LaserFixture : public ::testing::Test {
 protected:
  LaserFixture();

  /// Makes the tenant the one that the scan selected: writes its records, reads them back as
  /// the scan does, and loads CUR-APT-RENT, CUR-PARK-RENT and CUR-SEC-AMT.
  void select(const TenantEntry& tenant);

  /// What the printer received so far.
  const std::string& printed() { return harness->device.bytes(); }
  /// What the screen showed and the operator typed so far.
  std::string transcript() const { return harness->terminal.transcript(); }

  renewals::testing::BuildingEntry building;
  renewals::testing::MemoryFileSystem memory;
  renewals::testing::FaultFileSystem files{memory};
  std::unique_ptr<renewals::testing::RunHarness> harness;
  run::RunContext* context = nullptr;
};

}  // namespace renewals::laser::testing
