// The record layouts over any bytes: every field of every layout read with its encoding, and
// the scan's selection of a tenant record with any run parameters.
#include <cmath>
#include <span>
#include <string>

#include "data/field.h"
#include "data/layouts.h"
#include "fuzz_input.h"
#include "run/parameters.h"
#include "run/scan.h"

using namespace renewals;

namespace {

// Only the read itself matters for an int16, since every pair of bytes is a valid one and its
// value is dropped. Floating fields must decode to something finite, and text must keep its full
// width, padding included.
void read_every_field(std::span<const std::uint8_t> record, std::span<const data::FieldInfo> fields) {
  for (const data::FieldInfo& field : fields) {
    // Checked ahead of the read, as the getters are given only an offset. A field that ends
    // exactly at the record's end passes.
    if (field.offset + field.width > record.size()) fuzz::violated("a field lies inside its record");
    switch (field.encoding) {
      case data::Encoding::int16: data::get(record, data::Int16Field{field.offset}); break;
      case data::Encoding::mbf_single:
        if (!std::isfinite(data::get(record, data::SingleField{field.offset}))) fuzz::violated("a finite single");
        break;
      case data::Encoding::mbf_double:
        if (!std::isfinite(data::get(record, data::DoubleField{field.offset}))) fuzz::violated("a finite double");
        break;
      case data::Encoding::text:
        if (data::get(record, data::TextField{field.offset, field.width}).size() != field.width) {
          fuzz::violated("a text field is read at its full width");
        }
        break;
      case data::Encoding::raw: break;
    }
  }
}

}  // namespace

// The order of the reads from the input is the meaning of a stored input: parameters, tenant
// record, table record, letter record. Moving one changes what each kept input exercises.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  run::RunParameters run;
  run::Mode mode;
  const std::uint8_t rule = in.byte();
  // One byte gives two choices: 6 gives leases 2 (6 % 4) and asks_letters true (6 & 4).
  mode.selection.leases = static_cast<run::Leases>(rule % 4);
  mode.asks_letters = (rule & 4) != 0;
  run.exp_code = in.value<std::int16_t>();
  run.status_letters = std::string(in.text(in.byte() % 9));
  run.pass_letters = std::string(in.text(in.byte() % 27));

  const auto tenant_record = in.bytes<data::tenant_record_length>();
  // The same bytes are read under all three layouts, whatever kind of record they might be.
  read_every_field(tenant_record, data::tenant::fields);
  read_every_field(tenant_record, data::header::fields);
  read_every_field(tenant_record, data::second::fields);
  run::selected(run, mode, tenant_record);

  const auto table_record = in.bytes<data::building_table::record_length>();
  read_every_field(table_record, data::building_table::fields);
  read_every_field(table_record, data::charge_codes::fields);

  const auto letter_record = in.bytes<data::letter_text::record_length>();
  read_every_field(letter_record, data::letter_text::fields);
  return 0;
}
