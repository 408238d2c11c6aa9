// The PDF written as the bytes are read: a part of an output with its own title, the copies
// and repeated lines drawn once, the file replaced whole and kept when anything fails, and
// the damaged pictures and inputs that must end in a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "failures.h"
#include "poppler.h"
#include "preview/files.h"
#include "preview/png_image.h"
#include "preview/preview.h"

namespace renewals::preview {
namespace {

using testing::succeeds;

const std::string reset =
    "\x1b"
    "E";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    options.pdf_path = folder + "/out.pdf";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string folder;
  PreviewOptions options;
  PreviewReport report;
  std::string error;
};

TEST_F(Streaming, OnePartOfAnOutputWithItsTitleAndSubject) {
  // A run's set-up, then two tenants' pages: the second tenant's alone, drawn after the set-up
  // (its left margin at column 10) and titled.
  const std::string setup = reset + "\x1b&a10L\x1b&l66F\x1b&l0L";
  const std::string first = "SMITH\f";
  const std::string second = "JONES\fJONES PAGE 2\f";
  const std::string output = "FORM\r\n" + setup + first + second + reset;
  const std::size_t at = 6;
  options.info.title = "Renewal: Jones, apartment 4B";
  options.info.subject = "Caf\u00e9 building";
  ASSERT_TRUE(succeeds(
      [&] {
        write_preview(Stream(output),
                      {{at, at + setup.size(), false},
                       {at + setup.size() + first.size(), at + setup.size() + first.size() + second.size(), true}},
                      options, report);
      },
      error))
      << error;
  const testing::PdfText pdf = testing::read_pdf_text(options.pdf_path);
  ASSERT_EQ(pdf.pages.size(), 2u);
  ASSERT_NE(pdf.find(1, "JONES"), nullptr);
  EXPECT_NEAR(pdf.find(1, "JONES")->x_min, (75 + 300) * 72.0 / 300, 0.01);
  EXPECT_EQ(pdf.find(1, "SMITH"), nullptr);
  EXPECT_EQ(report.sheets, 2u);
  EXPECT_EQ(report.printer, PrinterKind::laser);
  std::string info;
  ASSERT_EQ(testing::run("pdfinfo '" + options.pdf_path + "'", info), 0);
  EXPECT_NE(info.find("Title:           Renewal: Jones, apartment 4B"), std::string::npos) << info;
  EXPECT_NE(info.find("Subject:         Caf\u00e9 building"), std::string::npos) << info;
}

TEST_F(Streaming, CopiesAndRepeatedLinesAreDrawnOnce) {
  // 999 copies of each of 4 pages of 60 lines (perforation skip at the 60th line): 3,996
  // sheets, each copy a page object that refers to its page's one content stream.
  std::string stream = "\x1b&l999X";
  for (int i = 0; i < 239; ++i) stream += "AB\r\n";
  stream += "\f";
  ASSERT_TRUE(succeeds([&] { write_preview(stream, options, report); }, error)) << error;
  EXPECT_EQ(report.sheets, 4u * 999);
  EXPECT_EQ(testing::qpdf_check(options.pdf_path), "");
  std::string info;
  ASSERT_EQ(testing::run("pdfinfo '" + options.pdf_path + "'", info), 0);
  EXPECT_NE(info.find("Pages:           3996"), std::string::npos) << info;
  EXPECT_LT(std::filesystem::file_size(options.pdf_path), 4u * 999 * 200);  // well under 200 bytes a copy

  // Letters that repeat the same lines: each line is written once, in a form of its own.
  std::string letters;
  for (int letter = 0; letter < 200; ++letter) {
    for (int line = 0; line < 40; ++line)
      letters += "THE SAME LINE OF THE LETTER TEXT, NUMBER " + std::to_string(line) + "\r\n";
    letters += "DEAR TENANT " + std::to_string(letter) + "\r\n\f";
  }
  ASSERT_TRUE(succeeds([&] { write_preview(letters, options, report); }, error)) << error;
  EXPECT_EQ(report.sheets, 200u);
  const testing::PdfText pdf = testing::read_pdf_text(options.pdf_path);
  ASSERT_EQ(pdf.pages.size(), 200u);
  EXPECT_NE(pdf.find(200, "199"), nullptr);
  EXPECT_NE(pdf.find(200, "NUMBER"), nullptr);
  // The 40 repeated lines are 40 forms; the tenants' own lines are drawn in their pages.
  const std::string written = read_file(options.pdf_path);
  std::size_t forms = 0;
  for (std::size_t at = written.find("/Subtype/Form"); at != std::string::npos;
       at = written.find("/Subtype/Form", at + 1)) {
    ++forms;
  }
  EXPECT_EQ(forms, 40u);
}

TEST_F(Streaming, TheFileIsReplacedWholeAndKeptWhenAnythingFails) {
  // A link at the name is replaced by the PDF; the file it pointed at is untouched.
  write_file(folder + "/victim", "keep me");
  std::filesystem::create_symlink(folder + "/victim", options.pdf_path);
  ASSERT_TRUE(succeeds([&] { write_preview("ONE\r\n", options, report); }, error)) << error;
  EXPECT_FALSE(std::filesystem::is_symlink(options.pdf_path));
  EXPECT_EQ(read_file(folder + "/victim"), "keep me");
  EXPECT_NE(testing::read_pdf_text(options.pdf_path).find(1, "ONE"), nullptr);
  ::chmod(options.pdf_path.c_str(), 0640);
  ASSERT_TRUE(succeeds([&] { write_preview("TWO\r\n", options, report); }, error)) << error;
  EXPECT_EQ(
      std::filesystem::status(options.pdf_path).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);

  // Every failure leaves the old file as it was and no scratch file beside it.
  const std::string old = read_file(options.pdf_path);
  struct Case {
    const char* what;
    std::string bytes;
    std::string background;
  };
  write_file(folder + "/bad.png", "\x89PNG\r\n\x1a\n" + std::string(100, 'x'));
  const Case cases[] = {
      {"nothing printed", "   \r\n", ""},
      {"a damaged background", "THREE\r\n", folder + "/bad.png"},
  };
  for (const Case& c : cases) {
    options.background_png = c.background;
    EXPECT_FALSE(succeeds([&] { write_preview(c.bytes, options, report); }, error)) << c.what;
    EXPECT_EQ(read_file(options.pdf_path), old) << c.what;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 3u) << c.what;  // victim, bad.png, out.pdf
  }
  options.background_png.clear();
  // Special files are refused before anything is written.
  for (const std::string& target : {std::string("/dev/null"), folder}) {
    options.pdf_path = target;
    EXPECT_FALSE(succeeds([&] { write_preview("FOUR\r\n", options, report); }, error)) << target;
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
  }
}

TEST_F(Streaming, DamagedPicturesAreMessagesNotAborts) {
  // The blank form's PNG cut short and with bytes changed all through it: libpng finds each
  // fault (a bad CRC, a bad chunk, data cut short) and the preview says so.
  const std::string good = read_file(std::string(PREVIEW_TEST_DATA) + "/blank_form.png");
  ASSERT_GT(good.size(), 60u);
  PngFacts facts;
  ASSERT_TRUE(succeeds([&] { read_png(std::string(PREVIEW_TEST_DATA) + "/blank_form.png", facts, {}); }, error))
      << error;
  EXPECT_EQ(facts.width, 40u);
  EXPECT_EQ(facts.height, 50u);
  std::size_t refused = 0;
  std::size_t tries = 0;
  for (std::size_t at = 8; at < good.size(); at += 3) {
    for (const bool cut : {false, true}) {
      std::string bad = good;
      if (cut) {
        bad.resize(at);
      } else {
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
      }
      write_file(folder + "/damaged.png", bad);
      options.background_png = folder + "/damaged.png";
      ++tries;
      if (!succeeds([&] { write_preview("TEXT\r\n", options, report); }, error)) {
        ++refused;
        EXPECT_NE(error.find("cannot read the PNG image " + folder + "/damaged.png"), std::string::npos) << error;
      }
    }
  }
  // Every cut and nearly every changed byte is found (a changed byte of an ancillary chunk's
  // data is found by its CRC too).
  EXPECT_GE(refused, tries * 9 / 10) << refused << " of " << tries;
}

TEST(Spool, AStreamPastTheLimitIsRefusedAndReadNoFurther) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::string bytes(200000, 'A');
  // The writer side in a child, which gets SIGPIPE (ignored: EPIPE) once the reader stops.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < 50; ++i) {
      if (::write(pipe_ends[1], bytes.data(), bytes.size()) < 0) break;
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  Spool spool;
  std::string error;
  ASSERT_TRUE(succeeds([&] { spool.open(testing::temporary_folder("spool")); }, error)) << error;
  bool whole = true;
  EXPECT_NO_THROW(whole = spool.append_from(pipe_ends[0], 300000)) << "too long: no failure of a read or write";
  EXPECT_FALSE(whole);
  EXPECT_LE(spool.size(), 300000u);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace renewals::preview
