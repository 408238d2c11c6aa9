// Whole runs over damaged data: a tenant file cut in the middle of a record, stored numbers of
// any bit pattern, text fields holding control bytes. Nothing breaks, nothing is printed from
// invented bytes, nothing is written that the run does not write, and text reaches the printer
// with its control bytes as blanks and the screen only as glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/session.h"
#include "data/layouts.h"
#include "scenarios.h"
#include "session_office.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_terminal.h"
#include "support/office_rules.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

using test::Bytes;
using test::Office;

const std::vector<std::string>& mode1_building1() {
  static const std::vector<std::string> answers = {"1", "1", "1", "N", "ABG", "",  "01/31/27", "3", "5",
                                                   "0", "Y", "1", "0", "Y",   "R", "Y",        "E"};
  return answers;
}

// Building 1's tenant file ends in the middle of account 15's record, as while another program
// appends it. The record is not taken with zeros for its missing half: the error line shows,
// and "R" once the record is whole prints exactly what the whole file prints.
TEST(CutTenantRecord, IsRetriedUntilWholeAndNeverPrintedFromZeros) {
  Office whole;
  ASSERT_EQ(whole.run(mode1_building1()), Outcome::exit_to_menu);

  Office cut;
  const Bytes file = cut.file("A-APT.1");
  const std::size_t cut_at = 14 * data::tenant_record_length + 200;  // account 15, bytes 0-199
  ASSERT_GT(file.size(), cut_at + 256);
  cut.put("A-APT.1", Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut_at)));
  cut.terminal.answer_error_line([&](const std::string&) {
    cut.put("A-APT.1", file);  // the other program has finished writing it
    return "R";
  });
  EXPECT_EQ(cut.run(mode1_building1()), Outcome::exit_to_menu);
  EXPECT_EQ(cut.terminal.error_lines(), std::vector<std::string>{"FILE IN USE ( 57  14 ) TYPE (R)ETRY OR (E)ND"});
  EXPECT_TRUE(cut.printer.bytes() == whole.printer.bytes());
  cut.expect_intact();
}

// "E" at the cut record ends the run; a mode-3 update run writes no record, and the file
// keeps its length (the cut record is not written whole from zeros).
TEST(CutTenantRecord, EndedLeavesTheFileAsItWas) {
  for (const auto& scenario : test::scenarios()) {
    if (scenario.name != std::string("mode3_update") && scenario.name != std::string("mode1_regular")) continue;
    Office cut;
    Bytes file = cut.file("A-APT.1");
    file.resize(file.size() - 100);  // the last tenant's record loses its last 100 bytes
    cut.put("A-APT.1", file);
    cut.terminal.answer_error_line([](const std::string&) { return "E"; });
    cut.run(scenario.answers);
    EXPECT_EQ(cut.terminal.error_lines(), std::vector<std::string>{"FILE IN USE ( 57  14 ) TYPE (R)ETRY OR (E)ND"})
        << scenario.name;
    EXPECT_EQ(cut.file("A-APT.1").size(), file.size()) << scenario.name;
    cut.expect_intact("A-APT.1", file);
  }
}

// Every stored number of every tenant of building 1 replaced by one bit pattern, through a
// whole run of every mode: the exponent byte 255 with the largest and the smallest fraction,
// an exponent below the normal range, a zero exponent with garbage, negative values.
TEST(StoredNumbersOfAnyBitPattern, NeitherBreakARunNorAreStoredWrong) {
  struct Pattern {
    const char* what;
    std::uint8_t fill;      // every byte of the number
    std::uint8_t exponent;  // then its exponent byte
  };
  const Pattern patterns[] = {{"exponent 255, fraction all ones", 0xFF, 0xFF},
                              {"exponent 255, fraction zero", 0x00, 0xFF},
                              {"exponent 1", 0xA5, 0x01},
                              {"exponent 0 with garbage", 0xFF, 0x00},
                              {"negative, exponent 200", 0x80, 0xC8}};
  namespace t = data::tenant;
  const std::pair<std::size_t, std::size_t> numbers[] = {
      // offset, width of every stored number
      {t::apt_rent.offset, 8},     {t::cur_sec.offset, 8},       {t::add_sec.offset, 4},
      {t::recur_amt1.offset, 4},   {t::recur_amt2.offset, 4},    {t::park_base_rent.offset, 4},
      {t::new_apt_rent.offset, 8}, {t::park_rent1.offset, 4},    {t::new_park_rent1.offset, 4},
      {t::park_rent2.offset, 4},   {t::new_park_rent2.offset, 4}};
  for (const Pattern& pattern : patterns) {
    for (const auto& scenario : test::scenarios()) {
      Office office;
      Bytes file = office.file("A-APT.1");
      for (std::size_t record = data::first_account; record * 256 <= file.size(); ++record) {
        for (const auto& [offset, width] : numbers) {
          const std::size_t at = (record - 1) * 256 + offset;
          std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), width, pattern.fill);
          file[at + width - 1] = pattern.exponent;
        }
      }
      office.put("A-APT.1", file);
      // A number too large to be stored again goes to the error line: ended there.
      office.terminal.answer_error_line([](const std::string&) { return "E"; });
      office.run(scenario.answers);
      SCOPED_TRACE(std::string(pattern.what) + ", " + scenario.name);
      for (const std::string& line : office.terminal.error_lines())
        EXPECT_EQ(line, "FILE IN USE ( 6  18 ) TYPE (R)ETRY OR (E)ND");
      office.expect_intact("A-APT.1", file);
    }
  }
}

// Text fields holding the bytes 0 to 31 and 255: printed with the bytes that a printer takes as
// controls as blanks, every other byte unchanged; shown only as glyphs; the file keeps them.
TEST(TextFieldsWithControlBytes, ArePrintedAsBlanksAndShownSafely) {
  Office office;
  Bytes tenants = office.file("A-APT.1");
  Bytes second = office.file("B-APT.1");
  std::string name;  // the tenant's name: bytes 1 to 23 and 255 (byte 0 is the blank of the screen)
  for (int b = 1; b <= 23; ++b) name += static_cast<char>(b);
  name += '\xFF';
  const std::size_t at = 9 * data::tenant_record_length;  // account 10
  std::copy(name.begin(), name.end(),
            tenants.begin() + static_cast<std::ptrdiff_t>(at + data::tenant::tenant_name.offset));
  const std::string apt("\x00\x1b\x1f\x0d\x0a\x0c", 6);
  std::copy(apt.begin(), apt.end(), tenants.begin() + static_cast<std::ptrdiff_t>(at + data::tenant::apt_no.offset));
  office.put("A-APT.1", tenants);
  office.put("B-APT.1", second);

  const auto& typed = test::scenarios()[4];  // mode 3 typed tenant by tenant: the tenant is shown
  ASSERT_EQ(std::string(typed.name), "mode3_update_typed");
  EXPECT_EQ(office.run(typed.answers), Outcome::exit_to_menu);
  std::string printed_name(23, ' ');  // bytes 1 to 23: blanks
  printed_name += '\xFF';
  EXPECT_NE(office.printer.bytes().find(printed_name), std::string::npos) << "the name is not printed blanked";
  const std::string& printed = office.printer.bytes();
  EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                          [](char c) {
                            const auto b = static_cast<unsigned char>(c);
                            return ((b >= 1 && b <= 31) || b == 127) && b != '\r' && b != '\n' && b != '\f';
                          }),
            0)
      << "a control byte of a field reached the printer";
  const std::string transcript = office.terminal.transcript();
  EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
            0)
      << "a control byte reached the screen";
  EXPECT_NE(transcript.find("\u263A\u263B\u2665"), std::string::npos) << "bytes 1 to 3 are not shown as their glyphs";
  office.expect_intact("A-APT.1", tenants);
}

}  // namespace
}  // namespace renewals::app
