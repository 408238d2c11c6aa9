// One PDF per tenant printed, in a folder: every page and copy of the tenant as the print
// preview draws it, named by tenant_pdf_name, each written whole when its pages are sent.
#pragma once

#include <string>
#include <vector>

#include "platform/output_folder.h"
#include "preview/sheet.h"
#include "preview/stationery.h"
#include "preview/tenant_pdf.h"
#include "printer/tenant_pages.h"

namespace renewals::printer {

class TenantPdfs final : public TenantPages {
 public:
  /// folder: where the files go (it is there when the program starts). It is opened when the
  /// first file is written, and again only after a failure (the operator's "R").
  /// stationery: the blank of each kind of stationery, by Stationery's value (missing or empty
  /// entries: nothing beneath); it outlives this object.
  explicit TenantPdfs(std::string folder, const std::vector<preview::Stationery>* stationery = nullptr);

  void sent(std::string_view bytes) override { sheets_.sent(bytes); }
  void job_ended() override { sheets_.job_ended(); }
  void tenant_begins(const TenantLabel& tenant) override;
  std::string tenant_ends() override;
  void tenant_dropped() override;

 private:
  platform::OutputFolder folder_;
  const std::vector<preview::Stationery>* stationery_;  // opened at the first tenant's file, again after a failure
  preview::TenantSheets sheets_;
  TenantLabel tenant_;
  std::vector<preview::Page> pages_;
  bool taken_ = false;  // the tenant's sheets are in pages_ (kept until its file is written)
};

/// The document information of a tenant's PDF: its title names the tenant and the apartment,
/// its subject the building, the account and the run, its keywords start with
/// tenant_pdf_tag.
preview::PdfInfo tenant_pdf_info(const TenantLabel& tenant);

}  // namespace renewals::printer
