// The tenants' own PDFs behind the printer: each tenant's pages as they reach the device,
// written into a folder through the recovery, and what a failed page does to them.
#include "printer/tenant_pdfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ask/recovery.h"
#include "poppler.h"
#include "printer/printer_rig.h"

namespace renewals::printer {
namespace {

namespace fs = std::filesystem;
using preview::testing::read_pdf_text;

// Puts a TenantPdfs behind the rig's printer, writing into a temporary folder of the test's own.
// Tests drive only the printer calls, then look at the folder, the error lines on the in-memory
// terminal and the captured device bytes.
struct TenantPdfsTest : ::testing::Test, PrinterRig {
  void SetUp() override {
    folder = preview::testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    pdfs = std::make_unique<TenantPdfs>(folder + "/");
    // The printer gets a plain pointer while the fixture keeps ownership, so pdfs must stay in
    // place as long as a test prints.
    out.watch(pdfs.get());
  }
  void TearDown() override { fs::remove_all(folder); }

  // Pads the name with blanks to 25 characters: "GARCIA, MARIA" has 13 and gets 12 more. The name
  // must not be longer than 25, since the unsigned subtraction would wrap round to a huge count.
  static TenantLabel tenant(std::int16_t account, const std::string& name) {
    return {1, account, name + std::string(25 - name.size(), ' '), "4B   ", "run 3", {}};
  }
  /// One tenant's letter of `pages` pages, each sent on its own; returns its file's name.
  std::string letter(const TenantLabel& label, int pages) {
    out.tenant_begins(label);
    for (int page = 1; page <= pages; ++page) {
      out.text(label.name);
      out.end_line();
      out.text("PAGE " + std::to_string(page));
      out.end_line();
      out.form_feed();
      out.send(ask::Location::print_regular_letter);
    }
    return out.tenant_ends();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted to compare with
    // a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder;
  std::unique_ptr<TenantPdfs> pdfs;
};

TEST_F(TenantPdfsTest, EachTenantHasItsOwnPagesAndNothingElse) {
  out.text("ALIGNMENT XXXXXXXX");  // printed before the first tenant: nobody's
  out.end_line();
  out.form_feed();
  out.send(ask::Location::print_alignment);
  // Building 1 and account 10 become "001-010"; the comma and blank together become one
  // underscore, and the padding leaves no trace in the name.
  EXPECT_EQ(letter(tenant(10, "GARCIA, MARIA"), 1), "001-010-GARCIA_MARIA.pdf");
  EXPECT_EQ(letter(tenant(11, "CHEN, DAVID"), 3), "001-011-CHEN_DAVID.pdf");
  out.end_job();
  EXPECT_EQ(entries(), (std::vector<std::string>{"001-010-GARCIA_MARIA.pdf", "001-011-CHEN_DAVID.pdf"}));

  const auto garcia = read_pdf_text(folder + "/001-010-GARCIA_MARIA.pdf");
  ASSERT_EQ(garcia.pages.size(), 1u);
  EXPECT_NE(garcia.find(1, "GARCIA,"), nullptr);
  const auto chen = read_pdf_text(folder + "/001-011-CHEN_DAVID.pdf");
  ASSERT_EQ(chen.pages.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    EXPECT_NE(chen.find(page, "CHEN,"), nullptr) << page;
    EXPECT_NE(chen.find(page, std::to_string(page)), nullptr) << page;
  }
  // Words are split at blanks, so the name's comma stays with its first word.
  for (const auto& word : chen.words) {
    EXPECT_NE(word.text, "ALIGNMENT");
    EXPECT_NE(word.text, "GARCIA,");
  }
  EXPECT_EQ(terminal.error_lines().size(), 0u);
}

TEST_F(TenantPdfsTest, AFailedWriteIsRetriedWithRWholeAndEEndsTheRun) {
  fs::remove_all(folder);
  // The folder is gone: the error line; the operator puts it back and answers "R".
  terminal.at_error_line([&] { fs::create_directory(folder); });
  terminal.push_answers({"R"});
  EXPECT_EQ(letter(tenant(10, "GARCIA, MARIA"), 2), "001-010-GARCIA_MARIA.pdf");
  EXPECT_EQ(terminal.error_lines(), std::vector<std::string>{"FILE IN USE ( 53  38 ) TYPE (R)ETRY OR (E)ND"});
  // Both pages are there although the first write failed: the retry needs nothing printed again.
  EXPECT_EQ(read_pdf_text(folder + "/001-010-GARCIA_MARIA.pdf").pages.size(), 2u);
  EXPECT_EQ(entries(), std::vector<std::string>{"001-010-GARCIA_MARIA.pdf"});

  // A file of another program at the next tenant's name: left alone; "E" ends the run.
  const std::string theirs = folder + "/001-011-CHEN_DAVID.pdf";
  { std::ofstream(theirs) << "not a renewal"; }
  // Replaces the callback above with one that changes nothing, so the foreign file is still in the
  // way at the retry.
  terminal.at_error_line([] {});
  terminal.push_answers({"R", "E"});
  EXPECT_THROW(letter(tenant(11, "CHEN, DAVID"), 1), ask::RunAbandoned);
  // One line from the missing folder, then two here: the first attempt and the one after "R".
  EXPECT_EQ(terminal.error_lines().size(), 3u);
  EXPECT_EQ(terminal.error_lines().back(), "FILE IN USE ( 70  38 ) TYPE (R)ETRY OR (E)ND");
  std::ifstream in(theirs);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a renewal");
  EXPECT_EQ(entries(), (std::vector<std::string>{"001-010-GARCIA_MARIA.pdf", "001-011-CHEN_DAVID.pdf"}));
  // The letter itself reached the printer whole.
  EXPECT_NE(device.bytes().find("CHEN, DAVID"), std::string::npos);
}

TEST_F(TenantPdfsTest, ATenantWhosePagesDidNotAllGoHasNoFile) {
  out.tenant_begins(tenant(10, "GARCIA, MARIA"));
  out.text("FIRST PAGE");
  out.form_feed();
  out.send(ask::Location::print_regular_letter);
  // The first page has already reached the device; only the send of the second fails, and "E"
  // gives up the run.
  device.fail_next(1, ErrorCode::printer_fault);
  terminal.push_answers({"E"});
  out.text("SECOND PAGE");
  out.form_feed();
  EXPECT_THROW(
      {
        try {
          out.send(ask::Location::print_regular_letter);
        } catch (const ask::RunAbandoned&) {
          // Does what a caller does when a run is abandoned: the tenant's pages already sent are
          // dropped and the job is given up before the exception goes on. The same printer then
          // serves the next tenant.
          out.tenant_dropped();
          out.abandon_job();
          throw;
        }
      },
      ask::RunAbandoned);
  EXPECT_EQ(letter(tenant(11, "CHEN, DAVID"), 1), "001-011-CHEN_DAVID.pdf");
  EXPECT_EQ(entries(), std::vector<std::string>{"001-011-CHEN_DAVID.pdf"});
  const auto chen = read_pdf_text(folder + "/001-011-CHEN_DAVID.pdf");
  ASSERT_EQ(chen.pages.size(), 1u);
  // "FIRST" was sent before the failure, so it is the text that would turn up here if the dropped
  // tenant's pages were kept.
  for (const auto& word : chen.words) EXPECT_NE(word.text, "FIRST");
}

}  // namespace
}  // namespace renewals::printer
