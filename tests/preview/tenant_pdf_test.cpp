// One PDF per tenant: the file names, what may stand at a name, the sheets of each tenant cut
// from the printer's bytes as they are sent, and the files read back with poppler-utils.
#include "preview/tenant_pdf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "poppler.h"
#include "streams.h"

namespace renewals::preview {
namespace {

namespace fs = std::filesystem;

TEST(TenantPdfName, TheNameInFileNameSafeAscii) {
  struct Case {
    int building;
    int account;
    std::string name;  // code page 437
    const char* file;
  };
  const Case cases[] = {
      {1, 10, "GARCIA, MARIA            ", "001-010-GARCIA_MARIA.pdf"},
      {198, 998, "O'BRIEN, PATRICK", "198-998-O_BRIEN_PATRICK.pdf"},
      {12, 100, "SMITH-JONES & CO.", "012-100-SMITH-JONES_CO.pdf"},
      {3, 14,
       "\x90"
       "DOUARD M\x9aLLER",
       "003-014-EDOUARD_MULLER.pdf"},  // É, Ü
      {3, 15,
       "STRA\xe1"
       "E \x91",
       "003-015-STRAssE_ae.pdf"},  // ß, æ
      {2, 11, "../../etc/passwd", "002-011-etc_passwd.pdf"},
      {2, 12, "-- A/B\\C:D?*\"<> --", "002-012-A_B_C_D.pdf"},
      {2, 13, "\x1b[31mRED\x07", "002-013-31mRED.pdf"},
      {4, 10, "                         ", "004-010.pdf"},
      {4, 11, "\xb0\xb1\xdb\xff", "004-011.pdf"},
      {4, 12, "", "004-012.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tenant_pdf_name(c.building, c.account, c.name), c.file) << c.name;
  }
  // Each letter a file of its own: the letter's mark at the end, its letters and digits only.
  EXPECT_EQ(tenant_pdf_name(1, 18, "MARTINEZ, LUIS", "M1"), "001-018-MARTINEZ_LUIS-M1.pdf");
  EXPECT_EQ(tenant_pdf_name(1, 18, "MARTINEZ, LUIS", "M5"), "001-018-MARTINEZ_LUIS-M5.pdf");
  EXPECT_EQ(tenant_pdf_name(4, 12, "", "M6"), "004-012-M6.pdf");
  EXPECT_EQ(tenant_pdf_name(4, 12, "A", "../M/6"), "004-012-A-M6.pdf");
  EXPECT_EQ(tenant_pdf_name(4, 12, "A", "--"), "004-012-A.pdf");
}

class TenantPdfFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(folder); }

  /// The pages of one laser letter with the text given.
  static std::vector<Page> letter(const std::string& text) {
    Interpretation pages = interpret(streams::laser_letter_setup() + text + "\r\n\f", PrinterKind::laser);
    return std::move(pages.pages);
  }
  static PdfInfo info_for(const std::string& tag) {
    PdfInfo info;
    info.creator = "renewals";
    info.title = "Renewal: SMITH, JOHN, apartment 4B";
    info.keywords = tag + ", run 7";
    return info;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  /// The files in the folder, hidden ones (the temporary files) included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder;
  const std::string tag = tenant_pdf_tag(2, 11);
};

TEST_F(TenantPdfFolder, APdfOfTheSameTenantIsReplacedAndNothingElseIs) {
  const std::string path = folder + "/002-011-SMITH_JOHN.pdf";
  std::string why;
  EXPECT_TRUE(tenant_pdf_replaceable(path, tag, why)) << "nothing there";

  write_tenant_pdf(path, letter("FIRST RUN"), info_for(tag), tag);
  EXPECT_TRUE(tenant_pdf_replaceable(path, tag, why)) << "this tenant's PDF";
  EXPECT_FALSE(tenant_pdf_replaceable(path, tenant_pdf_tag(2, 12), why)) << "another tenant's PDF";
  EXPECT_FALSE(tenant_pdf_replaceable(path, tenant_pdf_tag(12, 11), why)) << "another building's PDF";
  write_tenant_pdf(path, letter("LATER RUN"), info_for(tag), tag);
  const testing::PdfText text = testing::read_pdf_text(path);
  ASSERT_EQ(text.pages.size(), 1u);
  EXPECT_NE(text.find(1, "LATER"), nullptr);
  EXPECT_EQ(text.find(1, "FIRST"), nullptr);

  // A PDF of another program, a text, a folder, a named pipe: left alone.
  struct Foreign {
    const char* name;
    std::string bytes;  // empty: made below
  };
  const Foreign foreign[] = {{"other.pdf", "%PDF-1.4\n1 0 obj <</Keywords (renewals tenant 002-011)>>\n%%EOF\n"},
                             {"text.pdf", "the landlord's own notes\n"}};
  for (const Foreign& f : foreign) {
    const std::string at = folder + "/" + f.name;
    std::ofstream(at, std::ios::binary) << f.bytes;
    EXPECT_FALSE(tenant_pdf_replaceable(at, tag, why)) << f.name;
    try {
      write_tenant_pdf(at, letter("NOT HERE"), info_for(tag), tag);
      ADD_FAILURE() << f.name << " written over";
    } catch (const OperationError& error) {
      EXPECT_EQ(error.code(), ErrorCode::permission_denied) << f.name;
    }
    EXPECT_EQ(contents(at), f.bytes) << f.name;
  }
  fs::create_directory(folder + "/folder.pdf");
  EXPECT_FALSE(tenant_pdf_replaceable(folder + "/folder.pdf", tag, why));
  EXPECT_EQ(why, "it is a folder");
  ASSERT_EQ(::mkfifo((folder + "/fifo.pdf").c_str(), 0600), 0);
  EXPECT_FALSE(tenant_pdf_replaceable(folder + "/fifo.pdf", tag, why));  // never opened: no wait
  EXPECT_EQ(why, "it is not a regular file");
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"002-011-SMITH_JOHN.pdf", "fifo.pdf", "folder.pdf", "other.pdf", "text.pdf"}));
}

TEST_F(TenantPdfFolder, AnOwnLinkIsReplacedNeverWrittenThroughAndAnotherUsersIsLeftAlone) {
  const std::string victim = folder + "/victim";
  std::ofstream(victim) << "keep me";
  const std::string path = folder + "/002-011-SMITH_JOHN.pdf";
  fs::create_symlink(victim, path);
  write_tenant_pdf(path, letter("THROUGH NO LINK"), info_for(tag), tag);
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(contents(victim), "keep me");
  EXPECT_NE(testing::read_pdf_text(path).find(1, "LINK"), nullptr);

  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
  const std::string theirs = folder + "/002-011-OTHER.pdf";
  fs::create_symlink(victim, theirs);
  ASSERT_EQ(::lchown(theirs.c_str(), 4321, 4321), 0);
  std::string why;
  EXPECT_FALSE(tenant_pdf_replaceable(theirs, tag, why));
  EXPECT_EQ(why, "a link of another user");
  EXPECT_THROW(write_tenant_pdf(theirs, letter("NOT HERE"), info_for(tag), tag), OperationError);
  EXPECT_TRUE(fs::is_symlink(theirs));
  EXPECT_EQ(contents(victim), "keep me");
}

TEST_F(TenantPdfFolder, AMissingFolderIsFileNotFoundAndLeavesNothing) {
  try {
    write_tenant_pdf(folder + "/gone/002-011-SMITH_JOHN.pdf", letter("X"), info_for(tag), tag);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const OperationError& error) {
    EXPECT_EQ(error.code(), ErrorCode::file_not_found);
    EXPECT_EQ(std::string(error.what()), folder + "/gone/002-011-SMITH_JOHN.pdf: no such folder");
  }
  EXPECT_TRUE(entries().empty());
}

TEST_F(TenantPdfFolder, TheInformationNamesTheTenantAndTheRun) {
  const std::string path = folder + "/002-011-SMITH_JOHN.pdf";
  write_tenant_pdf(path, letter("X"), info_for(tag), tag);
  std::string out;
  ASSERT_EQ(testing::run("pdfinfo '" + path + "'", out), 0);
  EXPECT_NE(out.find("Title:           Renewal: SMITH, JOHN, apartment 4B"), std::string::npos) << out;
  EXPECT_NE(out.find("Keywords:        renewals tenant 002-011, run 7"), std::string::npos) << out;
  EXPECT_NE(out.find("Creator:         renewals"), std::string::npos) << out;
}

// The sheets of the tenants, cut from bytes sent a page at a time.
TEST(TenantSheets, EachTenantGetsItsOwnSheetsDrawnWithTheJobsSetUp) {
  TenantSheets sheets;
  // A laser job: its set-up (two copies of each page, a left margin) before the first
  // tenant, a test page no tenant owns, then two tenants of one and two pages.
  sheets.sent(streams::laser_page_setup("&l2X") + "\x1b&a20L");
  sheets.sent("\rTEST PAGE\f");
  sheets.tenant_begins();
  sheets.sent("\rFIRST\f");
  const std::vector<Page> first = sheets.tenant_ends();
  sheets.sent("\r\n");  // between tenants: blank
  sheets.tenant_begins();
  sheets.sent("\rSECOND A\f");
  sheets.sent("\rSECOND B\f");
  const std::vector<Page> second = sheets.tenant_ends();
  sheets.job_ended();

  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].copies, 2);
  ASSERT_EQ(first[0].runs.size(), 1u);
  EXPECT_EQ(first[0].runs[0].text, "FIRST");
  // The set-up's left margin, PCL column 20 at 10 characters to the inch: 20 columns of 30 PCL
  // units past the logical page's edge.
  EXPECT_NEAR(first[0].runs[0].x, (75 + 20 * 30) * 72.0 / 300.0, 0.01);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].runs.at(0).text, "SECOND B");

  // The next job starts afresh: a regular job after the laser one, and one copy.
  sheets.tenant_begins();
  sheets.sent(std::string(83, '\n') + "LAST LINE\r\n");
  const std::vector<Page> regular = sheets.tenant_ends();
  ASSERT_EQ(regular.size(), 1u);
  EXPECT_EQ(regular[0].copies, 1);
  EXPECT_NEAR(regular[0].width, regular_sheet_width, 0.01);
}

TEST(TenantSheets, ASheetATenantLeavesOpenIsItsOwn) {
  TenantSheets sheets;
  sheets.tenant_begins();
  sheets.sent("FIRST\r\n");  // no form feed, 1 line of 84
  const std::vector<Page> first = sheets.tenant_ends();
  sheets.tenant_begins();
  sheets.sent("SECOND\r\n\f");
  const std::vector<Page> second = sheets.tenant_ends();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].runs.at(0).text, "FIRST");
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(second[0].runs.size(), 1u);
  EXPECT_EQ(second[0].runs[0].text, "SECOND");
  EXPECT_NEAR(second[0].runs[0].baseline, regular_line_baseline(1), 0.01) << "on a sheet of its own";
}

TEST(TenantSheets, ATenantThatEndsWithoutItsPagesLeavesNothingForTheNext) {
  TenantSheets sheets;
  sheets.tenant_begins();
  sheets.sent("HALF A FORM\r\n\f");
  sheets.tenant_begins();  // the first one's step did not end (its run was ended)
  sheets.sent("WHOLE\r\n\f");
  const std::vector<Page> pages = sheets.tenant_ends();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].runs.at(0).text, "WHOLE");
  EXPECT_TRUE(sheets.tenant_ends().empty());
}

}  // namespace
}  // namespace renewals::preview
