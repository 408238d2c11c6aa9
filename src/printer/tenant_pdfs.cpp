/*
 * Gathers one tenant's printer bytes in sheets_, turns them into pages when the tenant ends and
 * writes those as one PDF. tenant_begins must come first: the label it copies supplies the file
 * name, document information and stationery.
 */
#include "printer/tenant_pdfs.h"

#include <utility>

#include "platform/cp437.h"

namespace renewals::printer {

namespace {

/// A record's text for the operator: UTF-8, without the blanks at its ends.
std::string shown(const std::string& cp437) {
  std::string text = platform::cp437_to_utf8(cp437);
  // For a text of blanks only, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

preview::PdfInfo tenant_pdf_info(const TenantLabel& tenant) {
  const std::string name = shown(tenant.name);
  const std::string apartment = shown(tenant.apartment);
  preview::PdfInfo info;
  info.creator = "renewals";
  info.title = "Renewal: " + name + ", apartment " + apartment;
  info.subject = "Building " + std::to_string(tenant.building) + ", account " + std::to_string(tenant.account) +
                 ", apartment " + apartment + ", " + tenant.run;
  info.keywords = preview::tenant_pdf_tag(tenant.building, tenant.account) + ", " + tenant.run;
  return info;
}

TenantPdfs::TenantPdfs(std::string folder, const std::vector<preview::Stationery>* stationery)
    : folder_(std::move(folder)), stationery_(stationery) {}

void TenantPdfs::tenant_begins(const TenantLabel& tenant) {
  tenant_ = tenant;
  pages_.clear();
  taken_ = false;
  sheets_.tenant_begins();
}

std::string TenantPdfs::tenant_ends() {
  // A call repeated after a failed write skips this and uses the pages still held.
  if (!taken_) {
    pages_ = sheets_.tenant_ends();
    taken_ = true;
  }
  if (pages_.empty()) return {};
  const std::string name =
      preview::tenant_pdf_name(tenant_.building, tenant_.account, tenant_.name, tenant_.letter.tag);
  const auto kind = static_cast<std::size_t>(tenant_.letter.stationery);
  // The enum's value is the index: mode1_laser is 2, so a list of two entries gives nullptr.
  const preview::Stationery* beneath =
      stationery_ != nullptr && kind < stationery_->size() ? &(*stationery_)[kind] : nullptr;
  // Throws with the pages kept: the operator's "R" writes them again.
  preview::write_tenant_pdf(folder_, name, pages_, tenant_pdf_info(tenant_),
                            preview::tenant_pdf_tag(tenant_.building, tenant_.account), beneath);
  // Once written, a further call finds no pages and returns an empty name.
  pages_.clear();
  return name;
}

void TenantPdfs::tenant_dropped() {
  sheets_.tenant_ends();
  pages_.clear();
  // A tenant_ends after this returns an empty name without asking sheets_ again.
  taken_ = true;
}

}  // namespace renewals::printer
