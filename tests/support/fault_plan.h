// Faults of the data files and the printer asked for in a line of text, as the test build of
// the program takes them from its environment and the fuzz target of the dialogue from its
// input: "OPERATION:WHERE:NTH:CODE", several separated by ",". The NTH operation (from 1) of
// that kind fails once with error code CODE (1 to 32767):
//  - open, read, write, sync or close of a data file whose path contains WHERE:
//    "read:A-APT.1:7:57" fails the seventh read of building 1's tenant file;
//  - write or end-job of the printer, WHERE being LPT1: "write:LPT1:2:25";
//  - open, begin-run, commit or end-run of the renewal history, WHERE being HISTORY:
//    "commit:HISTORY:2:61" fails its second commit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error.h"
#include "support/fault_files.h"
#include "support/fault_printer.h"
#include "support/memory_history.h"

namespace renewals::testing {

/// The names the printer and the history go by in a fault's text.
inline constexpr std::string_view printer_name = "LPT1";
inline constexpr std::string_view history_name = "HISTORY";

/// What a fault fails: an operation of a data file, of the printer or of the history.
using FaultOperation = std::variant<FileOperation, PrinterOperation, HistoryOperation>;

struct PlannedFault {
  FaultOperation operation;
  std::string path_part;  ///< for a file operation; empty for the printer and the history
  int nth = 1;
  ErrorCode code = ErrorCode::device_io;
};

/// The faults of the text, or nothing when any of them is not of the form above (an unknown
/// operation, a printer operation on a file or the other way round, an empty WHERE, NTH not
/// 1 or more, CODE not 1 to 32767, a field that is not all digits) or the text is empty.
std::optional<std::vector<PlannedFault>> parse_faults(std::string_view text);

/// The fault as its text.
std::string fault_text(const PlannedFault& fault);

/// Asks the file system for the file faults of the list, the printer for the printer faults,
/// the history for the history's.
void arm(const std::vector<PlannedFault>& faults, FaultFileSystem& files);
void arm(const std::vector<PlannedFault>& faults, FaultPrinter& printer);
void arm(const std::vector<PlannedFault>& faults, FaultHistory& history);

}  // namespace renewals::testing
