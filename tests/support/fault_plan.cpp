/*
 * Turns a comma-separated text of NAME:WHERE:NTH:CODE items into planned faults, and a fault back
 * into such an item. The operation is a variant over file, printer and history operations, and
 * each arm overload picks out the kind its target understands. One parsed list can therefore be
 * handed to all three targets in turn.
 */
#include "support/fault_plan.h"

#include <array>
#include <charconv>

namespace renewals::testing {

namespace {

using Operation = FaultOperation;

struct OperationName {
  std::string_view name;
  Operation operation;
};

// "open" and "write" each stand here twice, so a name alone does not settle the operation; WHERE
// decides between the rows.
constexpr std::array<OperationName, 11> operation_names = {{
    {"open", FileOperation::open},
    {"read", FileOperation::read},
    {"write", FileOperation::write},
    {"sync", FileOperation::sync},
    {"close", FileOperation::close},
    {"write", PrinterOperation::write},
    {"end-job", PrinterOperation::end_job},
    {"open", HistoryOperation::open},
    {"begin-run", HistoryOperation::begin_run},
    {"commit", HistoryOperation::commit},
    {"end-run", HistoryOperation::end_run},
}};

/// What a fault's WHERE names: a file's path, the printer, or the history.
std::string_view where_of(const Operation& operation, std::string_view path_part) {
  if (std::holds_alternative<PrinterOperation>(operation)) return printer_name;
  if (std::holds_alternative<HistoryOperation>(operation)) return history_name;
  return path_part;
}

/// Whether WHERE can go with the operation: LPT1 and HISTORY name no file.
bool fits(const Operation& operation, std::string_view where) {
  // A file operation takes any path part but the two reserved names. For the others where_of gives
  // back the reserved name, so WHERE must equal it exactly.
  if (std::holds_alternative<FileOperation>(operation)) return where != printer_name && where != history_name;
  return where_of(operation, where) == where;
}

/// One decimal number of 1 to max, the whole of text.
std::optional<int> whole_number(std::string_view text, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars skips no blanks, takes no plus sign and reports overflow as an error. Comparing end
  // with the end of the text refuses trailing characters, as in "3x".
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return std::nullopt;
  return value;
}

std::optional<PlannedFault> parse_fault(std::string_view text) {
  std::array<std::string_view, 4> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto colon = text.find(':');
    // A colon must follow each of the first three fields and none may follow the last, so both too
    // few and too many fields are refused. A path part therefore cannot contain a colon.
    if ((colon == std::string_view::npos) != (i == fields.size() - 1)) return std::nullopt;
    fields[i] = text.substr(0, colon);
    text.remove_prefix(colon == std::string_view::npos ? text.size() : colon + 1);
  }
  const auto [name, where, nth_text, code_text] = fields;
  const auto nth = whole_number(nth_text, 1 << 30);
  const auto code = whole_number(code_text, 32767);
  if (where.empty() || !nth || !code) return std::nullopt;
  PlannedFault fault;
  fault.nth = *nth;
  fault.code = static_cast<ErrorCode>(*code);
  // For "write" with the printer's name, the file row matches by name but fits() refuses it, and
  // the search goes on to the printer row. A known name with the wrong WHERE, such as "sync" on
  // the printer, runs through to the empty result.
  for (const auto& [known, operation] : operation_names) {
    if (name != known || !fits(operation, where)) continue;
    fault.operation = operation;
    // Left empty for the printer and the history, whose WHERE where_of supplies again when the
    // fault is written out.
    if (std::holds_alternative<FileOperation>(operation)) fault.path_part = std::string(where);
    return fault;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<PlannedFault>> parse_faults(std::string_view text) {
  std::vector<PlannedFault> faults;
  for (;;) {
    const auto comma = text.find(',');
    // Without a comma, substr takes the whole rest. One bad item refuses the entire list, and so
    // does an empty one, which means that empty text and a trailing comma are refused.
    const auto fault = parse_fault(text.substr(0, comma));
    if (!fault) return std::nullopt;
    faults.push_back(*fault);
    if (comma == std::string_view::npos) return faults;
    text.remove_prefix(comma + 1);
  }
}

std::string fault_text(const PlannedFault& fault) {
  std::string_view name;
  for (const auto& [known, operation] : operation_names) {
    // Variants are equal only if they hold the same kind and value, so a file open is not mistaken
    // for a history open.
    if (operation == fault.operation) name = known;
  }
  const std::string_view where = where_of(fault.operation, fault.path_part);
  return std::string(name) + ":" + std::string(where) + ":" + std::to_string(fault.nth) + ":" +
         std::to_string(static_cast<int>(fault.code));
}

// Faults of other kinds are skipped, and the list's order is kept, which matters when two are due
// at the same operation. Counting starts at this call, so arm before the operations that NTH
// should count.
void arm(const std::vector<PlannedFault>& faults, FaultFileSystem& files) {
  for (const PlannedFault& fault : faults) {
    if (const auto* operation = std::get_if<FileOperation>(&fault.operation)) {
      files.fail(*operation, fault.path_part, fault.code, fault.nth);
    }
  }
}

// History faults carry no path, so only the operation, code and count are passed on.
void arm(const std::vector<PlannedFault>& faults, FaultHistory& history) {
  for (const PlannedFault& fault : faults) {
    if (const auto* operation = std::get_if<HistoryOperation>(&fault.operation)) {
      history.fail(*operation, fault.code, fault.nth);
    }
  }
}

void arm(const std::vector<PlannedFault>& faults, FaultPrinter& printer) {
  for (const PlannedFault& fault : faults) {
    if (const auto* operation = std::get_if<PrinterOperation>(&fault.operation)) {
      printer.fail(*operation, fault.code, fault.nth);
    }
  }
}

}  // namespace renewals::testing
