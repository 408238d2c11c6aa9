#include "laser/lease_form.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ask/answers.h"
#include "data/field.h"
#include "data/layouts.h"
#include "format/picture.h"
#include "format/plain.h"
#include "printer/pcl.h"
#include "run/letter.h"
#include "run/offer.h"

namespace renewals::laser {

namespace {

namespace tenant = data::tenant;
namespace second = data::second;
namespace pcl = printer::pcl;

enum class Variant { apartment, garage };

using Form = run::Letter;

/// What one page prints besides the tenant and the building.
struct PageValues {
  Variant variant;
  Mode4State* market = nullptr;        // apartment variant
  const Mode5State* garage = nullptr;  // garage variant
  std::string_view phone;              // garage variant
  run::Offer* offer = nullptr;         // where the amounts offered go
};

/// The two address lines of the form and whether the apartment follows the first.
struct FormAddress {
  std::string line1;
  std::string line2;
  bool apartment_follows = true;
};

/// Code 9 the mailing lines without the apartment; 1 to 5 ALT-ADDR(code) over BLDG-ADDR2;
/// 0, a character that is not a digit, and 6 to 8 (which name no stored line) the building's
/// lines.
FormAddress form_address(const Form& form, const data::TenantFileRecord& second_record) {
  const std::string code = data::get(form.tenant.record, tenant::addr_code);
  const int digit = code.size() == 1 && code[0] >= '0' && code[0] <= '9' ? code[0] - '0' : 0;
  const run::BuildingValues& building = form.building;
  if (digit == 9) {
    return {data::get(second_record, second::mail_addr1), data::get(second_record, second::mail_addr2), false};
  }
  if (digit >= 1 && digit <= 5) return {building.alt_addr(digit), building.bldg_addr2, true};
  return {building.bldg_addr1, building.bldg_addr2, true};
}

/// Step 2 of the form: the offered rents, computed on the first copy unless typed.
void offer_rents(const run::SelectedTenant& tenant, Mode4State& market, int copy_no) {
  if (copy_no > 1 || market.mkt_pct_1yr == ask::stop_answer) return;
  const double rent = tenant.cur_apt_rent;
  const float factor_1yr = (market.mkt_pct_1yr + 100.0f) / 100.0f;
  market.new_rent_1yr = rent * static_cast<double>(factor_1yr);
  if (market.renew_years != 1) {
    const float factor_2yr = (market.mkt_pct_2yr + 100.0f) / 100.0f;
    market.new_rent_2yr = rent * static_cast<double>(factor_2yr);
  }
}

/// Step 3: the additional security of a term; a negative difference prints the number 0 under
/// "###.##", a difference of 0 or more under the term's own picture.
std::string additional_security(double new_rent, double cur_sec_amt, std::string_view pic, run::Offer* offer,
                                history::Offered item) {
  const double difference = new_rent - cur_sec_amt;
  if (difference < 0) return std::move(run::offered(offer, item, 0, format::pic_3_2)).str();
  return std::move(run::offered(offer, item, difference, pic)).str();
}

/// The sheet under the laser letter set-up. Its reset leaves the top margin at 1/2 inch, below
/// which a letter sheet holds 63 lines at 6 lines per inch; the 66-line text length that the
/// set-up asks for does not fit below that margin and the printer ignores it, so the 64th line
/// end of a page goes on to the next sheet. The 63rd line lies in the strip of 1/6 inch at the
/// foot of the sheet that a laser printer leaves unprinted: line 62 is the lowest on which the
/// copy label prints.
constexpr int lowest_label_line = 62;
/// The empty lines between the owner's line and the label's font line, where they fit.
constexpr int lines_above_label = 3;

class Page {
 public:
  Page(const Form& form, const PageValues& values) : form_(form), out_(form.out), values_(values) {}

  /// The page up to the owner's line, with the second per-building record read for it.
  /// Returns the line ends it sent.
  int body(int copy_no, const data::TenantFileRecord& second_record);
  /// The empty lines, the label's font line, the copy label and the form feed that end a
  /// page whose body sent body_lines line ends. Three empty lines follow the owner's line,
  /// fewer where three would put the label below lowest_label_line: each page is one sheet
  /// and nothing above the label moves.
  void label(std::string_view copy_label, int body_lines);

 private:
  bool apartment() const { return values_.variant == Variant::apartment; }
  void end_line() {
    out_.end_line();
    ++lines_;
  }
  void line(std::string_view text) {
    out_.text(text);
    end_line();
  }
  void empty_line() { end_line(); }
  void underline_on() { out_.escape(pcl::underline_on); }
  void underline_off() { out_.escape(pcl::underline_off); }
  void offers(int copy_no);
  void security();

  const Form& form_;
  printer::Printer& out_;
  const PageValues& values_;
  int lines_ = 0;  // line ends sent by the body being printed
};

int Page::body(int copy_no, const data::TenantFileRecord& second_record) {
  lines_ = 0;
  const data::TenantFileRecord& record = form_.tenant.record;
  const run::BuildingValues& building = form_.building;
  const run::RunParameters& run = form_.run;
  const std::string apt_no = data::get(record, tenant::apt_no);
  const std::string tenant_name = data::get(record, tenant::tenant_name);
  const bool has_name2 = form_.tenant.has_name2();

  // The title in the title font; the garage title line also carries the body font.
  empty_line();
  out_.escape(pcl::symbol_set_pc8);
  out_.escape(pcl::font_helvetica_title);
  end_line();
  if (apartment()) {
    line("RENEWAL LEASE FORM");
  } else {
    out_.text("GARAGE RENEWAL LEASE");
  }
  out_.escape(pcl::symbol_set_pc8);
  out_.escape(pcl::font_pitch13_5);
  end_line();
  line(run.letter_date);
  empty_line();

  // The tenant's name and address.
  const std::string name2 = data::get(second_record, data::second::name2);
  line(tenant_name);
  if (has_name2) line(name2);
  const FormAddress address = form_address(form_, second_record);
  out_.text(address.line1);
  if (address.apartment_follows) out_.text("  " + apt_no);
  end_line();
  line(address.line2);
  empty_line();

  out_.text("Re:" + building.bldg_addr1);
  if (apartment()) {
    out_.text(" Apartment " + apt_no);
  } else {
    out_.text(" Spot# " + format::plain_int(data::get(record, tenant::park_spot)));
  }
  out_.text("    " + format::plain_int(run.bldg) + " -" + format::plain_int(form_.tenant.acct));
  end_line();
  empty_line();
  line("Dear Tenant:");
  empty_line();

  out_.text("We wish to remind you that your lease is due to expire on ");
  underline_on();
  out_.text(run.expire_date);
  underline_off();
  line(". This is a");
  line(std::string("notice of renewal of lease and renewal lease form. Your ") +
       (apartment() ? "apartment" : "garage spot") + " is not subject");
  line("to rent control or rent stabilization. The landlord hereby offers you a new");
  line("lease as listed below:");
  empty_line();

  offers(copy_no);
  if (apartment()) security();
  empty_line();

  out_.text("The new lease will commence on ");
  underline_on();
  line(run.commence_date + ".");
  underline_off();
  end_line();
  line("This form shall act as an extension of said lease and is based on the same terms");
  line("and conditions as your expiring lease, except that the period for which the");
  line("lease is granted and the amount of rent reserved in the lease is changed and");
  line("modified by this agreement.");
  empty_line();
  line("This form becomes a binding renewal lease when signed by you, signed by the");
  line("owner below and returned to the tenant.");
  empty_line();
  line("Please check and complete one of the two paragraphs listed below:");
  empty_line();

  // The tenant's answer: renewal or not.
  out_.text("_______1: I (we) the undersigned tenant(s) agree to enter into a");
  if (apartment()) {
    line(std::string(values_.market->renew_years == 1 ? " one " : " _____") + "year renewal");
  } else {
    line(" one (1) year renewal");
  }
  out_.text("lease at a monthly rate of $");
  if (apartment()) {
    out_.text("________");
  } else {
    out_.text(format::picture_in_full(values_.garage->garage_rent + values_.garage->garage_tax, format::pic_3_2));
  }
  line(". This renewal lease is based on the same terms");
  line("and conditions as our expiring lease and any additional attachments, or riders.");
  if (!apartment()) {
    line("If you are renewing this lease, a copy of your car registration must be");
    line("attached to this form.");
  }
  empty_line();
  line(std::string("_______2: I (we) will not renew our lease and we intend to vacate the ") +
       (apartment() ? "premises" : "garage"));
  line("on the expiration date of the present lease.");
  empty_line();
  empty_line();
  line("Dated: __________________________");
  empty_line();
  empty_line();

  // The signatures.
  line(signature_line);
  line("Tenant: " + tenant_name);
  empty_line();
  line(signature_line);
  line("Tenant: " + (has_name2 ? name2 : std::string()));
  empty_line();
  line(signature_line);
  line("Owner: " + building.owner_name);
  return lines_;
}

void Page::label(std::string_view copy_label, int body_lines) {
  // The label's font line and the label's own line follow the empty lines.
  const int room = lowest_label_line - 2 - body_lines;
  for (int i = 0; i < std::clamp(room, 0, lines_above_label); ++i) out_.end_line();
  out_.escape(pcl::symbol_set_pc8);
  out_.escape(pcl::font_pitch10_9pt);
  out_.end_line();
  out_.tab(27);
  line(copy_label);
  out_.form_feed();
}

// The offer lines: one or two apartment leases, or the garage lease with its tax.
void Page::offers(int copy_no) {
  out_.text("The landlord offers you a lease for ");
  underline_on();
  out_.text("(1) year at the rate of $");
  if (!apartment()) {
    const Mode5State& garage = *values_.garage;
    out_.text(run::offered(values_.offer, history::Offered::garage_rent_1yr, garage.garage_rent, format::pic_3_2));
    out_.text(" plus $");
    line(run::offered(values_.offer, history::Offered::garage_tax, garage.garage_tax, format::pic_3_2));
    out_.text(garage_tax_label() + " for a total of $");
    out_.text(format::picture_in_full(garage.garage_rent + garage.garage_tax, format::pic_3_2));
    out_.text(" per month.");
    underline_off();
    out_.text(" Please call ");
    out_.text(values_.phone);
    line(" for a tax");
    line("exemption application.");
    return;
  }
  Mode4State& market = *values_.market;
  offer_rents(form_.tenant, market, copy_no);
  out_.text(run::offered(values_.offer, history::Offered::rent_1yr, market.new_rent_1yr, format::pic_4_2c));
  line(" per month.");
  if (market.renew_years == 2) {
    underline_off();
    out_.text("The landlord offers you a lease for ");
    underline_on();
    out_.text("(2) years at the rate of $");
    out_.text(run::offered(values_.offer, history::Offered::rent_2yr, market.new_rent_2yr, format::pic_4_2c));
    line(" per month.");
  }
  underline_off();
  end_line();
}

// The security sentences of the apartment variant.
void Page::security() {
  const Mode4State& market = *values_.market;
  const double cur_sec_amt = form_.tenant.cur_sec_amt;
  out_.text("Your current security deposit is $");
  underline_on();
  out_.text(format::picture_in_full(cur_sec_amt, format::pic_4_2c));
  underline_off();
  line(". You will have to pay upon the signing");
  out_.text("of this agreement additional security in the amount of $");
  underline_on();
  out_.text(additional_security(market.new_rent_1yr, cur_sec_amt, format::pic_4_2c, values_.offer,
                                history::Offered::security_1yr));
  underline_off();
  if (market.renew_years != 2) {
    line(".");
    return;
  }
  line(" if you elect a one");
  out_.text("year lease or additional security in the amount of $");
  underline_on();
  out_.text(additional_security(market.new_rent_2yr, cur_sec_amt, format::pic_3_2, values_.offer,
                                history::Offered::security_2yr));
  underline_off();
  line(" if you elect a two year");
  line("lease.");
}

// The three copies differ only in their labels: the second and the third copy print the
// first one's page as it was laid out, unless the second per-building record (read for each
// page) came back different.
void print_copies(const Form& form, const PageValues& values) {
  Page page(form, values);
  printer::Printer& out = form.out;
  printer::Printer::LaidOut first_body;
  int first_lines = 0;
  data::TenantFileRecord first_second{};
  for (int copy_no = 1; copy_no <= 3; ++copy_no) {
    const printer::Printer::Mark mark = out.mark();
    const data::TenantFileRecord second_record = form.second.record(form.tenant.acct);
    int body_lines = first_lines;
    if (copy_no > 1 && second_record == first_second && out.column() == first_body.from_column) {
      out.print(first_body);
    } else {
      body_lines = page.body(copy_no, second_record);
    }
    if (copy_no == 1) {
      first_body = out.since(mark);
      first_lines = body_lines;
      first_second = second_record;
    }
    page.label(copy_labels[copy_no - 1], body_lines);
    out.send(ask::Location::print_lease_form);
  }
}

}  // namespace

void apartment_lease_copies(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                            const run::SelectedTenant& tenant, const run::SecondFile& second, Mode4State& state,
                            run::Offer* offer) {
  print_copies(Form{out, run, building, tenant, second}, PageValues{Variant::apartment, &state, nullptr, {}, offer});
}

void garage_lease_copies(printer::Printer& out, const run::RunParameters& run, const run::BuildingValues& building,
                         const run::SelectedTenant& tenant, const run::SecondFile& second, const Mode5State& state,
                         std::string_view phone, run::Offer* offer) {
  print_copies(Form{out, run, building, tenant, second}, PageValues{Variant::garage, nullptr, &state, phone, offer});
}

}  // namespace renewals::laser
