// Faults of the data files and the printer asked for in a line of text, as the test build of
// the program takes them from its environment and the fuzz target of the dialogue from its
// input: "OPERATION:WHERE:NTH:CODE", several separated by ",". The NTH operation (from 1) of
// that kind fails once with error code CODE (1 to 32767):
//  - open, read, write, sync or close of a data file whose path contains WHERE:
//    "read:A-APT.1:7:57" fails the seventh read of building 1's tenant file;
//  - write or end-job of the printer, WHERE being LPT1: "write:LPT1:2:25".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error.h"
#include "support/fault_files.h"
#include "support/fault_printer.h"

namespace renewals::testing {

/// The name the printer goes by in a fault's text.
inline constexpr std::string_view printer_name = "LPT1";

struct PlannedFault {
  std::variant<FileOperation, PrinterOperation> operation;
  std::string path_part;  ///< for a file operation; empty for the printer
  int nth = 1;
  ErrorCode code = ErrorCode::device_io;
};

/// The faults of the text, or nothing when any of them is not of the form above (an unknown
/// operation, a printer operation on a file or the other way round, an empty WHERE, NTH not
/// 1 or more, CODE not 1 to 32767, a field that is not all digits) or the text is empty.
std::optional<std::vector<PlannedFault>> parse_faults(std::string_view text);

/// The fault as its text.
std::string fault_text(const PlannedFault& fault);

/// Asks the file system for the file faults of the list, the printer for the printer faults.
void arm(const std::vector<PlannedFault>& faults, FaultFileSystem& files);
void arm(const std::vector<PlannedFault>& faults, FaultPrinter& printer);

}  // namespace renewals::testing
