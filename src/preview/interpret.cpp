#include "preview/interpret.h"

#include "preview/pcl_interpreter.h"
#include "preview/pcl_parser.h"

namespace renewals::preview {

PrinterKind detect_printer(std::string_view bytes) {
  return bytes.find(esc) == std::string_view::npos ? PrinterKind::regular : PrinterKind::laser;
}

Interpretation interpret(std::string_view bytes, PrinterKind printer, int lines_per_page) {
  if (printer == PrinterKind::automatic) printer = detect_printer(bytes);
  return printer == PrinterKind::laser ? interpret_pcl(bytes) : interpret_regular(bytes, lines_per_page);
}

}  // namespace renewals::preview
