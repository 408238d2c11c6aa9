// The stationery drawn beneath the PDFs' sheets: form descriptions parsed and refused line by
// line, drawn where they say (read back with poppler-utils), pictures beneath, the sheets of
// each part on their own stationery, and nothing changed without any.
#include "preview/stationery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "failures.h"
#include "poppler.h"
#include "preview/preview.h"
#include "preview/tenant_pdf.h"
#include "streams.h"

namespace renewals::preview {
namespace {

namespace fs = std::filesystem;
using testing::succeeds;

// Positions in a description are in inches and are stored in points, 72 to the inch, so `text 1 2`
// lands at 72, 144. Font, width and gray lines draw nothing themselves: each item copies the
// values in force when it is read, so a later change never reaches an earlier item.
TEST(FormDescription, ItemsInPointsWithTheFontWidthAndGrayInForce) {
  FormDescription form;
  // The lines mix a comment, a blank line, a CRLF ending, leading blanks and trailing blanks. The
  // sheet, font, width and gray lines add no items, which leaves five.
  const auto wrong = parse_form_description(
      "# a comment\n"
      "\n"
      "sheet 8.5 11\r\n"
      "text 1 2 CURRENT RENT  \n"
      "   font courier-bold 12\n"
      "right 4.5 0.25 TOTAL (MONTHLY)\n"
      "width 2\n"
      "gray 0.5\n"
      "line 0.5 1 8 1\n"
      "center 4.25 10.5 SIGN HERE\n"
      "box 1 1.5 2 0.25\n",
      "a.form", form);
  // The parser returns a message when a line is wrong and nothing when all is well, so an empty
  // result is the success case here.
  ASSERT_FALSE(wrong) << *wrong;
  EXPECT_EQ(form.sheet_width, 8.5);
  EXPECT_EQ(form.sheet_height, 11);
  ASSERT_EQ(form.items.size(), 5u);
  const FormItem& label = form.items[0];
  EXPECT_EQ(label.kind, FormItemKind::text);
  EXPECT_EQ(label.text, "CURRENT RENT");  // the blanks at its end are not drawn
  EXPECT_EQ(label.x0, 72);
  EXPECT_EQ(label.y0, 144);
  // This item stands before any font or width line, so it shows the starting values: Helvetica at
  // 9 points and a line width of 0.5.
  EXPECT_EQ(label.font.face, Face::helvetica);
  EXPECT_EQ(label.font.size, 9);
  EXPECT_EQ(label.width, 0.5);
  const FormItem& total = form.items[1];
  EXPECT_EQ(total.align, Align::right);
  EXPECT_EQ(total.text, "TOTAL (MONTHLY)");
  EXPECT_EQ(total.font.face, Face::courier);
  EXPECT_TRUE(total.font.bold);
  EXPECT_EQ(total.font.size, 12);
  const FormItem& line = form.items[2];
  EXPECT_EQ(line.kind, FormItemKind::line);
  EXPECT_EQ(line.width, 2);
  EXPECT_EQ(line.gray, 0.5);
  EXPECT_EQ(line.x1, 576);
  EXPECT_EQ(form.items[3].align, Align::center);
  const FormItem& box = form.items[4];
  EXPECT_EQ(box.kind, FormItemKind::box);
  // A box is written as a corner with a width and a height but kept as two opposite corners: x
  // runs from 1 to 1 + 2 = 3 inches (216 points), y from 1.5 to 1.5 + 0.25 = 1.75 inches (126
  // points).
  EXPECT_EQ(box.x0, 72);
  EXPECT_EQ(box.y0, 108);
  EXPECT_EQ(box.x1, 216);
  EXPECT_EQ(box.y1, 126);
}

// Messages have the form name, line number from 1, then the reason. A description with nothing to
// draw has no single line at fault, so its message carries the name alone.
TEST(FormDescription, AWrongLineIsRefusedByItsNumber) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Two limits are told apart. A coordinate must lie within 0 to 20, and the item must also fit
  // its sheet: x 9 passes the first but not an 8.5 inch sheet, and a box at 7 that is 2 wide ends
  // at 9. Without a sheet line the 20 inches still bound a box's far edge, as 16 + 6.4 = 22.4
  // shows. The NUL case gives its length, 23, because a plain literal would end at the NUL.
  const Case cases[] = {
      {"text 1 1 A\nboxx 1 1 2 2\n",
       "f:2: unknown item \"boxx\" (known: sheet, font, width, gray, text, right, "
       "center, line, box)"},
      {"text 1\n", "f:1: y missing"},
      {"text 1 1\n", "f:1: a text item without its text"},
      {"text 4,5 1 A\n", "f:1: x \"4,5\" is not a number"},
      {"text -1 1 A\n", "f:1: x -1 outside 0 to 20"},
      {"text 1 inf A\n", "f:1: y \"inf\" is not a number"},
      {"line 0 0 21 0\n", "f:1: the end's x 21 outside 0 to 20"},
      {"line 0 0 1 1 2\n", "f:1: \"2\" after the item"},
      {"box 1 1 2\n", "f:1: the height missing"},
      {"sheet 8.5 11\ntext 9 1 A\n", "f:2: x is off the sheet"},
      {"sheet 8.5 11\nbox 7 1 2 1\n", "f:2: the box is off the sheet"},
      {"box 16 4.84 6.4 0.38\n", "f:1: the box is off the sheet"},  // beyond the largest sheet
      {"text 1 1 A\nsheet 8.5 11\n", "f:2: the sheet's size must come before the items"},
      {"font times 9\ntext 1 1 A\n",
       "f:1: unknown font \"times\" (known: courier, helvetica, each also -bold, -oblique, -boldoblique)"},
      {"font courier 100\n", "f:1: the size 100 outside 4 to 72"},
      {"width 13\n", "f:1: the width 13 outside 0 to 12"},
      {"gray 2\n", "f:1: the gray 2 outside 0 to 1"},
      {std::string("text 1 1 A\ntext 1 1 \0B\n", 23), "f:2: a NUL byte"},
      {"# only a comment\n\n", "f: no item to draw (text, right, center, line or box)"},
  };
  for (const Case& c : cases) {
    FormDescription form;
    const auto wrong = parse_form_description(c.text, "f", form);
    ASSERT_TRUE(wrong) << c.text;
    EXPECT_EQ(*wrong, c.message) << c.text;
    // Some cases have a good item before the wrong line, so this also requires that a refused
    // description hands back none of its items, not the part read so far.
    EXPECT_TRUE(form.items.empty()) << c.text;
  }
  std::string many;
  // The `<=` writes one line more than the limit, so the last line is the first one too many and
  // its number is `max_form_items + 1`.
  for (std::size_t i = 0; i <= max_form_items; ++i) many += "line 0 0 1 1\n";
  FormDescription form;
  const auto wrong = parse_form_description(many, "f", form);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(*wrong,
            "f:" + std::to_string(max_form_items + 1) + ": more than " + std::to_string(max_form_items) + " items");
}

// Every test works in a folder requested under its own name, and the folder is removed with all
// its contents when the test ends.
class StationeryPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::temporary_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = folder + "/" + name;
    // Binary mode keeps bytes such as CR and 0x9c as given. The unnamed stream is destroyed at the
    // end of this statement, which flushes and closes the file before a caller opens it by the
    // returned path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  /// One laser page with the fill-in "1,288.27" at column 10 of its first line.
  static std::vector<Page> fill_in() {
    // Nine blanks put the amount's first character in column 10, and the form feed ejects the
    // page.
    return interpret(streams::laser_letter_setup() + "         1,288.27\r\n\f", PrinterKind::laser).pages;
  }

  std::string folder;
};

// The texts include parentheses and a backslash, which have a meaning of their own inside PDF
// strings, so reading them back unchanged shows that they are escaped on the way out.
TEST_F(StationeryPdf, ADescriptionIsDrawnBeneathTheFillInsWhereItSays) {
  Stationery stationery;
  std::string error;
  ASSERT_TRUE(succeeds(
      [&] {
        stationery = load_stationery(write("demo.form",
                                           "sheet 8.5 11\n"
                                           "font helvetica-bold 10\n"
                                           "text 1 2 CURRENT RENT\n"
                                           "right 4 3 NEW (RENT)\n"
                                           "center 4.25 4 SIGN \\HERE\n"
                                           "font courier 12\n"
                                           "text 0.5 5 SECURITY \x9c\n"  // code page 437's pound sign
                                           "box 0.5 0.5 7.5 10\n"));
      },
      error))
      << error;
  ASSERT_TRUE(stationery.png.empty());
  const std::string path = folder + "/001-010-GARCIA_MARIA-M1.pdf";
  write_tenant_pdf(path, fill_in(), PdfInfo{}, tenant_pdf_tag(1, 10), &stationery);
  const testing::PdfText text = testing::read_pdf_text(path);  // qpdf --check first
  ASSERT_EQ(text.pages.size(), 1u);

  const testing::Word* current = text.find(1, "CURRENT");
  ASSERT_NE(current, nullptr);
  // The item is at 1 and 2 inches: its left edge is at 72 points, and its y of 144 is the text's
  // baseline, not its top.
  EXPECT_NEAR(current->x_min, 72, 0.01);
  EXPECT_NEAR(current->baseline(testing::helvetica_ascender, 10), 144, 0.01);
  const testing::Word* rent = text.find(1, "(RENT)");
  ASSERT_NE(rent, nullptr);
  EXPECT_NEAR(rent->x_max, 288, 0.05) << "a right item ends at its x";
  const testing::Word* sign = text.find(1, "SIGN");
  const testing::Word* here = text.find(1, "\\HERE");
  ASSERT_NE(sign, nullptr);
  ASSERT_NE(here, nullptr);
  // The words are found one by one, so the item's middle is taken between the left edge of its
  // first word and the right edge of its last: 4.25 × 72 = 306.
  EXPECT_NEAR((sign->x_min + here->x_max) / 2, 306, 0.05) << "a centred item";
  // The single byte 0x9c of the description comes back as the two UTF-8 bytes of the same sign.
  EXPECT_NE(text.find(1, "\xc2\xa3"), nullptr) << "the pound sign";
  const testing::Word* amount = text.find(1, "1,288.27");
  ASSERT_NE(amount, nullptr) << "the fill-in over the form";
}

TEST_F(StationeryPdf, APictureIsDrawnBeneathEverySheetOfItsStationery) {
  Stationery stationery;
  std::string error;
  ASSERT_TRUE(
      succeeds([&] { stationery = load_stationery(std::string(PREVIEW_TEST_DATA) + "/blank_form.png"); }, error))
      << error;
  EXPECT_FALSE(stationery.png.empty());
  const std::string path = folder + "/a.pdf";
  std::vector<Page> pages = fill_in();
  // Appending a vector's own element is well defined even if the vector has to grow. The two pages
  // are identical, yet the picture must be listed once for each.
  pages.push_back(pages.front());
  write_tenant_pdf(path, pages, PdfInfo{}, tenant_pdf_tag(1, 10), &stationery);
  const std::vector<testing::Image> images = testing::read_pdf_images(path);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].page, 1);
  EXPECT_EQ(images[1].page, 2);
  EXPECT_EQ(images[0].width, 40);
  EXPECT_NE(testing::read_pdf_text(path).find(2, "1,288.27"), nullptr);
}

TEST_F(StationeryPdf, AFileThatIsNoStationeryIsRefusedWithItsName) {
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string data = PREVIEW_TEST_DATA;
  const std::string bad = write("bad.form", "text 1 1 A\n\nline 1 1 x 1\n");
  // The expected text is searched for within the error, so the cut picture, whose exact fault is
  // not fixed here, needs only its file name to appear.
  const Case cases[] = {
      {bad, bad + ":3: the end's x \"x\" is not a number"},
      {folder + "/none.form", folder + "/none.form: No such file or directory"},
      {folder, folder + ": not a regular file"},
      {write("cut.png", contents(data + "/blank_form.png").substr(0, 60)), "cut.png"},
  };
  for (const Case& c : cases) {
    Stationery stationery;
    std::string error;
    EXPECT_FALSE(succeeds([&] { stationery = load_stationery(c.path); }, error)) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A failed load throws before the assignment takes place, so the caller's object stays as it
    // was constructed.
    EXPECT_TRUE(stationery.empty()) << c.path;
  }
}

// A part's last member is an index into `options.stationery`. Entry 0 is left empty, so parts that
// use it are printed plain.
TEST_F(StationeryPdf, EachPartsSheetsGoOnItsOwnStationery) {
  PreviewOptions options;
  options.pdf_path = folder + "/session.pdf";
  options.stationery.resize(3);
  std::string error;
  FormDescription first;
  FormDescription second;
  ASSERT_FALSE(parse_form_description("text 1 1 FIRST-FORM\n", "1", options.stationery[1].form));
  ASSERT_FALSE(parse_form_description("text 1 1 SECOND-FORM\n", "2", options.stationery[2].form));
  const std::string plain = streams::laser_letter_setup() + "PLAIN\r\n\f";
  // These two pieces have no set-up of their own and rely on the printer state left by the piece
  // before them, so the parts must be fed in order.
  const std::string on_first = "A\r\n\fB\r\n\f";
  const std::string on_second = "C\r\n\f";
  const std::string bytes = plain + on_first + on_second + plain;
  std::size_t at = 0;
  std::vector<Part> parts;
  // The first element names the pair type that the braced ones after it take. The parts are
  // half-open ranges laid end to end, each beginning where the last one stopped. They give 1 + 2 +
  // 1 + 1 = 5 sheets.
  for (const auto& [piece, kind] : {std::pair{plain, 0}, {on_first, 1}, {on_second, 2}, {plain, 0}}) {
    parts.push_back({at, at + piece.size(), true, static_cast<std::size_t>(kind)});
    at += piece.size();
  }
  PreviewReport report;
  ASSERT_TRUE(succeeds([&] { write_preview(Stream(bytes), parts, options, report); }, error)) << error;
  const testing::PdfText text = testing::read_pdf_text(options.pdf_path);
  ASSERT_EQ(text.pages.size(), 5u);
  const char* expected[] = {nullptr, "FIRST-FORM", "FIRST-FORM", "SECOND-FORM", nullptr};
  for (int page = 1; page <= 5; ++page) {
    const char* form = expected[page - 1];
    for (const char* name : {"FIRST-FORM", "SECOND-FORM"}) {
      // Both names are looked for on every page, so a form on the wrong sheet fails just as a
      // missing one does. The null test comes first because a `std::string` cannot be built from a
      // null pointer.
      EXPECT_EQ(text.find(page, name) != nullptr, form != nullptr && std::string(form) == name)
          << "page " << page << ", " << name;
    }
  }
  // The form is written once (its content, short, as it is) and drawn on each of its sheets.
  const std::string pdf = contents(options.pdf_path);
  const auto count = [&pdf](const std::string& what) {
    std::size_t n = 0;
    for (auto found = pdf.find(what); found != std::string::npos; found = pdf.find(what, found + 1)) ++n;
    return n;
  };
  // The first form is drawn on two sheets, so a count of one shows that they share its content.
  EXPECT_EQ(count("(FIRST-FORM)"), 1u);
  EXPECT_EQ(count("(SECOND-FORM)"), 1u);
}

TEST_F(StationeryPdf, WithoutStationeryThePdfIsTheSameByteForByte) {
  const std::string setup = streams::laser_letter_setup();
  const std::string bytes = setup + "ONE\r\n\fTWO\r\n\f" +
                            "\x1b"
                            "E";
  PreviewOptions options;
  options.pdf_path = folder + "/whole.pdf";
  std::string error;
  ASSERT_TRUE(succeeds([&] { write_preview(bytes, options); }, error)) << error;
  // The same bytes read in parts, with a list of stationery all empty or past its end.
  PreviewOptions parted = options;
  parted.pdf_path = folder + "/parts.pdf";
  parted.stationery.resize(2);
  // `ONE\r\n\f` is 3 + 2 + 1 = 6 bytes, so the cut falls just after the form feed that ejects the
  // first sheet.
  const std::size_t half = setup.size() + 6;  // after the first sheet
  PreviewReport report;
  ASSERT_TRUE(succeeds(
      [&] {
        // With two entries in the list, index 1 names an empty one and index 7 lies past the end.
        // Both must mean no stationery.
        write_preview(Stream(bytes), {{0, half, true, 1}, {half, bytes.size(), true, 7}}, parted, report);
      },
      error))
      << error;
  // The two files have different names, so equality also requires that nothing in a PDF depends on
  // its own path.
  EXPECT_EQ(contents(options.pdf_path), contents(parted.pdf_path));
  // A tenant's PDF with no stationery.
  write_tenant_pdf(folder + "/a.pdf", fill_in(), PdfInfo{}, tenant_pdf_tag(1, 10));
  const Stationery none;
  // A pointer to an empty `Stationery` must give the same bytes as leaving the argument out.
  write_tenant_pdf(folder + "/b.pdf", fill_in(), PdfInfo{}, tenant_pdf_tag(1, 10), &none);
  EXPECT_EQ(contents(folder + "/a.pdf"), contents(folder + "/b.pdf"));
}

}  // namespace
}  // namespace renewals::preview
