// The PDF and PNG pages, read back with poppler-utils: word positions from pdftotext -bbox,
// page sizes, images; no pixels compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "failures.h"
#include "poppler.h"
#include "preview/preview.h"
#include "streams.h"

namespace renewals::preview {
namespace {

using streams::reset;
std::string form_setup() { return streams::laser_form_setup(); }

using testing::courier_ascender;
using testing::helvetica_ascender;
using testing::PdfText;
using testing::read_pdf_text;
using testing::succeeds;

constexpr double unit = 72.0 / 300.0;  // one PCL unit in points
constexpr double close = 0.01;         // points; pdftotext prints six decimals

// Options and report last for the whole test, so a setting made before one write still holds for
// the next. The report is passed to write_preview again each time, and its values are checked
// after repeated calls, so they have to describe the latest call and not add up.
class PreviewPdf : public ::testing::Test {
 protected:
  // The folder carries the name of the running test, so tests of this fixture do not meet in one
  // folder.
  void SetUp() override {
    folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    options.pdf_path = folder + "/out.pdf";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes the bytes with the current options and reads the PDF back. It returns a value, so it
  // can't use ASSERT, which needs a void function; after a failed write the read still runs, and
  // further failures may only follow from the first.
  PdfText write(const std::string& bytes) {
    std::string error;
    EXPECT_TRUE(succeeds([&] { write_preview(bytes, options, report); }, error)) << error;
    return read_pdf_text(options.pdf_path);
  }

  std::string folder;
  PreviewOptions options;
  PreviewReport report;
};

TEST_F(PreviewPdf, LaserWordsWhereThePclUnitsPutThem) {
  // The expected places add the page origin, 75 units across and 150 down, to the cursor position.
  // CR LF then returns to 75 and goes 50 units down. LANDLORD follows 9 spaces, 10 characters of
  // the name and 26 spaces, so it starts 45 cells in.
  const PdfText pdf = write(form_setup() + "\x1b*p0470Y\x1b*p1700X" + "12/01/26\r\n" + std::string(9, ' ') +
                            "JOHN SMITH" + std::string(26, ' ') + "LANDLORD\r\n\f");
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_NEAR(pdf.pages[0].width, 612, close);
  EXPECT_NEAR(pdf.pages[0].height, 792, close);

  struct Expected {
    const char* word;
    double x;         // points
    double baseline;  // points
  };
  const Expected expected[] = {
      {"12/01/26", (75 + 1700) * unit, (150 + 470) * unit},  // 426, 148.8
      {"JOHN", (75 + 9 * 30) * unit, (620 + 50) * unit},     // column 10 of the next line
      {"SMITH", (75 + 14 * 30) * unit, (620 + 50) * unit},
      {"LANDLORD", (75 + 45 * 30) * unit, (620 + 50) * unit},  // column 46
  };
  for (const Expected& e : expected) {
    const testing::Word* w = pdf.find(1, e.word);
    ASSERT_NE(w, nullptr) << e.word;
    EXPECT_NEAR(w->x_min, e.x, close) << e.word;
    // The box top lies 0.629 * 9 = 5.661 points above the baseline. For the date that is 148.8 -
    // 5.661 = 143.139, so a change of the font size moves this check too.
    EXPECT_NEAR(w->baseline(courier_ascender, 9), e.baseline, close) << e.word;
    // Courier is scaled so that each character takes its 1/10 inch cell.
    EXPECT_NEAR(w->x_max - w->x_min, std::string(e.word).size() * 7.2, close) << e.word;
  }
  EXPECT_EQ(report.printer, PrinterKind::laser);
  EXPECT_EQ(report.sheets, 1u);
}

TEST_F(PreviewPdf, LaserFontsOfTheLeaseForm) {
  // ESC and E are separate literals because E is a hex digit and would be read as part of \x1b.
  // The left margin is 10 columns of 30 units: 75 + 300 = 375. The first baseline is three
  // quarters of a line down, 150 + 37.5 = 187.5 units; the title comes one line feed later at
  // 237.5, and the date two more later at 337.5.
  const PdfText pdf = write(
      "\x1b"
      "E"
      "\x1b&a10L"
      "\x1b&l66F"
      "\x1b&l0L"
      "\r\n"
      "\x1b(10U\x1b(s0p9.00h12.00v0s3b4T" +
      std::string("RENEWAL LEASE FORM\r\n") + "\x1b(10U\x1b(s0p13.50h10.5v0s3b3T\r\n" + "12/01/26\r\n\f");
  // Body: Courier 10.5 point at 13.5 characters per inch, 22 units a character.
  const testing::Word* date = pdf.find(1, "12/01/26");
  ASSERT_NE(date, nullptr);
  EXPECT_NEAR(date->x_min, 375 * unit, close);
  EXPECT_NEAR(date->x_max - date->x_min, 8 * 22 * unit, close);
  EXPECT_NEAR(date->baseline(courier_ascender, 10.5), 337.5 * unit, close);
  // Title: Helvetica 12 point, each glyph within its 33-unit cell.
  const testing::Word* title = pdf.find(1, "RENEWAL");
  ASSERT_NE(title, nullptr);
  // Only bounds are checked, since a glyph may be narrower than its cell. At its own widths
  // RENEWAL in 12 point Helvetica is about 59 points, while seven cells hold 55.44, so the upper
  // bound fails if the text is not fitted to the cells.
  EXPECT_GE(title->x_min, 375 * unit - close);
  EXPECT_LE(title->x_max, (375 + 7 * 33) * unit + close);
  EXPECT_GT(title->x_max - title->x_min, 6 * 33 * unit);
  EXPECT_NEAR(title->baseline(helvetica_ascender, 12), 237.5 * unit, close);
  const testing::Word* form = pdf.find(1, "FORM");
  ASSERT_NE(form, nullptr);
  // "RENEWAL LEASE " is 14 characters, so FORM takes the cells from 14 up to 18.
  EXPECT_GE(form->x_min, (375 + 14 * 33) * unit - close);
  EXPECT_LE(form->x_max, (375 + 18 * 33) * unit + close);
}

TEST_F(PreviewPdf, RegularWordsAtColumnsAndLines) {
  std::string stream = std::string(58, ' ') + "12/01/26\r\n" + "   JOHN\r\n";
  for (int line = 3; line < 26; ++line) stream += "\r\n";
  stream += std::string(9, ' ') + "12-345\r\n";
  options.lines_per_page = 66;
  const PdfText pdf = write(stream);
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_NEAR(pdf.pages[0].width, 1071, close);  // 14 7/8 inch
  EXPECT_NEAR(pdf.pages[0].height, 792, close);  // 66 lines
  struct Expected {
    const char* word;
    int column, line;
  };
  const Expected expected[] = {{"12/01/26", 59, 1}, {"JOHN", 4, 2}, {"12-345", 10, 26}};
  for (const Expected& e : expected) {
    const testing::Word* w = pdf.find(1, e.word);
    ASSERT_NE(w, nullptr) << e.word;
    EXPECT_NEAR(w->x_min, (e.column - 1) * 7.2, close) << e.word;                           // (n - 1) / 10 inch
    EXPECT_NEAR(w->baseline(courier_ascender, 12), (e.line - 0.25) * 12, close) << e.word;  // 6 lines an inch
  }
  EXPECT_EQ(report.printer, PrinterKind::regular);
}

TEST_F(PreviewPdf, SheetsOfThePdf) {
  struct Case {
    const char* what;
    std::string stream;
    int lines_per_page;
    std::vector<std::string> first_words;  // of each PDF page; "" for a blank one
    double height;
  };
  std::string two_forms;
  for (const char* form : {"ONE", "TWO"}) {
    two_forms += form;
    for (int line = 0; line < 84; ++line) two_forms += "\r\n";
  }
  const std::vector<Case> cases = {
      {"copies as repeated sheets",
       reset() + "\x1b&l3XONE\fTWO\f",
       66,
       {"ONE", "ONE", "ONE", "TWO", "TWO", "TWO"},
       792},
      {"regular form feeds", "ONE\f\fTWO\f\r\n", 66, {"ONE", "", "TWO"}, 792},
      {"84 lines per sheet", two_forms, 84, {"ONE", "TWO"}, 1008},
      // 168 lines on sheets of 66: the second form starts on line 19 of sheet 2, and sheet
      // 3 gets only line feeds, so it is not shown.
      {"66 lines per sheet", two_forms, 66, {"ONE", "TWO"}, 792},
  };
  for (const Case& c : cases) {
    options.lines_per_page = c.lines_per_page;
    const PdfText pdf = write(c.stream);
    // Has to stop the test on a mismatch, because the loop below indexes pages by the expected
    // count.
    ASSERT_EQ(pdf.pages.size(), c.first_words.size()) << c.what;
    for (std::size_t i = 0; i < c.first_words.size(); ++i) {
      // Stays empty when the page has no word, which is how a blank sheet matches "".
      std::string first;
      for (const auto& w : pdf.words) {
        if (w.page == static_cast<int>(i) + 1) {
          first = w.text;
          break;
        }
      }
      EXPECT_EQ(first, c.first_words[i]) << c.what << ", page " << i + 1;
      EXPECT_NEAR(pdf.pages[i].height, c.height, close) << c.what;
    }
    EXPECT_EQ(report.sheets, c.first_words.size()) << c.what;
    // Picks out the last case alone. Its second form starts after 84 lines, 66 of them on sheet 1,
    // so 18 lines come before it on sheet 2 and its baseline is at 225 points.
    if (c.lines_per_page == 66 && c.stream == two_forms) {
      ASSERT_NE(pdf.find(2, "TWO"), nullptr);
      EXPECT_NEAR(pdf.find(2, "TWO")->baseline(courier_ascender, 12), (19 - 0.25) * 12, close);
    }
  }
}

TEST_F(PreviewPdf, CodePage437TextAndItsSubstitutes) {
  // In code page 437, 0x90 is É and 0x82 is é; 0xC4 is a box-drawing line and 0xE3 is pi, and
  // these two come out as question marks.
  const PdfText pdf = write(reset() + "\x1b(10U" + "CAF\x90 \x82t\x82 \xc4\xc4 \xe3r");
  ASSERT_EQ(pdf.words.size(), 4u);
  EXPECT_EQ(pdf.words[0].text, "CAF\u00C9");
  EXPECT_EQ(pdf.words[1].text, "\u00E9t\u00E9");
  EXPECT_EQ(pdf.words[2].text, "??");
  EXPECT_EQ(pdf.words[3].text, "?r");
  // A substitute takes its cell: the word after it stays in its column.
  EXPECT_NEAR(pdf.words[3].x_min, (75 + 12 * 30) * unit, close);
}

TEST_F(PreviewPdf, BackgroundUnderEverySheetStretchedToIt) {
  options.background_png = std::string(PREVIEW_TEST_DATA) + "/blank_form.png";  // 40 x 50 pixels
  const PdfText pdf = write(reset() + "\x1b&l2XONE\fTWO\f");
  ASSERT_EQ(pdf.pages.size(), 4u);
  const auto images = testing::read_pdf_images(options.pdf_path);
  ASSERT_EQ(images.size(), 4u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].page, static_cast<int>(i) + 1);
    EXPECT_EQ(images[i].width, 40);
    EXPECT_EQ(images[i].height, 50);
    // Stretched to 8.5 x 11 inch: 40 / 8.5 and 50 / 11 pixels an inch, both about 5.
    EXPECT_EQ(images[i].x_ppi, 5);
    EXPECT_EQ(images[i].y_ppi, 5);
  }
  // Two copies of ONE come first, so TWO starts on page 3.
  EXPECT_NE(pdf.find(3, "TWO"), nullptr);  // the text is still there, over the form

  // On the regular printer's 14 7/8 x 14 inch sheet: 40 / 14.875 and 50 / 14.
  options.lines_per_page = 84;
  write("ONE\r\n");
  const auto wide = testing::read_pdf_images(options.pdf_path);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].x_ppi, 3);
  EXPECT_EQ(wide[0].y_ppi, 4);
}

TEST_F(PreviewPdf, PngPagesOnePerSheetAtTheResolutionAsked) {
  options.png_dir = folder + "/png";
  options.dpi = 50;
  // The test does not create the png folder, so write_preview has to.
  write(reset() + "\x1b&l2XONE\f");
  for (const char* name : {"sheet-1.png", "sheet-2.png"}) {
    const auto [width, height] = testing::png_size(options.png_dir + "/" + name);
    EXPECT_EQ(width, 425) << name;   // 8.5 inch at 50 dpi
    EXPECT_EQ(height, 550) << name;  // 11 inch
  }
  EXPECT_FALSE(std::filesystem::exists(options.png_dir + "/sheet-3.png"));
}

TEST_F(PreviewPdf, AnOutputWithNoSheetWritesNoPdfAndSaysSo) {
  // A laser run that printed nobody: its set-up and its closing reset, no page.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"nothing", ""}, {"the laser set-up and reset", form_setup() + reset()}, {"a reset", reset()}};
  for (const auto& c : cases) {
    {
      // The inner block closes the file, so its text is on disk before write_preview runs.
      std::ofstream old(options.pdf_path);
      old << "old preview";
    }
    std::string error;
    EXPECT_FALSE(succeeds([&] { write_preview(c.bytes, options, report); }, error)) << c.what;
    EXPECT_TRUE(report.no_sheet) << c.what;
    EXPECT_EQ(error, "the printer output has no sheet to show") << c.what;
    std::ifstream in(options.pdf_path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old preview") << c.what;
    // One entry means that just the old PDF is there and no partly written file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << c.what << ": a file left";
  }
  std::string error;
  // Uses the report of the failed calls again, to show that a good run clears no_sheet.
  EXPECT_TRUE(succeeds([&] { write_preview(reset() + "ONE\f", options, report); }, error)) << error;
  EXPECT_FALSE(report.no_sheet);
}

// The second argument sets the width: sheet 7 of 100 gets three digits. With equal widths the
// names sort in sheet order.
TEST_F(PreviewPdf, PngSheetNamesArePaddedToTheWidthOfTheirNumber) {
  EXPECT_EQ(png_sheet_name(1, 1), "sheet-1.png");
  EXPECT_EQ(png_sheet_name(9, 9), "sheet-9.png");
  EXPECT_EQ(png_sheet_name(1, 10), "sheet-01.png");
  EXPECT_EQ(png_sheet_name(12, 16), "sheet-12.png");
  EXPECT_EQ(png_sheet_name(7, 100), "sheet-007.png");
}

TEST_F(PreviewPdf, Failures) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string pdf;
    std::string background;
    std::string png_dir;
    int dpi;
    std::string message;  // part of the error
  };
  const std::string data = PREVIEW_TEST_DATA;
  const std::vector<Case> cases = {
      {"nothing printed", "", folder + "/a.pdf", "", "", 100, "no sheet"},
      {"no PDF named", "A", "", "", "", 100, "no PDF"},
      {"folder missing", "A", folder + "/none/a.pdf", "", "", 100, "cannot write"},
      {"background missing", "A", folder + "/a.pdf", data + "/none.png", "", 100, "none.png"},
      {"background not a PNG", "A", folder + "/a.pdf", data + "/not_a_png.png", "", 100, "not_a_png.png"},
      {"resolution too high", "A", folder + "/a.pdf", "", folder + "/png", 5000, "resolution"},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so no path or resolution carries over from the one before.
    PreviewOptions o;
    o.pdf_path = c.pdf;
    o.background_png = c.background;
    o.png_dir = c.png_dir;
    o.dpi = c.dpi;
    std::string error;
    EXPECT_FALSE(succeeds([&] { write_preview(c.bytes, o); }, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace renewals::preview
