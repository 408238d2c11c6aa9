// The regular-printer letter of modes 2 and 3: the current-amount column, the new-amounts
// line, and whole pages byte for byte against golden files.
#include "nonauto/letter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/field.h"
#include "nonauto/nonauto_modes.h"
#include "nonauto/office.h"
#include "run/scan.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::nonauto {
namespace {

/// A "Y" or "N" of a table of cases as the flag it sets.
bool yes(const char* answer) { return std::string_view(answer) == "Y"; }

using testing::MemoryFileSystem;
using testing::RunHarness;

// ---------------------------------------------------------------------------------------
// The current-amount column.

/// The items printed down the column for one tenant, from CURRENT-ITEM 1.
std::vector<std::string> column(const CurrentAmounts& amounts) {
  // Four calls are made for three possible items. The call moves current_item past the items it
  // leaves out, so the later ones close up and the empty strings come last; the number stops at 4
  // whatever was left out.
  std::vector<std::string> items;
  int current_item = 1;
  for (int line = 0; line < 4; ++line) items.push_back(next_current_item(amounts, current_item));
  EXPECT_EQ(current_item, 4);
  return items;
}

/// The letter of mode 2 (the automatic one) or mode 3.
LetterStyle style_of(int mode) { return mode == 2 ? LetterStyle::automatic : LetterStyle::non_automatic; }

// The starting point of the cases: all three items are due in either mode, and each case then
// takes away or alters what it is about. One multiplier is already 0, which shows that the other
// is enough for mode 3 to print the security.
CurrentAmounts all_amounts(int mode) {
  CurrentAmounts amounts;
  amounts.style = style_of(mode);
  amounts.cur_apt_rent = 1234.5;
  amounts.cur_park_rent = 155;
  // The third decimal is there for the rounding: 12345.678 prints as 12,345.68.
  amounts.cur_sec_amt = 12345.678;
  amounts.apt_lease_expires = true;
  amounts.garage_lease_expires = true;
  amounts.include_garage = true;
  amounts.apt_sec_mult = 1.5f;
  amounts.park_sec_mult = 0;
  return amounts;
}

/// all_amounts(mode) with change made to it.
template <class Change>
CurrentAmounts all_amounts(int mode, Change change) {
  // The change is made to a fresh set of amounts, so no case affects another.
  CurrentAmounts amounts = all_amounts(mode);
  change(amounts);
  return amounts;
}

// Each item is a label of 17 characters and an amount set to the right in 9, which keeps the
// amounts under one another: " 1,234.50", "   155.00", "12,345.68".
const std::string apt_item = "CURRENT APT RENT: 1,234.50";
const std::string gar_item = "CURRENT GAR-RENT:   155.00";
const std::string sec_item = "CURRENT SECURITY:12,345.68";

TEST(CurrentAmountColumn, Variants) {
  // The items are listed in the order of the calls, so an item left out appears as the next one
  // moved up and one more empty string at the end.
  struct Case {
    const char* what;
    CurrentAmounts amounts;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"all three items, then nothing", all_amounts(2), {apt_item, gar_item, sec_item, ""}},
      {"only the garage lease expires: the column starts with the garage rent",
       all_amounts(2, [](CurrentAmounts& a) { a.apt_lease_expires = false; }),
       {gar_item, sec_item, "", ""}},
      {"no apartment rent",
       all_amounts(2, [](CurrentAmounts& a) { a.cur_apt_rent = 0; }),
       {gar_item, sec_item, "", ""}},
      {"mode 2 without the garage",
       all_amounts(2, [](CurrentAmounts& a) { a.include_garage = false; }),
       {apt_item, sec_item, "", ""}},
      {"mode 3 shows the garage rent whatever INCLUDE-GARAGE holds",
       all_amounts(3, [](CurrentAmounts& a) { a.include_garage = false; }),  // not consulted in mode 3
       {apt_item, gar_item, sec_item, ""}},
      {"garage lease of another month",
       all_amounts(2, [](CurrentAmounts& a) { a.garage_lease_expires = false; }),
       {apt_item, sec_item, "", ""}},
      {"no parking rent", all_amounts(2, [](CurrentAmounts& a) { a.cur_park_rent = 0; }), {apt_item, sec_item, "", ""}},
      {"mode 3 with both multipliers 0: no security",
       all_amounts(3,
                   [](CurrentAmounts& a) {
                     // The current security is still 12,345.678 here: in mode 3 it is the two
                     // multipliers, not the amount held, that decide whether it is shown.
                     a.apt_sec_mult = 0;
                     a.park_sec_mult = 0;
                   }),
       {apt_item, gar_item, "", ""}},
      {"mode 2 always shows the security",
       all_amounts(2,
                   [](CurrentAmounts& a) {
                     // The same zeros as in the mode 3 case above, but in mode 2 they do not take
                     // the security away.
                     a.apt_sec_mult = 0;
                     a.park_sec_mult = 0;
                   }),
       {apt_item, gar_item, sec_item, ""}},
      {"mode 3 with a recurring set-up: the charge instead of the garage rent",
       all_amounts(3,
                   [](CurrentAmounts& a) {
                     // The garage rent of 155 is still set, yet the charge takes its place as the
                     // second item. The label is "CUR-" and the name, and the 25 is set to the
                     // right like the other amounts.
                     a.recur_setup = true;
                     a.recur_name = "STORAGE ROOM";
                     a.cur_recur = 25;
                   }),
       {apt_item, "CUR-STORAGE ROOM:    25.00", sec_item, ""}},
      {"mode 2 never shows a recurring charge",
       // Only a mode-3 run has a recurring set-up.
       all_amounts(2,
                   [](CurrentAmounts& a) {
                     // The second item stays the garage rent, because the set-up is looked at only
                     // for the letter of mode 3.
                     a.recur_setup = true;
                     a.recur_name = "STORAGE ROOM";
                   }),
       {apt_item, gar_item, sec_item, ""}},
      {"amounts beyond the column's picture are printed in full",
       all_amounts(2,
                   [](CurrentAmounts& a) {
                     // 123,456.78 and 100,000.00 take ten characters and push the item one column
                     // wider; 99,999.99 just fills the nine.
                     a.cur_apt_rent = 123456.78;
                     a.cur_park_rent = 99999.99;
                     a.cur_sec_amt = 100000;
                   }),
       {"CURRENT APT RENT:123,456.78", "CURRENT GAR-RENT:99,999.99", "CURRENT SECURITY:100,000.00", ""}},
      {"nothing at all",
       all_amounts(3,
                   [](CurrentAmounts& a) {
                     // The security amount is left as it was. With both rents and both multipliers
                     // at 0, none of the three items is due in mode 3.
                     a.cur_apt_rent = 0;
                     a.cur_park_rent = 0;
                     a.apt_sec_mult = 0;
                     a.park_sec_mult = 0;
                   }),
       {"", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(column(c.amounts), c.items) << c.what;
}

TEST(GarageLeaseExpires, ItsOwnDateOrTheApartmentsWhenNoneIsRecorded) {
  // A lease's end is held as month * 100 + year, so 127 is January 2027 and 1226 is December 2026.
  // Such codes can be tested for equality but do not sort by date: 1226 is the earlier month here
  // and the larger number.
  struct Case {
    const char* what;
    std::int16_t park_lease_exp;
    // The field may hold two blank characters instead of a number. Read as a 16-bit integer they
    // are 8224 and not 0, so they need a case of their own, with the same outcome as 0.
    bool blanks;
    std::int16_t apt_lease_exp;
    bool expires;
  };
  const Case cases[] = {
      {"its own date", 127, false, 1226, true},
      {"another month", 227, false, 127, false},
      {"0 with the apartment lease expiring", 0, false, 127, true},
      {"0 with the apartment lease of another month", 0, false, 1226, false},
      {"two blanks with the apartment lease expiring", 0, true, 127, true},
      {"two blanks with the apartment lease of another month", 0, true, 1226, false},
  };
  for (const Case& c : cases) {
    test::TenantEntry entry = test::tenant();
    entry.park_lease_exp = c.park_lease_exp;
    entry.apt_lease_exp = c.apt_lease_exp;
    data::TenantFileRecord record = test::tenant_record(entry);
    // Must follow the building of the record, which has stored a 0 in these two bytes; the blanks
    // then replace it.
    if (c.blanks) data::set(record, data::TextField{230, 2}, "  ");
    EXPECT_EQ(garage_lease_expires(record, 127), c.expires) << c.what;
  }
}

// ---------------------------------------------------------------------------------------
// Whole letters through the scan.

/// An office of building 5 in memory, with modes 2 and 3 installed; a run is set up by hand
/// (as its dialogue would leave it) and scanned.
struct LetterFixture : ::testing::Test {
  // Declared before the harness that is built over it, so that it is destroyed later.
  MemoryFileSystem files;
  std::unique_ptr<RunHarness> harness;
  // Holds only two rows here, mode 2 at index 0 and mode 3 at index 1, and is filled anew by each
  // print().
  run::ModeTable table;
  Mode2State mode2;
  Mode3State mode3;
  // A test sets the options, and mode3.parameters for mode 3, before it calls print(), since the
  // letters are printed within that call.
  newyork::RenewalOptions options;
  test::BuildingEntry building = test::building();

  LetterFixture() {
    building.bldg = 5;
    // Without the room reserved, a later push_back could move the entries and leave a test writing
    // through a dead reference. A test may hold at most 16 tenants for this to work. clear() keeps
    // the room but ends the entries themselves.
    building.tenants.reserve(16);  // add() hands out references that must stay valid
  }

  /// Accounts 10 and 11 whose leases expire in another month, so that the building's first
  /// selected tenant is account 12.
  void two_tenants_of_another_month() {
    for (std::int16_t acct : {10, 11}) {
      test::TenantEntry other = test::tenant();
      other.acct = acct;
      // December 2026, while the run is for January 2027, so both are passed over by the scan.
      other.apt_lease_exp = 1226;
      building.tenants.push_back(other);
    }
  }

  /// Scans building 5 in mode (2 or 3) and returns what was printed. The mode-2 percentages
  /// and the mode-3 parameters are set as their dialogues would leave them.
  std::string print(int mode, float pct_1yr = 0, float pct_2yr = 0) {
    // The files are written from building at this point: changes to a tenant count only if they
    // are made before the call, and a second call picks up the changes made since the first.
    testing::put_files(files, testing::office_files("office/", test::office(5, {building}, {{'B', "STORAGE ROOM"}})));
    // A new harness for each call, so that the bytes returned are those of this run alone.
    harness = std::make_unique<RunHarness>("office/", files);
    harness->start();
    table = {automatic_mode(mode2, options), non_automatic_mode(mode3, options)};
    run::RunParameters& run = harness->run;
    run.mode = static_cast<std::int16_t>(mode);
    // From and through the same building, and from account 0, so that all of its tenants are
    // considered.
    run.bldg = 5;
    run.thru_bldg = 5;
    run.start_acct = 0;
    // Both status codes that the tests use must be let through: "G" is that of the tenant who has
    // only a garage.
    run.status_letters = "AG";
    run.pass_letters = "";
    run.expire_date = "01/31/27";
    // The three codes belong together and are month * 100 + year: the leases end in January 2027
    // (127), the renewal starts the month after (227), and a renewal of one year ends in January
    // 2028 (128).
    run.exp_code = 127;
    run.renew_exp_code = 128;
    run.renew_start_code = 227;
    run.pct_1yr = pct_1yr;
    run.pct_2yr = pct_2yr;
    // Has to come before the scan, whose letters print this text. In a run started from the menu
    // the dialogue does this.
    open_run_letter_text(harness->recovery, harness->files, harness->context.prefix, mode, harness->open);
    // The mode number less 2 gives the row of the two-row table.
    run::scan(harness->context, table[static_cast<std::size_t>(mode - 2)]);
    // The job is ended before the bytes are taken, so that the result covers the whole job.
    harness->printer.end_job();
    return harness->device.bytes();
  }

  // Puts in a tenant with the standard values and returns the stored entry, so that a test can
  // change the fields it cares about in place. The changes must be made before print().
  test::TenantEntry& add(std::int16_t acct, const char* apt_no, const char* name) {
    test::TenantEntry entry = test::tenant();
    entry.acct = acct;
    entry.apt_no = apt_no;
    entry.tenant_name = name;
    building.tenants.push_back(entry);
    return building.tenants.back();
  }
};

TEST_F(LetterFixture, Mode2BuildingAddressTwoOptions) {
  // They come before account 12, so the first letter belongs to a tenant who is not the first of
  // the building.
  two_tenants_of_another_month();
  test::TenantEntry& entry = add(12, "1A", "JOHN SMITH");
  entry.apt_rent = 1000;
  entry.cur_sec = 900;
  entry.park_rent1 = 75;
  // The garage lease has an end of its own here, the month of the run, so the garage is part of
  // this renewal.
  entry.park_lease_exp = 127;
  options.include_garage = true;
  options.apt_sec_mult = 1.5f;
  options.park_sec_mult = 1;
  // Both percentages are above 0, which gives the letter its two options, of one year and of two.
  test::golden.expect("mode2-building-address-two-options", print(2, 4.5f, 7.0f));
}

TEST_F(LetterFixture, Mode2MailingAddressSecondNameOneOption) {
  test::TenantEntry& entry = add(10, "2B", "MARY JONES");
  // With code "9" the address comes from the two mailing lines below, not from the building.
  entry.addr_code = "9";
  entry.name2_flag = "Y";
  entry.name2 = "ROBERT JONES";
  entry.mail_addr1 = "PO BOX 77";
  entry.mail_addr2 = "BROOKLYN NY 11201";
  entry.apt_rent = 850.50;
  entry.cur_sec = 850.50;
  entry.park_rent1 = 60;
  entry.park_lease_exp = 0;  // no garage date: the garage lease goes with the apartment's
  options.include_garage = false;
  options.apt_sec_mult = 2;
  options.park_sec_mult = 0;
  // The percentage for two years is 0, so only the option of one year is offered.
  test::golden.expect("mode2-mailing-address-second-name-one-option", print(2, 3.0f, 0));
}

TEST_F(LetterFixture, Mode3ApartmentAndParkingWithSecurity) {
  test::TenantEntry& entry = add(10, "3C", "ANN LEE");
  entry.apt_rent = 1000;
  entry.cur_sec = 1000;
  // The parking rent is the sum of the two amounts, 155.00; raised by 10 percent it becomes
  // 170.50. The apartment rent goes from 1,000.00 to 1,050.00.
  entry.park_rent1 = 75;
  entry.park_rent2 = 80;
  entry.park_lease_exp = 127;
  mode3.parameters.update_flag = false;
  mode3.parameters.apt_rent_pct = 5;
  mode3.parameters.park_rent_pct = 10;
  options.apt_sec_mult = 1.5f;
  options.park_sec_mult = 1;
  test::golden.expect("mode3-apartment-and-parking-with-security", print(3));
}

TEST_F(LetterFixture, Mode3RecurringChargeAlternateAddress) {
  test::TenantEntry& entry = add(10, "4D", "PAUL KING");
  entry.addr_code = "3";
  entry.name2_flag = "Y";
  entry.name2 = "SUSAN KING";
  entry.apt_rent = 1000;
  entry.cur_sec = 1000;
  // The charge of the run, "B", stands second behind another one, so it has to be found by its
  // code and not by its place. Its 25.00 raised by 10 percent is 27.50.
  entry.recur_code1 = "A";
  entry.recur_amt1 = 10;
  entry.recur_code2 = "B";
  entry.recur_amt2 = 25;
  mode3.parameters.update_flag = false;
  mode3.parameters.apt_rent_pct = 0;
  mode3.parameters.park_rent_pct = 0;
  mode3.parameters.recur_setup = true;
  mode3.parameters.recur_code = "B";
  mode3.parameters.recur_name = "STORAGE ROOM";
  mode3.parameters.recur_pct = 10;
  options.apt_sec_mult = 0;
  options.park_sec_mult = 0;
  test::golden.expect("mode3-recurring-charge-alternate-address", print(3));
}

// A garage tenant whose parking rent is not increased, in a run without a recurring charge or
// security: nothing to offer, so no letter at all (not a letter whose offer line is empty).
TEST_F(LetterFixture, Mode3GarageTenantNothingNewGetsNoLetter) {
  test::TenantEntry& entry = add(10, "G1", "CAR OWNER");
  entry.status_code = "G";
  entry.addr_code = "9";
  entry.mail_addr1 = "12 GARAGE LANE";
  entry.mail_addr2 = "QUEENS NY 11101";
  entry.apt_rent = 0;
  entry.apt_lease_exp = 0;
  entry.cur_sec = 100;
  entry.park_rent1 = 80;
  entry.park_lease_exp = 127;
  mode3.parameters.update_flag = false;
  mode3.parameters.apt_rent_pct = 5;
  mode3.parameters.park_rent_pct = 0;
  options.apt_sec_mult = 0;
  options.park_sec_mult = 0;
  EXPECT_EQ(print(3), "");
  // The same tenant with its parking rent raised gets its letter.
  mode3.parameters.park_rent_pct = 5;
  EXPECT_NE(print(3).find("PARK-RENT: 84.00"), std::string::npos);
}

// The letter text is laid out at a run's first letter and copied into the others: a later
// letter is byte for byte what a run printing that tenant alone prints. The first tenant's
// letter ends at another column than the second's starts from (a second name, two options
// against one), in both modes.
TEST_F(LetterFixture, EveryLetterOfARunPrintsTheLetterTextAsARunOfItsOwn) {
  for (const int mode : {2, 3}) {
    // Removes the tenants of the mode before, or the run meant to print one tenant alone would
    // print more.
    building.tenants.clear();
    test::TenantEntry& later = add(11, "5E", "LATER TENANT");
    later.apt_rent = 700;
    later.cur_sec = 700;
    mode3.parameters.update_flag = false;
    mode3.parameters.apt_rent_pct = 5;
    options.apt_sec_mult = 1;
    // Only mode 2 has a second percentage. It gives this tenant two options to print in that mode.
    const std::string alone = print(mode, 4.0f, mode == 2 ? 6.0f : 0);
    // Added after account 11 but printed before it: the comparison below relies on account 11's
    // letter being the last of the run. The reference to the later tenant stays good because of
    // the room reserved.
    test::TenantEntry& first = add(10, "1A", "FIRST TENANT");
    first.name2_flag = "Y";
    first.name2 = "SECOND NAME";
    first.apt_rent = 1234.56;
    first.cur_sec = 99;
    const std::string both = print(mode, 4.0f, mode == 2 ? 6.0f : 0);
    // Stops the test if the longer run printed no more than the shorter one; the subtraction below
    // would otherwise wrap round or compare a run with itself.
    ASSERT_GT(both.size(), alone.size()) << "mode " << mode;
    // The end of the longer run, as long as the single letter, must be that letter, so nothing of
    // the first tenant's layout may carry over into the second.
    EXPECT_EQ(both.substr(both.size() - alone.size()), alone) << "mode " << mode;
    // Shows that the first tenant's letter was really printed, with its second name.
    EXPECT_NE(both.find("SECOND NAME"), std::string::npos) << "mode " << mode;
  }
}

/// The line of the printed page that begins with text.
std::string printed_line(const std::string& page, const std::string& text) {
  // The line break before the text ties the match to the start of a line, so the same words within
  // a line do not count; the very first line of a page cannot be found this way. The result has
  // neither line break. A line without one at its end is returned up to the end of the page.
  const auto at = page.find("\r\n" + text);
  // A text that cannot be a printed line, so the comparison fails and its message names what was
  // looked for.
  if (at == std::string::npos) return "(no line " + text + ")";
  return page.substr(at + 2, page.find("\r\n", at + 2) - at - 2);
}

TEST_F(LetterFixture, NewAmountsLineVariants) {
  struct Case {
    const char* what;
    float apt_rent_pct, park_rent_pct, apt_sec_mult, park_sec_mult;
    const char* recur_setup;
    float recur_pct, cur_recur;
    std::string line;
  };
  // The rent is 1,000, the parking rent 75 + 80 = 155 and the security held 1,500. In the first
  // case 1 * 1,050 is less than 1,500, so no additional security is printed; in the last, 2 *
  // 1,000 - 1,500 leaves 500. Of the charges, 0.05 raised by 1 percent is 0.0505, which is printed
  // nowhere, and 0.50 raised by 10 percent is 0.55.
  const Case cases[] = {
      {"apartment and parking, no security left over", 5, 10, 1, 0, "N", 0, 0,
       "* NEW APT-RENT:1,050.00   PARK-RENT:170.50   "},
      {"a recurring charge that becomes 0.05 or less shows neither it nor a parking part", 0, 0, 0, 0, "Y", 1, 0.05f,
       "* NEW APT-RENT:1,000.00   "},
      {"a recurring charge above 0.05", 0, 0, 0, 0, "Y", 10, 0.50f,
       "* NEW APT-RENT:1,000.00   STORAGE ROOM:    0.55   "},
      {"a tenant without the charge", 0, 0, 0, 0, "Y", 10, 0, "* NEW APT-RENT:1,000.00   "},
      {"security alone", 0, 0, 2, 0, "N", 0, 0, "* NEW APT-RENT:1,000.00    ADDITIONAL SECURITY:500.00"},
  };
  for (const Case& c : cases) {
    // The reference below is to a new entry in each round; the one of the round before ends here.
    building.tenants.clear();
    test::TenantEntry& entry = add(10, "5E", "EVE ADAMS");
    entry.apt_rent = 1000;
    entry.cur_sec = 1500;
    entry.park_rent1 = 75;
    entry.park_rent2 = 80;
    entry.park_lease_exp = 127;
    // A tenant without the charge still has one, of 9.00 under another code, so the line shows
    // that only the code of the run is looked for.
    entry.recur_code1 = c.cur_recur != 0 ? "B" : "C";
    entry.recur_amt1 = c.cur_recur != 0 ? c.cur_recur : 9;
    // Begins from the defaults in each round, so that no percentage or recurring set-up of the
    // case before remains.
    mode3.parameters = Mode3Parameters{};
    mode3.parameters.apt_rent_pct = c.apt_rent_pct;
    mode3.parameters.park_rent_pct = c.park_rent_pct;
    mode3.parameters.recur_setup = yes(c.recur_setup);
    mode3.parameters.recur_code = "B";
    mode3.parameters.recur_name = "STORAGE ROOM";
    mode3.parameters.recur_pct = c.recur_pct;
    options.apt_sec_mult = c.apt_sec_mult;
    options.park_sec_mult = c.park_sec_mult;
    EXPECT_EQ(printed_line(print(3), "* NEW "), c.line) << c.what;
  }
}

// The amounts of the new-amounts line too wide for their pictures are printed in full, with
// their commas and no "%": the new apartment rent and recurring amount from 10,000, the new
// parking rent and the additional security from 1,000.
TEST_F(LetterFixture, WideNewAmountsArePrintedInFull) {
  struct Case {
    const char* what;
    double apt_rent, cur_sec;
    float park_rent1, park_rent2;
    float apt_rent_pct, park_rent_pct, apt_sec_mult;
    float cur_recur;  // 0: no recurring set-up
    std::string line;
  };
  // The amounts follow from the figures given: 20,000 and 5 percent make 21,000; 750 + 800 = 1,550
  // and 10 percent make 1,705; 10,000 and 10 percent make 11,000. The additional security is the
  // multiplier times the new rent less the security held: 1.5 * 2,340 - 2,500 = 1,010, and 3 *
  // 9,000 - 1,000 = 26,000.
  const Case cases[] = {
      {"rent 2,250 to 2,340 with security 1.5: additional security 1,010.00", 2250, 2500, 0, 0, 4, 0, 1.5f, 0,
       "* NEW APT-RENT:2,340.00    ADDITIONAL SECURITY:1,010.00"},
      {"a new apartment rent of 10,000 or more", 20000, 0, 0, 0, 5, 0, 0, 0, "* NEW APT-RENT:21,000.00   "},
      {"a new parking rent of 1,000 or more", 1000, 0, 750, 800, 0, 10, 0, 0,
       "* NEW APT-RENT:1,000.00   PARK-RENT:1,705.00   "},
      {"a new recurring amount of 10,000 or more", 1000, 0, 0, 0, 0, 0, 0, 10000,
       "* NEW APT-RENT:1,000.00   STORAGE ROOM:11,000.00   "},
      {"an additional security of 10,000 or more", 9000, 1000, 0, 0, 0, 0, 3, 0,
       "* NEW APT-RENT:9,000.00    ADDITIONAL SECURITY:26,000.00"},
  };
  for (const Case& c : cases) {
    building.tenants.clear();
    test::TenantEntry& entry = add(10, "5E", "EVE ADAMS");
    entry.apt_rent = c.apt_rent;
    entry.cur_sec = c.cur_sec;
    entry.park_rent1 = c.park_rent1;
    entry.park_rent2 = c.park_rent2;
    entry.park_lease_exp = 127;
    entry.recur_code1 = "B";
    // The code is there in every case, but with an amount of 0 where the case has no charge; the
    // set-up is then off as well.
    entry.recur_amt1 = c.cur_recur;
    mode3.parameters = Mode3Parameters{};
    mode3.parameters.apt_rent_pct = c.apt_rent_pct;
    mode3.parameters.park_rent_pct = c.park_rent_pct;
    mode3.parameters.recur_setup = c.cur_recur != 0;
    mode3.parameters.recur_code = "B";
    mode3.parameters.recur_name = "STORAGE ROOM";
    mode3.parameters.recur_pct = 10;
    options.apt_sec_mult = c.apt_sec_mult;
    // Keeps the parking rent out of the additional security, which then depends on the apartment
    // rent alone.
    options.park_sec_mult = 0;
    const std::string page = print(3);
    EXPECT_EQ(printed_line(page, "* NEW "), c.line) << c.what;
    // The whole page is searched, not only the line compared above, so an amount marked as too
    // wide anywhere in the letter is noticed.
    EXPECT_EQ(page.find('%'), std::string::npos) << c.what;
  }
}

// The option line of the automatic letter: a new garage rent of 10,000 or more under
// "#,###.##" is printed in full and ends before the additional security's column.
TEST_F(LetterFixture, AWideNewGarageRentIsPrintedInFull) {
  test::TenantEntry& entry = add(10, "1A", "JOHN SMITH");
  entry.apt_rent = 1000;
  entry.cur_sec = 900;
  entry.park_rent1 = 10000;
  entry.park_lease_exp = 127;
  options.include_garage = true;
  options.apt_sec_mult = 1.5f;
  options.park_sec_mult = 1;
  // One option of 5 percent. The rent becomes 1,050 and the garage rent 10,500; the security is
  // 1.5 * 1,050 + 1 * 10,500 = 12,075, less the 900 held, which leaves 11,175.
  const std::string page = print(2, 5, 0);
  // Column 23 the percentage, 30 the new rent, 41 the new garage rent, 53 the additional
  // security, 66 the full stops.
  EXPECT_EQ(printed_line(page, "  A: ONE YEAR AT"), std::string(2, ' ') + "A: ONE YEAR AT" + std::string(6, ' ') +
                                                        " 5 " + std::string(4, ' ') + " 1,050.00" +
                                                        std::string(2, ' ') + "10,500.00" + std::string(3, ' ') +
                                                        "11,175.00" + std::string(4, ' ') + "..........");
  // The percentage is printed as a bare number, so a "%" on the page could only come from an
  // amount that did not fit.
  EXPECT_EQ(page.find('%'), std::string::npos);
}

TEST_F(LetterFixture, AddressCodesWithoutAStoredLineGetTheBuildingsLines) {
  // A blank is among the codes, as is a letter: each of them must end in the same address as the
  // building's own.
  for (const char* code : {"6", "7", "8", "X", " "}) {
    building.tenants.clear();
    test::TenantEntry& entry = add(10, "6F", "FRED BROWN");
    entry.addr_code = code;
    options.apt_sec_mult = 1;
    const std::string page = print(3);
    // The name and apartment number are looked for at the start of a line, and the two address
    // lines likewise, so text further along a line does not satisfy the test.
    EXPECT_NE(page.find("\r\n  FRED BROWN                6F    "), std::string::npos)
        << "code " << code << ": the apartment number";
    EXPECT_NE(page.find("\r\n  100 MAIN STREET       "), std::string::npos) << "code " << code;
    EXPECT_NE(page.find("\r\n  NEW YORK NY 10001     "), std::string::npos) << "code " << code;
  }
}

}  // namespace
}  // namespace renewals::nonauto
