// The whole program's dialogue over the demo office, with any answers: the input is the
// scripted terminal's standard input (one answer a line). An input whose first line is "#"
// followed by faults of the data files or the printer ("#OPERATION:WHERE:NTH:CODE[,...]", as
// support/fault_plan.h reads them) also fails those operations once; any other first line
// starting with "#" is only taken off. The session must end when the input ends, with every
// file closed and no byte of the office changed that no run writes.
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "fuzz_input.h"
#include "office_checks.h"
#include "platform/scripted_terminal.h"
#include "support/captured_printer.h"
#include "support/fault_files.h"
#include "support/fault_plan.h"
#include "support/fault_printer.h"
#include "support/memory_files.h"
#include "support/session_rig.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string answers(reinterpret_cast<const char*>(data), size);
  std::vector<testing::PlannedFault> faults;
  if (answers.starts_with("#")) {
    const std::size_t end = answers.find('\n');
    const std::string line = answers.substr(1, end == std::string::npos ? end : end - 1);
    if (auto parsed = testing::parse_faults(line)) faults = std::move(*parsed);
    answers.erase(0, end == std::string::npos ? answers.size() : end + 1);
  }
  testing::MemoryFileSystem files;
  testing::load_demo_office(files);
  testing::FaultFileSystem faulty_files(files);
  testing::arm(faults, faulty_files);
  std::istringstream in(answers);
  std::ostringstream out;
  platform::ScriptedTerminal terminal(in, out);
  testing::CapturedPrinter printer;
  testing::FaultPrinter faulty_printer(printer);
  testing::arm(faults, faulty_printer);
  const app::Outcome outcome = app::run_session(testing::demo_settings(), terminal, faulty_printer, faulty_files);
  if (outcome != app::Outcome::exit_to_menu && !in.eof()) fuzz::violated("the session ended before its input");
  for (const auto& [name, bytes] : testing::demo_office_files()) {
    const std::string path = testing::memory_office_prefix + name;
    if (files.open_count(path) != 0) fuzz::violated("a file is left open");
    fuzz::check_file(name, bytes, files.contents(path));
  }
  return 0;
}
