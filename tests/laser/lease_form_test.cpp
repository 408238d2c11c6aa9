// The renewal lease form in its apartment and garage variants: whole pages against the golden
// files, and the lines whose content depends on the tenant and the offer.
#include "laser/lease_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laser_fixture.h"
#include "preview/interpret.h"

namespace renewals::laser {
namespace {

using testing::blanks;
using testing::esc;
using testing::field;
using testing::plain_tenant;
using testing::printed_lines;
using testing::TenantEntry;

constexpr const char* phone = "(212) 555-0100";

// Prints lease copies from states the tests fill in directly, without the dialogues. The states
// last for a whole test, so rents and percentages set or computed by one printing are still there
// for the next.
struct LeaseFormTest : testing::LaserFixture {
  Mode4State market;
  Mode5State garage;

  /// The pages printed, split at the form feeds (the part after the last one is dropped).
  std::vector<std::string> pages() {
    // Each page keeps its closing form feed: "a\fb\fc" gives "a\f" and "b\f", and the unfinished
    // "c" is left out.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t ff; (ff = printed().find('\f', start)) != std::string::npos; start = ff + 1) {
      out.push_back(printed().substr(start, ff + 1 - start));
    }
    return out;
  }

  /// The printed line of page 1 (from 1) that begins with prefix; "" when none does.
  std::string line_starting(const std::string& prefix) {
    // With nothing printed there is no first page and at(0) throws, so an empty result means that
    // the page exists but lacks the line. Earlier output must be cleared first, or the page
    // searched is an old one.
    for (const std::string& line : printed_lines(pages().at(0))) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "";
  }

  // Selects the tenant anew and prints all copies. It does not clear the device, so a second call
  // in one test appends its pages to those of the first.
  void apartment(const TenantEntry& tenant) {
    harness->run.mode = 4;
    select(tenant);
    apartment_lease_copies(harness->printer, harness->run, harness->building, harness->tenant,
                           harness->context.second(), market);
  }
};

TEST_F(LeaseFormTest, OneYearOfferWithoutASecondName) {
  market.renew_years = 1;
  market.mkt_pct_1yr = 3;
  apartment(plain_tenant());
  testing::golden.expect("mode4-apartment-lease-one-year", printed());
}

TEST_F(LeaseFormTest, TwoYearOfferWithASecondNameAndTheMailingAddress) {
  market.renew_years = 2;
  market.mkt_pct_1yr = 3;
  market.mkt_pct_2yr = 4.5f;
  TenantEntry tenant = testing::mailing_tenant();
  // This deposit lies between the two new rents: the one-year rent of 1,271.53 is below 1,280.00
  // and asks no additional security, while the two-year rent of 1,290.05 asks 10.05.
  tenant.cur_sec = 1280.00;
  apartment(tenant);
  testing::golden.expect("mode4-apartment-lease-two-years-mailing", printed());
}

TEST_F(LeaseFormTest, GarageVariantWithTheTaxAndTheOfficeTelephone) {
  harness->run.mode = 5;
  TenantEntry tenant = testing::garage_tenant();
  tenant.addr_code = "3";
  tenant.name2_flag = "Y";
  tenant.name2 = "MARTINEZ, ROSA";
  select(tenant);
  garage.garage_rent = 150;
  // The tax is computed here because no garage dialogue runs in this test; for a rent of 150 it is
  // 27.38.
  garage.garage_tax = garage_tax(150);
  garage_lease_copies(harness->printer, harness->run, harness->building, harness->tenant, harness->context.second(),
                      garage, phone);
  testing::golden.expect("mode5-garage-lease", printed());
}

TEST_F(LeaseFormTest, ThreeCopiesEachSentWholeWithItsLabel) {
  market.mkt_pct_1yr = 3;
  apartment(plain_tenant());
  const auto copies = pages();
  ASSERT_EQ(copies.size(), 3u);
  // One write for each copy means that a page is gathered whole before it is sent, which is what
  // lets a failed copy be repeated without a torn page before it.
  EXPECT_EQ(harness->device.writes(), 3);
  const char* labels[3] = {"ORIGINAL", "  COPY", " OFFICE"};
  std::string bodies[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // The label stands in the last line of the page, after the font is selected again, and the
    // form feed follows directly.
    const std::string foot = esc("(10U") + esc("(s0p10.00h9.00v03b3T") + "\r\n" + blanks(26) + labels[i] + "\r\n\f";
    // Stops the test on a page shorter than its foot; the subtraction below is unsigned and would
    // wrap round to a huge position.
    ASSERT_GT(copies[i].size(), foot.size());
    EXPECT_EQ(copies[i].substr(copies[i].size() - foot.size()), foot) << i;
    bodies[i] = copies[i].substr(0, copies[i].size() - foot.size());
  }
  // The copies differ in their label only.
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[2], bodies[0]);
  // Each page reads the tenant's second record once.
  EXPECT_EQ(files.count(renewals::testing::FileOperation::read, "B-APT.1"), 3);
}

TEST_F(LeaseFormTest, RentsAreComputedOnTheFirstCopyAndTypedRentsPrintAsTheyStand) {
  market.renew_years = 2;
  market.mkt_pct_1yr = 3;
  market.mkt_pct_2yr = 4.5f;
  apartment(plain_tenant());
  // 1,234.50 times the single-precision factors 1.03 and 1.045, not rounded.
  EXPECT_EQ(market.new_rent_1yr, 1234.50 * static_cast<double>(1.03f));
  EXPECT_EQ(market.new_rent_2yr, 1234.50 * static_cast<double>(1.045f));
  EXPECT_EQ(line_starting("The landlord offers you a lease for "),
            "The landlord offers you a lease for " + esc("&d0D") + "(1) year at the rate of $1,271.53 per month.");

  harness->device.clear();
  // 99 stands for rents typed per tenant: the printing must then leave both new rents alone, where
  // a real percentage would overwrite them on the first copy.
  market.mkt_pct_1yr = 99;
  market.new_rent_1yr = 1500.005;
  market.new_rent_2yr = 99.01;
  apartment(plain_tenant());
  EXPECT_EQ(market.new_rent_1yr, 1500.005);
  // All pages are looked at, not just the first, since the rents are settled on the first copy and
  // the later ones must repeat them.
  for (const std::string& page : pages()) {
    // The stored rent keeps its half cent, as checked above; rounding takes place in the printed
    // amount, 1500.005 becoming 1,500.01.
    EXPECT_NE(page.find("(1) year at the rate of $1,500.01 per month."), std::string::npos);
    EXPECT_NE(page.find("(2) years at the rate of $   99.01 per month."), std::string::npos);
  }
}

TEST_F(LeaseFormTest, ZeroPercentOffersTheCurrentRent) {
  market.mkt_pct_1yr = 0;
  TenantEntry tenant = plain_tenant();
  tenant.apt_rent = 1250.75;
  tenant.cur_sec = 1200;
  apartment(tenant);
  EXPECT_EQ(market.new_rent_1yr, 1250.75);
  EXPECT_NE(printed().find("rate of $1,250.75 per month."), std::string::npos);
  // The current rent of 1,250.75 less the deposit of 1,200.00 leaves 50.75, blank-filled to the
  // eight places of "#,###.##" and underlined.
  EXPECT_NE(printed().find("in the amount of $" + esc("&d0D") + "   50.75" + esc("&d@") + "."), std::string::npos);
}

// One offer and the additional security it must print: the new rent less the deposit held, for
// each term. two_years stays empty for a one-year offer, which has no second amount.
struct SecurityCase {
  std::int16_t renew_years;
  double new_rent_1yr;
  double new_rent_2yr;
  double cur_sec;
  std::string one_year;  // the amount after the first "in the amount of $" and underline on
  std::string two_years;
};

TEST_F(LeaseFormTest, AdditionalSecurityPicturesAndTheZeroForANegativeDifference) {
  const SecurityCase cases[] = {
      // A negative difference prints the number 0 under "###.##": two blanks before 0.00.
      {1, 1100.00, 0, 1200.00, "  0.00", ""},
      // A difference of exactly 0 on the one-year line: under "#,###.##", four blanks.
      {1, 1200.00, 0, 1200.00, "    0.00", ""},
      {1, 2400.00, 0, 1200.00, "1,200.00", ""},
      {2, 1300.00, 1100.00, 1200.00, "  100.00", "  0.00"},
      {2, 1300.00, 1200.00, 1200.00, "  100.00", "  0.00"},
      {2, 1300.00, 1300.004, 1200.00, "  100.00", "100.00"},
      // The two-year amount has the narrower picture: 1,000.00 does not fit it and is printed
      // in full in the comma form, from where the picture starts.
      {2, 2200.00, 2200.00, 1200.00, "1,000.00", "1,000.00"},
  };
  for (const SecurityCase& c : cases) {
    harness->device.clear();
    market.renew_years = c.renew_years;
    // Marks the rents as typed, so that the ones of the case are used and not computed from the
    // tenant's current rent.
    market.mkt_pct_1yr = 99;
    market.new_rent_1yr = c.new_rent_1yr;
    market.new_rent_2yr = c.new_rent_2yr;
    TenantEntry tenant = plain_tenant();
    tenant.cur_sec = c.cur_sec;
    apartment(tenant);
    const std::string ul = esc("&d0D");
    const std::string off = esc("&d@");
    // The wording around the amount depends on the offer: a one-year offer ends the sentence after
    // it, a two-year offer goes on to name both choices and adds a second line.
    if (c.renew_years == 1) {
      EXPECT_EQ(line_starting("of this agreement"),
                "of this agreement additional security in the amount of $" + ul + c.one_year + off + ".")
          << c.new_rent_1yr;
      EXPECT_EQ(line_starting("year lease or"), "");
    } else {
      EXPECT_EQ(line_starting("of this agreement"), "of this agreement additional security in the amount of $" + ul +
                                                        c.one_year + off + " if you elect a one")
          << c.new_rent_1yr;
      // The two-year amount is worked out by itself: with rents of 1,300.00 and 1,100.00 and a
      // deposit of 1,200.00, the first line asks 100.00 and this one 0.00.
      EXPECT_EQ(line_starting("year lease or"), "year lease or additional security in the amount of $" + ul +
                                                    c.two_years + off + " if you elect a two year")
          << c.new_rent_2yr;
    }
  }
}

// Amounts too wide for their pictures are printed in full, with their commas and no "%",
// from where the picture starts: the rents, the security and the one-year additional security
// of 10,000 or more under "#,###.##", the two-year additional security of 1,000 or more under
// "###.##". At 99,999.99 every line still fits between the margins of the sheet, and each copy
// is one sheet.
TEST_F(LeaseFormTest, WideAmountsArePrintedInFull) {
  // Rents and deposit, then the five amounts as printed. Additional security is rent less deposit:
  // 25,000 less 12,000 gives 13,000.00, and 26,000 less 12,000 gives 14,000.00.
  struct Case {
    double new_rent_1yr, new_rent_2yr, cur_sec;
    const char *rent_1yr, *rent_2yr, *security, *one_year, *two_years;
  };
  const Case cases[] = {
      {25000, 26000, 12000, "25,000.00", "26,000.00", "12,000.00", "13,000.00", "14,000.00"},
      {2400, 2500, 1200, "2,400.00", "2,500.00", "1,200.00", "1,200.00", "1,300.00"},
      {99999.99, 99999.99, 0, "99,999.99", "99,999.99", "    0.00", "99,999.99", "99,999.99"},
  };
  const std::string ul = esc("&d0D");
  const std::string off = esc("&d@");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rent_1yr);
    harness->device.clear();
    market.renew_years = 2;
    market.mkt_pct_1yr = 99;
    market.new_rent_1yr = c.new_rent_1yr;
    market.new_rent_2yr = c.new_rent_2yr;
    TenantEntry tenant = plain_tenant();
    tenant.cur_sec = c.cur_sec;
    apartment(tenant);
    EXPECT_EQ(line_starting("The landlord offers you a lease for "),
              "The landlord offers you a lease for " + ul + "(1) year at the rate of $" + c.rent_1yr + " per month.");
    // The underline of the one-year offer is still on at the end of its line, so the two-year line
    // begins with the sequence that ends it, and the prefix has to include that sequence.
    EXPECT_EQ(
        line_starting(off + "The landlord offers you a lease for "),
        off + "The landlord offers you a lease for " + ul + "(2) years at the rate of $" + c.rent_2yr + " per month.");
    EXPECT_EQ(line_starting("Your current security"),
              "Your current security deposit is $" + ul + c.security + off + ". You will have to pay upon the signing");
    EXPECT_EQ(line_starting("of this agreement"), "of this agreement additional security in the amount of $" + ul +
                                                      c.one_year + off + " if you elect a one");
    EXPECT_EQ(line_starting("year lease or"), "year lease or additional security in the amount of $" + ul +
                                                  c.two_years + off + " if you elect a two year");
    // A percent sign would be the mark of a number too wide for its picture; the apartment form
    // has no other use for one here.
    EXPECT_EQ(printed().find('%'), std::string::npos);

    // The copies do not contain the letter set-up, which the dialogue sends in a run. It is put in
    // front so that the pages are laid out with the margin and page length they are printed under.
    const preview::Interpretation sheets =
        preview::interpret(testing::letter_setup + printed(), preview::PrinterKind::laser);
    EXPECT_EQ(sheets.sheet_count(), 3u);
    // Only messages about the right margin fail the test; other diagnostics are let through.
    for (const preview::Diagnostic& d : sheets.diagnostics) {
      EXPECT_EQ(d.message.find("right margin"), std::string::npos) << d.message;
    }
  }
}

struct AddressCase {
  std::string addr_code;
  std::string line1;
  std::string line2;
};

// Codes 1 to 5 replace the first address line with the alternative of that number and keep the
// building's second line, so "3" gives 310 WEST 83RD STREET, the third entry. Code 9 replaces both
// lines and drops the apartment number.
TEST_F(LeaseFormTest, TheAddressCodeChoosesTheLinesAndWhetherTheApartmentFollows) {
  // A building line takes 22 places, followed by two blanks and the six of the apartment number; a
  // mailing line takes 24 and stands alone.
  const std::string building1 = field("100 RIVERSIDE DRIVE", 22);
  const std::string building2 = field("NEW YORK, NY 10024", 22);
  const std::string apartment_no = "  " + field("4A", 6);
  const AddressCase cases[] = {
      {"0", building1 + apartment_no, building2},
      {" ", building1 + apartment_no, building2},
      {"X", building1 + apartment_no, building2},
      {"1", field("102 RIVERSIDE DRIVE", 22) + apartment_no, building2},
      {"3", field("310 WEST 83RD STREET", 22) + apartment_no, building2},
      {"5", field("316 WEST 83RD STREET", 22) + apartment_no, building2},
      // 6 to 8 name no stored line: the building's lines, as for 0.
      {"6", building1 + apartment_no, building2},
      {"8", building1 + apartment_no, building2},
      {"9", field("PO BOX 4411", 24), field("HOBOKEN, NJ 07030", 24)},
  };
  market.mkt_pct_1yr = 3;
  for (const AddressCase& c : cases) {
    harness->device.clear();
    TenantEntry tenant = plain_tenant();
    tenant.addr_code = c.addr_code;
    // The mailing address is filled in for all the cases, so that its absence under the other
    // codes is due to the code and not to empty fields.
    tenant.mail_addr1 = "PO BOX 4411";
    tenant.mail_addr2 = "HOBOKEN, NJ 07030";
    apartment(tenant);
    const auto lines = printed_lines(pages().at(0));
    ASSERT_GT(lines.size(), 9u);
    EXPECT_EQ(lines[6], field("GARCIA, MARIA", 24)) << "code " << c.addr_code;
    EXPECT_EQ(lines[7], c.line1) << "code " << c.addr_code;
    EXPECT_EQ(lines[8], c.line2) << "code " << c.addr_code;
  }
}

struct NameCase {
  std::string name2_flag;
  bool name2_printed;
};

// Just the capital "N" suppresses the name; a blank or a small "n" prints it. The name is stored
// in all four cases, so the flag decides and not the contents.
TEST_F(LeaseFormTest, TheSecondNameIsPrintedUnlessItsFlagIsN) {
  const NameCase cases[] = {{"N", false}, {"Y", true}, {" ", true}, {"n", true}};
  market.mkt_pct_1yr = 3;
  for (const NameCase& c : cases) {
    harness->device.clear();
    TenantEntry tenant = plain_tenant();
    tenant.name2_flag = c.name2_flag;
    tenant.name2 = "GARCIA, JUAN";
    apartment(tenant);
    const auto lines = printed_lines(pages().at(0));
    const std::string name2 = field("GARCIA, JUAN", 24);
    EXPECT_EQ(lines[7] == name2, c.name2_printed) << "flag '" << c.name2_flag << "'";
    // The search takes in the name as well, because a search for "Tenant: " alone stops at the
    // first tenant's line.
    EXPECT_EQ(line_starting("Tenant: " + name2) != "", c.name2_printed) << "flag '" << c.name2_flag << "'";
    // Without it the second tenant line ends right after "Tenant: ".
    EXPECT_EQ(line_starting("Tenant: "), "Tenant: " + field("GARCIA, MARIA", 24));
    if (!c.name2_printed) {
      EXPECT_NE(pages().at(0).find("\r\nTenant: \r\n"), std::string::npos);
    }
  }
}

TEST_F(LeaseFormTest, OneYearAndTwoYearWordingOfTheAnswerParagraph) {
  market.mkt_pct_1yr = 3;
  market.renew_years = 1;
  apartment(plain_tenant());
  EXPECT_EQ(line_starting("_______1:"),
            "_______1: I (we) the undersigned tenant(s) agree to enter into a one year renewal");
  EXPECT_EQ(line_starting("The landlord offers you a lease for " + esc("&d0D") + "(2)"), "");
  // Without this, line_starting would go on reading page 1 of the one-year printing, which still
  // stands first on the device.
  harness->device.clear();
  market.renew_years = 2;
  market.mkt_pct_2yr = 4.5f;
  apartment(plain_tenant());
  // A two-year offer leaves a blank before "year" in place of the word "one", as the term is then
  // the tenant's choice.
  EXPECT_EQ(line_starting("_______1:"),
            "_______1: I (we) the undersigned tenant(s) agree to enter into a _____year renewal");
  EXPECT_EQ(line_starting(esc("&d@") + "The landlord offers you a lease for "),
            esc("&d@") + "The landlord offers you a lease for " + esc("&d0D") +
                "(2) years at the rate of $1,290.05 per month.");
}

TEST_F(LeaseFormTest, APrinterFailureRepeatsTheCopyThatFailed) {
  market.mkt_pct_1yr = 3;
  apartment(plain_tenant());
  // A copy of the bytes is needed, since printed() refers to the device's own buffer and the next
  // line empties it.
  const std::string all = printed();
  harness->device.clear();

  // The second copy fails once; after "R" it is sent again whole and the third follows.
  harness->device.fail_after(1, ErrorCode::printer_timeout);
  harness->terminal.push_answers({"R"});
  apartment_lease_copies(harness->printer, harness->run, harness->building, harness->tenant, harness->context.second(),
                         market);
  // Equal to the undisturbed printing byte for byte: the failed attempt leaves nothing behind, and
  // the first copy is not sent twice.
  EXPECT_EQ(printed(), all);
  EXPECT_EQ(harness->recovery.reports(), 1);
  EXPECT_NE(harness->terminal.transcript().find("CHECK PRINTER."), std::string::npos);
}

}  // namespace
}  // namespace renewals::laser
