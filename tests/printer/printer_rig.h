// The printer of the printer tests: its bytes captured, its recovery on an in-memory screen.
#pragma once

#include "printer/printer.h"
#include "run/answers.h"
#include "run/recovery.h"
#include "run/screen.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::printer {

struct PrinterRig {
  testing::MemoryTerminal terminal;
  run::Screen screen{terminal};
  run::Answers answers{screen};
  run::Recovery recovery{screen};
  testing::CapturedPrinter device;
  Printer out{device, recovery};
};

}  // namespace renewals::printer
