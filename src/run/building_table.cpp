#include "run/building_table.h"

#include <array>
#include <string>

#include "data/field.h"
#include "data/file_names.h"
#include "data/layouts.h"
#include "platform/error.h"

namespace renewals::run {

void read_building_table(ask::Recovery& recovery, platform::FileSystem& files, std::string_view prefix,
                         RunParameters& run) {
  const std::string name = data::building_table_name(prefix);
  // A record that the end of the table cuts (another program may be writing it) is never
  // taken with zeros for its missing fields, and record 1, the office date and the building
  // count, must be there whole; a count below 0 is a damaged table, as a cut one is. Records
  // 3 to 5 wholly beyond the end are an empty charge-code list. "R" after any of these opens
  // the table again and reads it all from record 1: the operator may have mended it in place
  // (the bytes read before are not kept) or replaced it (the file opened before is not read).
  const auto read_record = [](platform::RecordFile& table, int recno, data::building_table::Record& record,
                              bool required) {
    const std::size_t present = table.read(recno, record);
    if ((present != 0 || required) && present < record.size()) {
      throw OperationError(ErrorCode::device_io, "record " + std::to_string(recno) + " of the building table is " +
                                                     (present == 0 ? "missing" : "cut by the end of the file"));
    }
    // Buildings are numbered from 1.
    if (recno != 1) return;
    if (const auto count = data::get(record, data::building_table::bldg_count); count < 0) {
      throw OperationError(ErrorCode::device_io,
                           "the building count " + std::to_string(count) + " of the building table is below 0");
    }
  };
  // The values are taken once every record is read: "E" at a failure takes nothing.
  data::building_table::Record header{};
  std::array<data::building_table::Record, data::charge_codes::last_record - data::charge_codes::first_record + 1>
      charge_records{};
  for (;;) {
    auto table = recovery.run(ask::Location::open_building_table, [&] {
      return files.open(name, data::building_table::record_length, platform::OpenMode::shared_read);
    });
    try {
      read_record(*table, 1, header, true);
      for (int r = data::charge_codes::first_record; r <= data::charge_codes::last_record; ++r) {
        read_record(*table, r, charge_records[static_cast<std::size_t>(r - data::charge_codes::first_record)], false);
      }
    } catch (const OperationError& error) {
      // Let go before the error line waits, so that the operator's repair finds the table
      // free; a table only read has nothing of this program's to lose.
      table.reset();
      recovery.report(ask::Location::read_building_table, error);  // returns on "R"
      continue;
    }
    recovery.run(ask::Location::read_building_table, [&] { table->close(); });
    break;
  }

  run.letter_date = data::get(header, data::building_table::letter_date);
  run.bldg_count = data::get(header, data::building_table::bldg_count);
  for (int r = data::charge_codes::first_record; r <= data::charge_codes::last_record; ++r) {
    const auto& record = charge_records[static_cast<std::size_t>(r - data::charge_codes::first_record)];
    for (int j = 1; j <= data::charge_codes::entries_per_record; ++j) {
      const auto index = static_cast<std::size_t>(data::charge_codes::entries_per_record * (r - 3) + j - 1);
      run.charge_code_entry[index] = data::get(record, data::charge_codes::entry(j));
    }
  }
}

}  // namespace renewals::run
