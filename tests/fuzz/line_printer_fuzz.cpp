// The regular printer over any bytes at any form length, and the cutting of an output into
// the regular and the laser printer's stretches: the stretches follow one another without a
// gap and the sheets of both lie on their paper.
#include "preview/interpret.h"
#include "preview/regular_printer.h"
#include "preview_checks.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int lines = 1 + in.byte() % 120;
  const std::string_view bytes = in.rest();
  fuzz::CheckedSheets regular;
  regular.size = size;
  preview::interpret_regular(preview::Stream(bytes), lines, regular);

  for (std::size_t at = 0; at < bytes.size();) {
    const preview::Segment s = preview::next_segment(bytes, at);
    if (s.begin != at || s.end <= s.begin || s.end > bytes.size()) fuzz::violated("stretches follow one another");
    at = s.end;
  }
  fuzz::CheckedSheets both;
  both.size = size;
  preview::interpret(preview::Stream(bytes), preview::PrinterKind::automatic, lines, both);
  return 0;
}
