// Which printer a stream was meant for, and its sheets.
#pragma once

#include <cstddef>
#include <string_view>

#include "preview/pcl_interpreter.h"
#include "preview/regular_printer.h"
#include "preview/sheet.h"
#include "preview/stream.h"

namespace renewals::preview {

enum class PrinterKind { automatic, regular, laser };

/// The laser printer when the stream holds an ESC (a PCL sequence), else the regular one.
PrinterKind detect_printer(std::string_view bytes);

/// A stretch of the stream meant for one printer.
struct Segment {
  std::size_t begin = 0;
  std::size_t end = 0;
  PrinterKind printer = PrinterKind::regular;
};

/// The stretch that starts at `from` (below bytes.size()). The program sends the regular
/// printer no escape sequence, and every run on the laser printer starts with a reset
/// (ESC "E") and ends with one, so a stream that a session printed on both printers is cut:
/// - the bytes before the first ESC are the regular printer's when they print anything;
/// - from there the laser printer's, up to a reset (not the stretch's first sequence) after
///   which bytes that print something follow with no ESC up to the next reset or the end:
///   those bytes are the regular printer's again.
/// Blank bytes (blanks, line ends, form feeds) between two stretches go with the laser one.
/// `before` laser: the stretch goes on from a laser run (a part of an output that starts
/// in the middle of one), so that the bytes up to the first ESC are the laser printer's.
Segment next_segment(Stream& bytes, std::size_t from, PrinterKind before);
Segment next_segment(std::string_view bytes, std::size_t from);

/// Both printers of an output, each keeping its state from one part of the bytes to the
/// next: a session's set-up and one tenant's pages, say, given as two parts.
class Printers {
 public:
  /// automatic: each stretch goes to its printer (next_segment).
  Printers(PrinterKind printer, int lines_per_page, SheetSink& out);
  void feed(Stream bytes);
  /// Puts out the pages left open.
  void finish();

 private:
  PrinterKind printer_;
  RegularInterpreter regular_;
  PclInterpreter laser_;
  SheetSink& out_;
  PrinterKind current_ = PrinterKind::automatic;
};

/// The sheets of the stream on the printer given, or on each stretch's printer
/// (next_segment) for automatic; a stretch for one printer ends that printer's open sheet.
void interpret(Stream bytes, PrinterKind printer, int lines_per_page, SheetSink& out);

/// The same, every sheet kept.
Interpretation interpret(std::string_view bytes, PrinterKind printer, int lines_per_page = default_lines_per_page);

}  // namespace renewals::preview
