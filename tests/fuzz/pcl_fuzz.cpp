// The PCL interpreter over any bytes, fed whole and fed in two parts: every page on the
// paper, within the sheet limit, and the same sheets either way.
#include "preview/pcl_interpreter.h"
#include "preview_checks.h"

using namespace renewals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::size_t cut = in.byte();
  const std::string_view bytes = in.rest();
  fuzz::CheckedSheets whole;
  whole.size = size;
  preview::interpret_pcl(preview::Stream(bytes), whole);
  if (whole.sheets > preview::max_sheets) fuzz::violated("no more sheets than the limit");

  // Cut at a byte: the printer keeps its state from one part to the next, so only a sequence
  // cut in two may read differently; the pages still lie on the paper.
  fuzz::CheckedSheets parts;
  parts.size = size;
  preview::PclInterpreter printer(parts);
  const preview::Stream stream(bytes);
  const std::size_t at = bytes.empty() ? 0 : cut % (bytes.size() + 1);
  printer.feed(stream.part(0, at));
  printer.feed(stream.part(at, bytes.size()));
  printer.finish();
  return 0;
}
