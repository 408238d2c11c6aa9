// The mode menu, from which every run and edit starts.
#pragma once

#include <string>

#include "run/context.h"
#include "run/mode_table.h"

namespace renewals::run {

enum class MenuExit {
  exit,          ///< "E" at the mode prompt: start the menu program
  end_of_input,  ///< standard input ended at the mode prompt
};

/// The mode menu and every run and edit started from it, until the operator exits. The menu
/// lists the table's modes in order; the mode prompt takes a mode's number, "C" followed by
/// the number of a mode that has a letter text editor, or "E". Each run has files, a history
/// record and an offer of its own; every run's files are closed when it ends. Throws
/// ask::EndOfInput when the input ends anywhere but at the mode prompt.
MenuExit mode_menu(MenuContext& context, const ModeTable& table);

/// "MODE #(1-6, C+MODE#(2,3)=CHANGE LETTER, E=EXIT):" for the table's modes: their range and
/// the modes whose letter text can be changed ("MODE #(1-n, E=EXIT):" when none can).
std::string mode_prompt(const ModeTable& table);

}  // namespace renewals::run
