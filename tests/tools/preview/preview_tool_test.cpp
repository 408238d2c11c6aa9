// The command-line tool renewals-preview, run as the office would run it: its exit status,
// its report on standard output and standard error, and the PDF and PNG pages it writes,
// read back with poppler-utils.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "poppler.h"
#include "streams.h"

namespace renewals::preview {
namespace {

using streams::reset;
std::string form_setup() { return streams::laser_form_setup(); }

using testing::read_pdf_text;

class PreviewTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  int tool(const std::string& arguments, const std::string& input, const std::string& program = PREVIEW_TOOL) {
    const std::string in = folder + "/input.prn";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command =
        "'" + program + "' " + arguments + " >'" + folder + "/stdout' 2>'" + folder + "/stderr' <'" + in + "'";
    const int status = std::system(command.c_str());
    std::ifstream o(folder + "/stdout"), e(folder + "/stderr");
    out.assign(std::istreambuf_iterator<char>(o), {});
    err.assign(std::istreambuf_iterator<char>(e), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string in() const { return "'" + folder + "/input.prn'"; }
  std::string pdf() const { return "'" + folder + "/out.pdf'"; }

  std::string folder;
  std::string out, err;
};

TEST_F(PreviewTool, UnderstoodStreamExitsZero) {
  const std::string stream = form_setup() + "\x1b*p0470Y\x1b*p1700X12/01/26\r\n\f";
  EXPECT_EQ(tool(in() + " -o " + pdf(), stream), 0) << err;
  EXPECT_NE(out.find("1 sheet from the laser printer"), std::string::npos) << out;
  EXPECT_NE(read_pdf_text(folder + "/out.pdf").find(1, "12/01/26"), nullptr);
  // What the printer does with the set-up's text length is the printer's normal behaviour:
  // named only when asked for, and never counted against the stream.
  EXPECT_EQ(err.find("ESC &l66F"), std::string::npos) << err;
  EXPECT_EQ(tool("--verbose " + in() + " -o " + pdf(), stream), 0) << err;
  EXPECT_NE(err.find("byte 13: note: ESC &l66F ignored"), std::string::npos) << err;
}

TEST_F(PreviewTool, UnknownSequencesAreNamedWithTheirOffsetAndExitOne) {
  EXPECT_EQ(tool(in() + " -o " + pdf(), reset() + "A\x1b&k2GB\x1b*p04\r\f"), 1);
  EXPECT_NE(err.find("byte 3: unknown PCL sequence ESC &k2G"), std::string::npos) << err;
  EXPECT_NE(err.find("byte 9: malformed PCL sequence ESC *p04"), std::string::npos) << err;
  EXPECT_NE(err.find("2 sequences or bytes were not understood"), std::string::npos) << err;
  EXPECT_NE(read_pdf_text(folder + "/out.pdf").find(1, "AB"), nullptr);  // still written
}

TEST_F(PreviewTool, PrinterForcedAndStandardInput) {
  // Read as regular output, the ESC is a control byte and the rest text.
  EXPECT_EQ(tool("--printer regular - -o " + pdf(),
                 "\x1b"
                 "EHELLO\r\n"),
            1);
  EXPECT_NE(err.find("byte 0: control character 27"), std::string::npos) << err;
  EXPECT_NE(out.find("from the regular printer"), std::string::npos) << out;
  EXPECT_NE(read_pdf_text(folder + "/out.pdf").find(1, "EHELLO"), nullptr);
}

TEST_F(PreviewTool, LinesPerPageAndPngOptions) {
  std::string form = "ONE";
  for (int i = 0; i < 84; ++i) form += "\r\n";
  EXPECT_EQ(tool(in() + " -o " + pdf() + " --lines-per-page 84 --png '" + folder + "/png' --dpi 20", form + "TWO\r\n"),
            0)
      << err;
  EXPECT_NE(out.find("2 sheets"), std::string::npos) << out;
  EXPECT_EQ(testing::png_size(folder + "/png/sheet-2.png").second, 280);  // 14 inch at 20 dpi
}

TEST_F(PreviewTool, UsageAndInputErrorsExitTwo) {
  EXPECT_EQ(tool(in(), "A"), 2);  // no -o
  EXPECT_EQ(tool(in() + " -o " + pdf() + " --printer ink", "A"), 2);
  EXPECT_EQ(tool(in() + " -o " + pdf() + " --lines-per-page 0", "A"), 2);
  EXPECT_EQ(tool("'" + folder + "/missing.prn' -o " + pdf(), "A"), 2);
  EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
  EXPECT_EQ(tool(in() + " -o " + pdf(), ""), 2);  // nothing to show
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.pdf"));
}

TEST_F(PreviewTool, EachKindOfProblemOnceWithItsCount) {
  // 50,000 of an unknown byte and 300 unknown sequences of one kind with their values: two
  // lines, each with its first offset and count, and the summary counts every one.
  std::string stream = reset() + "A" + std::string(50000, '\x07');
  for (int i = 0; i < 300; ++i) stream += "\x1b&k" + std::to_string(i) + "G";
  EXPECT_EQ(tool(in() + " -o " + pdf(), stream), 1);
  EXPECT_NE(err.find("byte 3: control character 7 is not interpreted by the preview (50000 times in all)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("byte 50003: unknown PCL sequence ESC &k0G (300 times in all)"), std::string::npos) << err;
  EXPECT_NE(err.find("50300 sequences or bytes were not understood"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
}

TEST_F(PreviewTool, BothPrintersOfOneSessionEachOnItsPaper) {
  std::string forms;
  for (const char* name : {"ONE", "TWO"}) {
    forms += name;
    for (int line = 0; line < 84; ++line) forms += "\r\n";
  }
  const std::string laser = reset() + "\x1b&a10L\x1b&l66F\x1b&l0LLEASE\f" + reset();
  EXPECT_EQ(tool(in() + " -o " + pdf(), forms + laser + "LETTER\r\n\f"), 0) << err;
  EXPECT_NE(out.find("4 sheets: 3 from the regular printer, 1 from the laser printer"), std::string::npos) << out;
  const testing::PdfText text = read_pdf_text(folder + "/out.pdf");
  ASSERT_EQ(text.pages.size(), 4u);
  const double heights[] = {1008, 1008, 792, 1008};  // 84-line forms by default, then letter
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(text.pages[i].height, heights[i], 0.01) << i;
  EXPECT_NE(text.find(3, "LEASE"), nullptr);
  EXPECT_NE(text.find(4, "LETTER"), nullptr);
}

TEST_F(PreviewTool, InputsThatAreNoPrinterOutputAreOneLineAndExitTwo) {
  std::ofstream(folder + "/old.pdf") << "old";
  struct Case {
    const char* what;
    std::string arguments;
    const char* message;
  };
  std::ofstream(folder + "/damaged.png", std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x28garbage";
  const Case cases[] = {
      {"a folder", "'" + folder + "' -o '" + folder + "/old.pdf'", "it is a folder"},
      {"a damaged background", in() + " --background '" + folder + "/damaged.png' -o '" + folder + "/old.pdf'",
       "cannot read the PNG image"},
      {"an output that is a device", in() + " -o /dev/full", "cannot write /dev/full: it is not a regular file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool(c.arguments, "TEXT\r\n"), 2) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    std::ifstream old(folder + "/old.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old") << c.what;
  }
}

TEST_F(PreviewTool, AnEndlessDeviceIsReadOnlyAsFarAsTheFilesGo) {
  // /dev/zero never ends: with the files the tool may write held to 4 MB, its copy of the
  // input stops there, one line names the file that could not be written and the input, and
  // nothing is left behind.
  const std::string command = "trap '' XFSZ; ulimit -f 4096; exec '" + std::string(PREVIEW_TOOL) + "' /dev/zero -o '" +
                              folder + "/zero.pdf' 2>'" + folder + "/stderr'";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream e(folder + "/stderr");
  const std::string message(std::istreambuf_iterator<char>(e), {});
  EXPECT_NE(message.find("cannot write " + folder + "/zero.pdf: File too large (copying /dev/zero)"), std::string::npos)
      << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_FALSE(std::filesystem::exists(folder + "/zero.pdf"));
}

TEST_F(PreviewTool, CopiesCostAReferenceEach) {
  // 999 copies of 20,000 short lines: 333 pages drawn once, 332,667 sheets that refer to them,
  // with memory that stays small (the tool's peak resident memory read by /usr/bin/time).
  if (!std::filesystem::exists("/usr/bin/time")) GTEST_SKIP() << "/usr/bin/time is missing (Debian package time)";
  std::string stream = "\x1b&l999X";
  for (int i = 0; i < 20000; ++i) stream += "AB\r\n";
  stream += "\f";
  EXPECT_EQ(
      tool("-f %M -o '" + folder + "/peak' '" + PREVIEW_TOOL + "' " + in() + " -o " + pdf(), stream, "/usr/bin/time"),
      0)
      << err;
  EXPECT_NE(out.find("333666 sheets"), std::string::npos) << out;
  std::ifstream peak(folder + "/peak");
  long kilobytes = 0;
  peak >> kilobytes;
  EXPECT_GT(kilobytes, 0);
  EXPECT_LT(kilobytes, 64 * 1024) << "peak resident memory in KB";
  EXPECT_LT(std::filesystem::file_size(folder + "/out.pdf"), 333666u * 200);
}

}  // namespace
}  // namespace renewals::preview
