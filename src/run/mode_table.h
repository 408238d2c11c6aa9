// The mode table: what differs from one letter mode to another. The program's entry builds
// the table (one row per mode, in menu order) and hands it to the mode menu, so that run
// control never includes a mode and knows a mode only by its row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "history/windows.h"
#include "run/context.h"

namespace renewals::run {

/// Which leases select a tenant whose status and action letters pass (the letters are
/// checked only where the mode asks them).
enum class Leases {
  /// The apartment lease expires in the run's month.
  apartment,
  /// The apartment lease, or the garage lease of a garage tenant (status "G").
  apartment_or_garage_tenant,
  /// The apartment lease, or the garage lease whatever the status letter.
  apartment_or_any_garage,
  /// Only the garage lease of a garage tenant; the status and action letters are not used and
  /// the tenant's current amounts are not loaded.
  garage_tenant_garage,
};

/// The scan's selection rule of a mode.
struct Selection {
  Leases leases = Leases::apartment_or_garage_tenant;
  /// Whether a garage tenant (status "G") with no parking rent is still handed to the tenant
  /// step; otherwise it is passed.
  bool garage_tenant_without_rent = false;
};

/// The printer a mode's run drives. After a run on the laser printer the mode menu resets
/// it (ESC "E"); a run whose printer the operator chose resets it when the choice was the
/// laser printer (PRINTER "L", which keeps its value from one run to the next).
enum class PrinterUse { regular, laser, chosen_in_run };

/// One row of the mode table.
struct Mode {
  /// The mode's line in the menu list, "  1=NEW YORK".
  std::string menu_line;
  /// Whether the run dialogue asks the status and action letters.
  bool asks_letters = true;
  Selection selection;
  PrinterUse printer = PrinterUse::regular;
  /// The mode's own questions after the expiry date, its confirmation and its printer set-up.
  /// Returns false when the operator ends the run before the scan (back to the mode menu).
  std::function<bool(RunContext&)> questions;
  /// At the start of the scan, before the first building (a letter text is loaded); may be
  /// empty.
  std::function<void(RunContext&)> scan_start;
  /// For every tenant the scan selects.
  std::function<void(RunContext&)> tenant_step;
  /// Whether the run now being asked writes into the tenant files: they are then opened for
  /// reading and writing, and the summary of the run counts the records rewritten. Empty:
  /// never.
  std::function<bool()> updates_tenant_files;
  /// The letter the run now asked prints: its mark in each tenant's file name and its
  /// stationery (which may depend on the printer chosen). Empty: no mark, plain paper.
  std::function<printer::Letter(const RunParameters&)> letter;
  /// The editor of the mode's stored letter text, reached with "C" and the mode's number at
  /// the mode prompt; empty when the mode has none.
  std::function<void(MenuContext&)> letter_editor;
  /// The office's notice windows for the mode's offers (the settings'); a run's offers are
  /// measured against its offer window.
  history::NoticeWindows windows;
};

/// Mode n is row n - 1. The mode prompt takes a one-character answer, so a table holds at
/// most nine modes.
using ModeTable = std::vector<Mode>;

}  // namespace renewals::run
