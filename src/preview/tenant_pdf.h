// One PDF per tenant: the sheets of a tenant's pages, drawn from the printer's bytes as they
// are sent by the same interpreters as the preview (each print job through one printer state:
// the job's set-up before the tenant included), and each tenant's PDF written whole.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_folder.h"
#include "preview/interpret.h"
#include "preview/pdf_writer.h"
#include "preview/sheet.h"
#include "preview/stationery.h"

namespace renewals::preview {

/// The file name of a tenant's PDF: "BBB-AAA-NAME.pdf", the building and the account with
/// leading zeros to 3 digits, NAME the tenant's name (code page 437) in letters and digits of
/// ASCII (an accented letter as its letter without the accent) and '-', every run of other
/// bytes one '_', none at either end. "BBB-AAA.pdf" when nothing of the name is left. With a
/// letter's mark ("M1", letters and digits) it ends "-M1.pdf": "BBB-AAA-NAME-M1.pdf", so that
/// each letter of a tenant has a file of its own.
std::string tenant_pdf_name(int building, int account, std::string_view name_cp437, std::string_view letter = {});

/// The words in a tenant PDF's keywords that say which tenant it is for: "renewals tenant
/// BBB-AAA". A file at a tenant PDF's name is replaced only when it carries them.
std::string tenant_pdf_tag(int building, int account);

/// Whether a file at path may be replaced by a tenant's PDF: nothing there, a PDF whose
/// keywords carry tag, or a symbolic link of this user or of root (replaced, never followed).
/// Anything else (a folder, a special file, another user's link, a file that is no PDF of
/// this tenant) is refused with the reason in words. Never opens anything but a regular file,
/// and that without waiting.
bool tenant_pdf_replaceable(const std::string& path, const std::string& tag, std::string& why);
/// The same for name in the open folder dir.
bool tenant_pdf_replaceable_at(int dir, const std::string& name, const std::string& tag, std::string& why);

/// The sheets of the print jobs, read as the bytes are sent, those ejected while a tenant's
/// pages are printed kept for that tenant. Each job is read by a printer state of its own
/// (the printer found from its first bytes), as the printer starts each job afresh.
class TenantSheets {
 public:
  explicit TenantSheets(int lines_per_page = default_lines_per_page);
  ~TenantSheets();
  TenantSheets(const TenantSheets&) = delete;
  TenantSheets& operator=(const TenantSheets&) = delete;

  /// Bytes the printer took, in order.
  void sent(std::string_view bytes);
  /// The job ended (or was given up): its open page is put out, the next bytes start a job.
  void job_ended();
  /// The sheets ejected from now on are the tenant's (those of an earlier tenant not taken
  /// are dropped).
  void tenant_begins();
  /// The tenant's sheets, a sheet it left open and marked included, and no more are kept
  /// until the next tenant begins.
  std::vector<Page> tenant_ends();

 private:
  class Collect;
  std::unique_ptr<Collect> collect_;
  std::unique_ptr<Printers> printers_;
  int lines_per_page_;
};

/// Writes the pages as a PDF at name in folder (opened at its first file, and again after a
/// failure): an unnamed file renamed over the name when complete (platform::ReplacementFile),
/// after tenant_pdf_replaceable_at. Throws OperationError when it cannot, worded "FOLDER/NAME:
/// REASON": the disk full (disk_full), the folder missing (file_not_found), no permission, a
/// link of another user at the folder's name or a file refused at the name
/// (permission_denied), any other failure (device_io); then the file at the name is as it was.
/// stationery, when given and not empty, is drawn beneath every page.
void write_tenant_pdf(platform::OutputFolder& folder, const std::string& name, const std::vector<Page>& pages,
                      const PdfInfo& info, const std::string& tag, const Stationery* stationery = nullptr);
/// The same at path, its folder opened for this one file.
void write_tenant_pdf(const std::string& path, const std::vector<Page>& pages, const PdfInfo& info,
                      const std::string& tag, const Stationery* stationery = nullptr);

}  // namespace renewals::preview
