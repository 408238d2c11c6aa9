#include "preview/tenant_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/error.h"
#include "platform/file_open.h"
#include "platform/output_folder.h"
#include "platform/retrying_io.h"
#include "preview/failure.h"

namespace renewals::preview {

namespace {

/// The letters of code page 437's accented letters (0x80 to 0xA5), without their accents; an
/// empty entry is no letter.
constexpr std::array<const char*, 0xA6 - 0x80> accented = {
    "C", "u",  "e",  "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",  // 0x80
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "",  "",  "",  "",  "",   // 0x90
    "a", "i",  "o",  "u", "n", "N"};                                                   // 0xA0
constexpr unsigned char sharp_s = 0xE1;

/// The ASCII letters of a code page 437 byte, or empty when it is no letter or digit.
std::string_view letters_of(unsigned char c) {
  static constexpr std::string_view ascii = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (c == '-') return "-";
  if (c < 0x80) {
    const std::size_t at = ascii.find(static_cast<char>(c));
    return at == std::string_view::npos ? std::string_view{} : ascii.substr(at, 1);
  }
  if (c < 0xA6) return accented[c - 0x80];
  if (c == sharp_s) return "ss";
  return {};
}

std::string three_digits(int n) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%03d", n);
  return text.data();
}

/// Whether the regular file open at fd is a PDF whose keywords start with tag.
bool carries_tag(int fd, const std::string& tag) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::array<char, 5> head{};
  if (::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) return false;
  if (std::string_view(head.data(), head.size()) != "%PDF-") return false;
  // The document information is written near the end, before the catalog and the
  // cross-reference table.
  const off_t tail = std::min<off_t>(st.st_size, off_t{1} << 16);
  std::string bytes(static_cast<std::size_t>(tail), '\0');
  if (!platform::read_all(fd, bytes, static_cast<std::uint64_t>(st.st_size - tail)).whole(bytes.size())) return false;
  std::string keywords = "/Keywords" + pdf_text_string(tag);
  keywords.pop_back();  // the string goes on after the tag
  return bytes.find(keywords) != std::string::npos;
}

}  // namespace

std::string tenant_pdf_name(int building, int account, std::string_view name_cp437, std::string_view letter) {
  std::string name;
  bool other = false;  // bytes that are no letter since the last letter
  for (const char c : name_cp437) {
    const std::string_view letters = letters_of(static_cast<unsigned char>(c));
    if (letters.empty()) {
      other = true;
      continue;
    }
    if (other && !name.empty()) name += '_';
    other = false;
    name += letters;
  }
  // A dash of the name at either end would stand beside the account's or the extension's.
  name.erase(0, name.find_first_not_of("-_"));
  name.erase(name.find_last_not_of("-_") + 1);
  std::string file = three_digits(building) + "-" + three_digits(account);
  if (!name.empty()) file += "-" + name;
  std::string mark;
  for (const char c : letter) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) mark += c;
  }
  if (!mark.empty()) file += "-" + mark;
  return file + ".pdf";
}

std::string tenant_pdf_tag(int building, int account) {
  return "renewals tenant " + three_digits(building) + "-" + three_digits(account);
}

bool tenant_pdf_replaceable(const std::string& path, const std::string& tag, std::string& why) {
  return tenant_pdf_replaceable_at(AT_FDCWD, path, tag, why);
}

bool tenant_pdf_replaceable_at(int dir, const std::string& name, const std::string& tag, std::string& why) {
  struct stat st {};
  // Nothing there (or the write says why).
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid == ::geteuid() || st.st_uid == 0) return true;
    why = "a link of another user";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    return false;
  }
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::string("it cannot be read: ") + std::strerror(errno);
    return false;
  }
  const bool ours = carries_tag(fd, tag);
  ::close(fd);
  if (!ours) why = "it is no PDF of this tenant written by this program";
  return ours;
}

// --- TenantSheets

class TenantSheets::Collect final : public SheetSink {
 public:
  void page(Page&& page) override {
    if (on) pages.push_back(std::move(page));
  }
  void diagnostic(Diagnostic&&) override {}

  bool on = false;
  std::vector<Page> pages;
};

TenantSheets::TenantSheets(int lines_per_page)
    : collect_(std::make_unique<Collect>()), lines_per_page_(lines_per_page) {}

TenantSheets::~TenantSheets() = default;

void TenantSheets::sent(std::string_view bytes) {
  if (!printers_) printers_ = std::make_unique<Printers>(PrinterKind::automatic, lines_per_page_, *collect_);
  printers_->feed(Stream(bytes));
}

void TenantSheets::job_ended() {
  if (!printers_) return;
  printers_->finish();
  printers_.reset();
}

void TenantSheets::tenant_begins() {
  collect_->pages.clear();
  collect_->on = true;
}

std::vector<Page> TenantSheets::tenant_ends() {
  // A sheet the tenant's pages left open and marked is the tenant's: the next tenant starts
  // on a sheet of its own. (The program's letters and forms end their sheets: nothing then.)
  if (printers_) printers_->finish();
  collect_->on = false;
  return std::exchange(collect_->pages, {});
}

// --- the file

void write_tenant_pdf(platform::OutputFolder& folder, const std::string& name, const std::vector<Page>& pages,
                      const PdfInfo& info, const std::string& tag, const Stationery* stationery) {
  const std::string path = folder.path_of(name);
  std::string why;
  if (!tenant_pdf_replaceable_at(folder.handle(name), name, tag, why)) {
    folder.failed();
    throw OperationError(ErrorCode::permission_denied, path + ": " + why + "; nothing written");
  }
  platform::ReplacementFile file(folder, name);
  try {
    PdfWriter writer(file.fd(), info, {});
    StationeryDrawer drawer(writer, std::vector<const Stationery*>{stationery});
    for (const Page& page : pages) {
      if (!drawer.page(page, 0)) break;
    }
    writer.finish();
  } catch (const PreviewError& failure) {
    // Worded and coded as the file's own failures: a system call's by its errno.
    if (failure.error_number() != 0) file.fail(failure.error_number());
    folder.failed();
    throw OperationError(ErrorCode::device_io, path + ": " + failure.what());
  }
  file.publish();
}

void write_tenant_pdf(const std::string& path, const std::vector<Page>& pages, const PdfInfo& info,
                      const std::string& tag, const Stationery* stationery) {
  platform::OutputFolder folder(platform::folder_part(path));
  write_tenant_pdf(folder, platform::name_part(path), pages, info, tag, stationery);
}

}  // namespace renewals::preview
