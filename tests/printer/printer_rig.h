// The printer of the printer tests: its bytes captured, its recovery on an in-memory screen.
#pragma once

#include "ask/answers.h"
#include "ask/recovery.h"
#include "ask/screen.h"
#include "printer/printer.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::printer {

struct PrinterRig {
  testing::MemoryTerminal terminal;
  ask::Screen screen{terminal};
  ask::Waits waits;
  ask::Answers answers{screen, waits};
  ask::Recovery recovery{screen, waits};
  testing::CapturedPrinter device;
  Printer out{device, recovery};
};

}  // namespace renewals::printer
