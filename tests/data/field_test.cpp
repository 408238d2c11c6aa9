/*
 * Checks reading and writing typed fields at fixed offsets in a record's bytes, and the tables
 * that describe the record layouts. The set tests start from a patterned record, write a field,
 * read it back and compare the bytes around it with a copy taken before. Others check that a
 * failed write changes nothing and that a field reaching past the record is refused. The last test
 * walks each layout table to show that its fields fill the record.
 */
#include "data/field.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include "data/layouts.h"
#include "platform/error.h"

namespace renewals::data {
namespace {

std::array<std::uint8_t, 256> pattern() {
  std::array<std::uint8_t, 256> r{};
  // Since 7 is odd, i * 7 takes each byte value once over 256 bytes, so no two bytes of the
  // pattern are alike and a write in the wrong place is likely to show.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
  return r;
}

// Every byte outside [offset, offset + width) is as it was.
void expect_only_changed(const std::array<std::uint8_t, 256>& before, const std::array<std::uint8_t, 256>& after,
                         std::size_t offset, std::size_t width) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i >= offset && i < offset + width) continue;
    ASSERT_EQ(before[i], after[i]) << "byte " << i;
  }
}

struct TextCase {
  std::size_t width;
  std::string value;
  // Exactly width characters: "4B" in a width of 6 gains four blanks, and "1234567" loses its last
  // character. A zero byte inside the value is kept as text and does not end it.
  std::string stored;
};
class TextFieldTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(TextFieldTest, StoresLeftJustifiedBlankFilledOrCut) {
  auto r = pattern();
  const auto before = r;
  const TextField f{10, GetParam().width};
  set(r, f, GetParam().value);
  EXPECT_EQ(get(r, f), GetParam().stored);
  EXPECT_EQ(get(r, f).size(), GetParam().width);
  expect_only_changed(before, r, 10, GetParam().width);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Field, TextFieldTest,
                         ::testing::Values(TextCase{6, "4B", "4B    "}, TextCase{6, "", "      "},
                                           TextCase{6, "123456", "123456"}, TextCase{6, "1234567", "123456"},
                                           TextCase{1, "G", "G"}, TextCase{1, "GX", "G"}, TextCase{1, "", " "},
                                           TextCase{24, "SMITH, JOHN", "SMITH, JOHN             "},
                                           TextCase{8, std::string("A\0B", 3), std::string("A\0B     ", 8)},
                                           TextCase{4, "\xB3\xC4\xDA", "\xB3\xC4\xDA "}));
// clang-format on

TEST(TextField, GetsFullWidthWithTrailingBlanksAndAnyBytes) {
  // The zeros around the text show that get does not trim or stop early: width 8 from offset 3
  // returns the six characters and two zero bytes.
  std::array<std::uint8_t, 16> r{};
  const std::string s = "AB  \x01\xFF";
  std::copy(s.begin(), s.end(), r.begin() + 3);
  EXPECT_EQ(get(r, TextField{3, 6}), s);
  EXPECT_EQ(get(r, TextField{3, 8}), s + std::string(2, '\0'));
}

TEST(Int16Field, SetsTwoBytesOnly) {
  auto r = pattern();
  const auto before = r;
  set(r, tenant::apt_lease_exp, std::int16_t{127});
  EXPECT_EQ(get(r, tenant::apt_lease_exp), 127);
  EXPECT_EQ(r[145], 127);
  // The high byte of 127. The pattern held 0x5B here, so the 0 shows that both bytes were written.
  EXPECT_EQ(r[146], 0);
  // Has to come before the next set, which changes another field of the same record.
  expect_only_changed(before, r, 145, 2);
  set(r, tenant::acct_no, std::int16_t{-2});
  EXPECT_EQ(get(r, tenant::acct_no), -2);
}

TEST(SingleField, SetsFourBytes) {
  auto r = pattern();
  const auto before = r;
  set(r, tenant::park_rent1, 100.0f);
  EXPECT_EQ(get(r, tenant::park_rent1), 100.0f);
  EXPECT_EQ(r[234], 0x00);
  EXPECT_EQ(r[235], 0x00);
  // 100 as an MBF single is 00 00 48 87, with the exponent byte last.
  EXPECT_EQ(r[236], 0x48);
  EXPECT_EQ(r[237], 0x87);
  expect_only_changed(before, r, 234, 4);
}

TEST(DoubleField, SetsEightBytes) {
  auto r = pattern();
  const auto before = r;
  set(r, tenant::apt_rent, 1250.75);
  EXPECT_EQ(get(r, tenant::apt_rent), 1250.75);
  expect_only_changed(before, r, 119, 8);
}

TEST(Field, OverflowLeavesTheRecordUnchanged) {
  auto r = pattern();
  const auto before = r;
  try {
    set(r, tenant::add_sec, std::numeric_limits<float>::infinity());
    // FAIL leaves the test at once, so a missing exception is not followed by the later checks.
    FAIL() << "no overflow";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::overflow);
  }
  try {
    set(r, tenant::new_apt_rent, 1e300);
    FAIL() << "no overflow";
  } catch (const OperationError& e) {
    EXPECT_EQ(e.code(), ErrorCode::overflow);
  }
  // Compares the whole record after both failures: the value has to be converted before any byte
  // is stored, or a partial write would show here.
  EXPECT_EQ(r, before);
}

TEST(Field, ExponentZeroReadsZero) {
  auto r = pattern();
  // The exponent is the last of the field's 8 bytes. The other seven keep the pattern, so the zero
  // result comes from the exponent alone.
  r[119 + 7] = 0;
  EXPECT_EQ(get(r, tenant::apt_rent), 0.0);
  r[157 + 3] = 0;
  EXPECT_EQ(get(r, tenant::add_sec), 0.0f);
}

TEST(Field, OutsideTheRecordIsRefused) {
  std::array<std::uint8_t, 8> r{};
  // Each of these three fields ends at byte 9 of an 8-byte record, one past the end: 4 + 5, 1 + 8
  // and 7 + 2.
  EXPECT_THROW(get(r, TextField{4, 5}), std::out_of_range);
  EXPECT_THROW(set(r, DoubleField{1}, 1.0), std::out_of_range);
  EXPECT_THROW(get(r, Int16Field{7}), std::out_of_range);
}

// The layout tables cover each record exactly, in order, without gaps or overlaps.
template <std::size_t N>
void expect_tiles(const FieldInfo (&fields)[N], std::size_t length) {
  // The offset where the next field must begin: a larger offset means a gap, a smaller one an
  // overlap.
  std::size_t at = 0;
  for (const auto& f : fields) {
    EXPECT_EQ(f.offset, at) << f.name;
    switch (f.encoding) {
      case Encoding::int16: EXPECT_EQ(f.width, 2u) << f.name; break;
      case Encoding::mbf_single: EXPECT_EQ(f.width, 4u) << f.name; break;
      case Encoding::mbf_double: EXPECT_EQ(f.width, 8u) << f.name; break;
      // The other encodings have no fixed width to check.
      default: break;
    }
    // Continues from the field's own offset, so one misplaced field does not make all later ones
    // fail too.
    at = f.offset + f.width;
  }
  // Catches a table that stops short of the record's end or runs past it.
  EXPECT_EQ(at, length);
}

TEST(Layouts, FieldTablesTileTheirRecords) {
  expect_tiles(building_table::fields, building_table::record_length);
  expect_tiles(charge_codes::fields, building_table::record_length);
  // The header, tenant and second layouts must each fill a record of the same length.
  expect_tiles(header::fields, tenant_record_length);
  expect_tiles(tenant::fields, tenant_record_length);
  expect_tiles(second::fields, tenant_record_length);
  expect_tiles(letter_text::fields, letter_text::record_length);
}

}  // namespace
}  // namespace renewals::data
