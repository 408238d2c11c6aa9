// The command-line tool renewals-preview, run as the office would run it: its exit status,
// its report on standard output and standard error, and the PDF and PNG pages it writes,
// read back with poppler-utils.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

  int tool(const std::string& arguments, const std::string& input) {
    const std::string in = folder + "/input.prn";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string("'") + PREVIEW_TOOL + "' " + arguments + " >'" + folder + "/stdout' 2>'" +
                                folder + "/stderr' <'" + in + "'";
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

}  // namespace
}  // namespace renewals::preview
