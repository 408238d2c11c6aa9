// Which printer a stream was meant for, and its sheets.
#pragma once

#include <string_view>

#include "preview/regular_printer.h"
#include "preview/sheet.h"

namespace renewals::preview {

enum class PrinterKind { automatic, regular, laser };

/// The laser printer when the stream holds an ESC (a PCL sequence), else the regular one.
PrinterKind detect_printer(std::string_view bytes);

/// The sheets of the stream on the printer given, or on the detected one for automatic.
Interpretation interpret(std::string_view bytes, PrinterKind printer, int lines_per_page = default_lines_per_page);

}  // namespace renewals::preview
