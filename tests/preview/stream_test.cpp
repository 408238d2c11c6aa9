// Reading a printer output as it streams: where the regular and the laser printer's stretches
// of one output begin and end, the tally of problems, and a printer fed a part at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/interpret.h"
#include "preview/tally.h"

namespace renewals::preview {
namespace {

const std::string reset =
    "\x1b"
    "E";
const std::string setup = reset + "\x1b&a10L\x1b&l66F\x1b&l0L";

TEST(Segments, RegularAndLaserStretchesOfOneOutput) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::pair<std::size_t, PrinterKind>> stretches;  // end, printer
  };
  const std::string form = "FORM\r\n\r\n";               // regular output
  const std::string run = setup + "PAGE\r\n\f" + reset;  // a laser run with its closing reset
  const std::size_t f = form.size();
  const std::size_t r = run.size();
  const auto R = PrinterKind::regular;
  const auto L = PrinterKind::laser;
  const std::vector<Case> cases = {
      {"regular only", form + form, {{2 * f, R}}},
      {"laser only", run + run, {{2 * r, L}}},
      {"regular, then laser", form + run, {{f, R}, {f + r, L}}},
      {"laser, then regular after its closing reset", run + form, {{r, L}, {r + f, R}}},
      {"regular, laser, regular, laser",
       form + run + form + run,
       {{f, R}, {f + r, L}, {2 * f + r, R}, {2 * f + 2 * r, L}}},
      // Text after the very first reset is the laser printer's: that reset starts its run.
      {"text after the only reset", reset + "HELLO\r\n", {{9, L}}},
      // Text between a reset and a sequence other than a reset is laser text.
      {"text before a font command", run + "TEXT\x1b(s3B", {{r + 9, L}}},
      // Blank bytes before the first ESC make no regular sheet of their own.
      {"line ends before a laser run", "\r\n\r\n" + run, {{4 + r, L}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::size_t, PrinterKind>> found;
    for (std::size_t at = 0; at < c.stream.size();) {
      const Segment s = next_segment(c.stream, at);
      ASSERT_EQ(s.begin, at) << c.what;
      ASSERT_GT(s.end, s.begin) << c.what;
      found.emplace_back(s.end, s.printer);
      at = s.end;
    }
    EXPECT_EQ(found, c.stretches) << c.what;
  }
}

TEST(Segments, EachSheetKeepsItsPrintersSize) {
  const std::string stream = "FORM\r\n" + setup + "LEASE\f" + reset + "LETTER\f";
  const Interpretation out = interpret(stream, PrinterKind::automatic, 84);
  ASSERT_EQ(out.pages.size(), 3u);
  EXPECT_DOUBLE_EQ(out.pages[0].width, 14.875 * 72);
  EXPECT_DOUBLE_EQ(out.pages[0].height, 14 * 72);
  EXPECT_DOUBLE_EQ(out.pages[1].width, 8.5 * 72);
  EXPECT_DOUBLE_EQ(out.pages[1].height, 11 * 72);
  EXPECT_EQ(out.pages[1].runs.at(0).text, "LEASE");
  EXPECT_DOUBLE_EQ(out.pages[2].width, 14.875 * 72);
  EXPECT_EQ(out.pages[2].runs.at(0).text, "LETTER");
  EXPECT_EQ(out.problem_count(), 0u);  // no ESC reaches the regular printer
  // Forced to one printer, the whole stream is read for it.
  EXPECT_EQ(interpret(stream, PrinterKind::laser).pages.size(), 3u);  // FORM ejected by the reset
}

TEST(Segments, PrintersKeepTheirStateFromOnePartToTheNext) {
  // The run's set-up in one part, a tenant's page in the next: the left margin of the set-up
  // still holds. A page is ejected only at a form feed or at finish().
  const std::string stream = setup + "A\f" + "TENANT\f";
  Interpretation out;
  Printers printers(PrinterKind::automatic, 84, out);
  printers.feed(Stream(stream).part(0, setup.size()));
  EXPECT_TRUE(out.pages.empty());
  printers.feed(Stream(stream).part(setup.size() + 2, stream.size()));
  printers.finish();
  ASSERT_EQ(out.pages.size(), 1u);
  ASSERT_EQ(out.pages[0].runs.size(), 1u);
  EXPECT_EQ(out.pages[0].runs[0].text, "TENANT");
  EXPECT_NEAR(out.pages[0].runs[0].x, (75 + 10 * 30) * 72.0 / 300, 1e-9);  // column 10's left edge
}

TEST(Tally, EachKindOnceWithItsCountAndFirstOffset) {
  Tally tally(3);
  const auto add = [&](std::size_t offset, Severity severity, const std::string& message, std::size_t count = 1) {
    tally.add({offset, severity, message, {}, count});
  };
  add(4, Severity::problem, "unknown PCL sequence ESC &k2G");
  add(9, Severity::problem, "unknown PCL sequence ESC &k17G");  // the same kind: another value
  add(12, Severity::note, "ESC &l84P asks for 14 inch paper; the preview keeps US letter");
  add(20, Severity::problem, "unknown PCL sequence ESC &k2G", 5);
  add(30, Severity::problem, "unknown PCL sequence ESC &j1G");
  add(40, Severity::problem, "unknown PCL sequence ESC &z1G");  // past three kinds: "other"
  add(50, Severity::problem, "unknown PCL sequence ESC &y1G");
  const std::vector<Diagnostic> kinds = tally.kinds();
  ASSERT_EQ(kinds.size(), 4u);
  EXPECT_EQ(kinds[0].offset, 4u);
  EXPECT_EQ(kinds[0].message, "unknown PCL sequence ESC &k2G");
  EXPECT_EQ(kinds[0].count, 7u);
  EXPECT_EQ(kinds[1].count, 1u);
  EXPECT_EQ(kinds[2].offset, 30u);
  EXPECT_EQ(kinds[3].offset, 40u);
  EXPECT_EQ(kinds[3].count, 2u);
  EXPECT_NE(kinds[3].message.find("2 more of other kinds"), std::string::npos) << kinds[3].message;
  EXPECT_EQ(tally.problems(), 10u);  // occurrences, notes left out
}

TEST(Tally, ARunOfOneControlByteIsOneDiagnostic) {
  for (const PrinterKind printer : {PrinterKind::regular, PrinterKind::laser}) {
    const Interpretation out = interpret("A" + std::string(100000, '\x07') + "B\x01\x01", printer);
    ASSERT_EQ(out.diagnostics.size(), 2u);
    EXPECT_EQ(out.diagnostics[0].offset, 1u);
    EXPECT_EQ(out.diagnostics[0].count, 100000u);
    EXPECT_EQ(out.diagnostics[1].offset, 100002u);
    EXPECT_EQ(out.diagnostics[1].count, 2u);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(out.pages[0].runs.at(0).text, "AB");
  }
}

TEST(PageItems, APageTooFullIsCutAndReportedOnce) {
  // Every character put at a place of its own: more pieces of text than a page holds.
  std::string stream = reset;
  for (int i = 0; i < 120000; ++i) stream += "\x1b*p" + std::to_string(i % 2000) + "XA";
  stream += "\f";
  const Interpretation out = interpret(stream, PrinterKind::laser);
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].runs.size(), max_page_items);
  EXPECT_TRUE(out.pages[0].overfull);
  EXPECT_EQ(out.problem_count(), 1u);
}

}  // namespace
}  // namespace renewals::preview
