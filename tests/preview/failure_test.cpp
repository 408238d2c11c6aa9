// The preview's one failure: each is thrown where it is found as a PreviewError, worded as the
// operator is shown it, with the errno of the system call that failed and that errno's code.
#include "preview/failure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "poppler.h"
#include "preview/files.h"
#include "preview/pdf_writer.h"
#include "preview/png_image.h"
#include "preview/preview.h"
#include "preview/stationery.h"

namespace renewals::preview {
namespace {

// Several errnos fold into one code: EFBIG and EDQUOT count as a full disk just as ENOSPC does,
// and ENOTDIR as a file not found. 0, for a failure without a system call, gives device_io, the
// same as EIO.
TEST(PreviewError, ItsCodeIsItsErrnosAndItsWordsAreKept) {
  const struct {
    int error_number;
    ErrorCode code;
  } cases[] = {
      {ENOSPC, ErrorCode::disk_full},        {EDQUOT, ErrorCode::disk_full},
      {EFBIG, ErrorCode::disk_full},         {ENOENT, ErrorCode::file_not_found},
      {ENOTDIR, ErrorCode::file_not_found},  {EACCES, ErrorCode::permission_denied},
      {EPERM, ErrorCode::permission_denied}, {EROFS, ErrorCode::permission_denied},
      {EIO, ErrorCode::device_io},           {0, ErrorCode::device_io},
  };
  for (const auto& c : cases) {
    // The words are the same in every row, so only the errno can change the code.
    const PreviewError failure("cannot write out.pdf: reason", c.error_number);
    EXPECT_EQ(failure.code(), c.code) << c.error_number;
    EXPECT_EQ(failure.error_number(), c.error_number);
    EXPECT_EQ(std::string(failure.what()), "cannot write out.pdf: reason");
  }
  // A failure of the platform worded for the preview keeps its code; it has no errno.
  const PreviewError reworded("cannot write a/b.pdf: a link of another user",
                              OperationError(ErrorCode::permission_denied, "a/b.pdf: a link of another user"));
  // Errno 0 alone would give device_io, as in the table's last row; permission_denied shows that
  // the code was carried over from the OperationError.
  EXPECT_EQ(reworded.code(), ErrorCode::permission_denied);
  EXPECT_EQ(reworded.error_number(), 0);
}

// GoogleTest builds a new fixture for each test, so each gets a folder under its own name, and
// TearDown removes it with its contents even when the body stopped early at an ASSERT or a skip.
class PreviewFailures : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(PreviewFailures, EachIsThrownWhereItIsFoundWithItsErrnoAndCode) {
  struct Case {
    const char* what;
    // Wrapping each call lets functions with different arguments and set-up run through one loop.
    // The lambdas capture by reference and run only in that loop, while folder and missing_folder
    // still exist.
    std::function<void()> call;
    std::string message;
    ErrorCode code;
    // 0 where the preview itself refuses, with no errno to report.
    int error_number;
  };
  PreviewOptions missing_folder;
  missing_folder.pdf_path = folder + "/gone/a.pdf";
  const Case cases[] = {
      {"a picture that is not there",
       [&] {
         PngFacts facts;
         read_png(folder + "/none.png", facts, {});
       },
       "cannot read the PNG image " + folder + "/none.png: No such file or directory", ErrorCode::file_not_found,
       ENOENT},
      {"stationery that is not there", [&] { load_stationery(folder + "/none.form"); },
       folder + "/none.form: No such file or directory", ErrorCode::file_not_found, ENOENT},
      {"a folder at the PDF's name", [&] { check_replaceable(folder); }, "cannot write " + folder + ": it is a folder",
       ErrorCode::device_io, 0},
      {"the scratch file in a missing folder",
       [&] {
         Spool spool;
         spool.open(folder + "/gone");
       },
       "cannot make a scratch file in " + folder + "/gone: no such folder", ErrorCode::file_not_found, 0},
      {"the PDF in a missing folder", [&] { write_preview("ONE\r\n", missing_folder); },
       "cannot write " + folder + "/gone/a.pdf: no such folder", ErrorCode::file_not_found, 0},
      {"the PNG pages at a resolution out of range",
       [&] {
         // The folder exists and a.pdf is never made here, yet the message expected is the one
         // about the resolution.
         platform::OutputFolder pdf_folder(folder);
         write_png_pages(pdf_folder, "a.pdf", folder + "/png", 5000, 1);
       },
       "the resolution must lie between 10 and 1200 dpi", ErrorCode::device_io, 0},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Recorded without ending the loop, so the remaining rows still run. An exception of another
      // type is not caught below and ends the test.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const PreviewError& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message) << c.what;
      EXPECT_EQ(failure.code(), c.code) << c.what;
      EXPECT_EQ(failure.error_number(), c.error_number) << c.what;
    }
  }
  // Checked after the loop because two rows, the scratch file and the PDF, were pointed into this
  // folder.
  EXPECT_FALSE(std::filesystem::exists(folder + "/gone")) << "nothing made";
}

TEST_F(PreviewFailures, ThePdfWriterKeepsItsFirstFailureAndThrowsItAtTheEnd) {
  // The PDF on a full disk: the pages are taken until the bytes are written out, then the
  // failure is thrown, and thrown again, unchanged, at any later end.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  // The device opens normally but refuses every write with ENOSPC. The skip returns from the whole
  // test, the background check included.
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  PdfWriter writer(full, PdfInfo{}, {});
  Page page;
  page.width = 612;
  page.height = 792;
  page.runs.push_back(TextRun{72, 72, 7.2, Font{}, "ONE"});
  // Accepted although the disk is full: the error appears only once bytes are written.
  EXPECT_TRUE(writer.page(page));
  // The first pass meets the failure, the second must get the same one again.
  for (int end = 0; end < 2; ++end) {
    try {
      writer.finish();
      ADD_FAILURE() << "a PDF finished on a full disk";
    } catch (const PreviewError& failure) {
      EXPECT_EQ(std::string(failure.what()), "cannot write the PDF: No space left on device") << end;
      EXPECT_EQ(failure.code(), ErrorCode::disk_full);
      EXPECT_EQ(failure.error_number(), ENOSPC);
    }
    EXPECT_FALSE(writer.ok());
    EXPECT_FALSE(writer.page(page)) << "nothing taken after the failure";
  }
  ::close(full);
  // A background that cannot be read is refused before anything is written.
  const int fd = ::open((folder + "/a.pdf").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  // Fatal, since with a bad descriptor the constructor below could throw for the wrong reason.
  ASSERT_GE(fd, 0);
  EXPECT_THROW(PdfWriter(fd, PdfInfo{}, folder + "/none.png"), PreviewError);
  // O_CREAT made the file empty, so size 0 means the constructor threw before writing a byte.
  EXPECT_EQ(std::filesystem::file_size(folder + "/a.pdf"), 0u);
  ::close(fd);
}

}  // namespace
}  // namespace renewals::preview
