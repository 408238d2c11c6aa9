// The letter text editor, reached from the mode menu with "C2" or "C3".
#pragma once

#include <string_view>

#include "ask/recovery.h"
#include "ask/screen.h"
#include "platform/record_file.h"

namespace renewals::nonauto {

/// Edits the letter text of style 2 ("B-APT.LS2") or 3 ("B-APT.LSE"), opened behind prefix for reading and writing
/// (exclusive lock) through the recovery at open_letter_editor and loaded at read_letter_editor. A missing file shows
/// code 53 and is never created; "E" at the error line throws RunAbandoned to the mode menu.
///
/// Page 1 shows lines 1 to 24 on rows 1 to 24, page 2 lines 25 to 46 on rows 1 to 22: the
/// line number (picture "##") and ": " in 14/1, the line's 73 characters from column 5 in
/// 0/7. On row 25, column 5, in 14/1: "LN# TO CHANGE ( 1 - 24 ), (P)AGE CHANGE, (K)ILL, (E)ND: "
/// read in place. "P" turns the page, "K" leaves without writing, "E" saves all 49 lines
/// (records 1 to 7 read and rewritten, byte 511 kept; writes at write_letter_editor) and
/// closes the file at close_letter_editor. Anything else is a line number (text-to-number
/// value rounded): one outside the page asks again without redrawing; one on the page is
/// retyped at its row from column 5 in 0/7, in place; a new text of more than 73 characters
/// leaves the line as it was, an empty one blanks it. Lower-case commands are line number 0.
/// The file is closed whenever the editor returns or is left by an exception.
void letter_editor(ask::Screen& screen, ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                   int style);

}  // namespace renewals::nonauto
