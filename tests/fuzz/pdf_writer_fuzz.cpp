// The PDF writer over the sheets of any bytes: the document it finishes has a cross-reference
// table whose every entry points at the start of its own object, and as many page objects as
// sheets.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzz_input.h"
#include "preview/failure.h"
#include "preview/interpret.h"
#include "preview/pdf_writer.h"

using namespace renewals;

namespace {

// Passes each page to the writer as the interpreter makes it and drops the diagnostics. It holds
// only a reference, so the writer must outlive it.
class ToPdf final : public preview::SheetSink {
 public:
  explicit ToPdf(preview::PdfWriter& writer) : writer_(writer) {}
  void page(preview::Page&& page) override { writer_.page(page); }
  void diagnostic(preview::Diagnostic&&) override {}
  // Turns false once the writer has failed or holds 20000 sheets, which bounds the work one input
  // can ask for.
  bool accepting() const override { return writer_.ok() && writer_.sheets() < 20000; }

 private:
  preview::PdfWriter& writer_;
};

std::string read_all(std::FILE* file) {
  std::string out;
  // The writer was given the bare descriptor, so the shared file position stands wherever its
  // output left it; reading must go back to the start.
  std::rewind(file);
  char buffer[1 << 14];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int lines = 1 + in.byte() % 100;
  // The inner call takes the length byte first, then up to 39 bytes of title follow it: a byte of
  // 45 asks for 5.
  const std::string title(in.text(in.byte() % 40));
  const std::string_view bytes = in.rest();
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return 0;
  {
    preview::PdfWriter writer(fileno(file), preview::PdfInfo{title, title, "fuzz"}, "");
    ToPdf sink(writer);
    preview::interpret(preview::Stream(bytes), preview::PrinterKind::automatic, lines, sink);
    const std::size_t sheets = writer.sheets();
    try {
      writer.finish();
    } catch (const preview::PreviewError&) {
      // Refusing to finish is accepted only for a document without sheets.
      if (sheets != 0) fuzz::violated("a PDF with sheets is finished");
      std::fclose(file);
      return 0;
    }
    const std::string pdf = read_all(file);
    // The last match is taken, since earlier bytes of the document could hold the same text.
    const std::size_t xref = pdf.rfind("\nxref\n");
    if (pdf.compare(0, 8, "%PDF-1.4") != 0 || xref == std::string::npos) fuzz::violated("a PDF with its table");
    // The line after the keyword reads "0 N": for "0 7", xref + 8 is the 7, and entries 1 to 6 are
    // checked below.
    std::size_t at = pdf.find('\n', xref + 6);
    const std::size_t objects = std::stoul(pdf.substr(xref + 8, at - xref - 8));
    at += 1 + 20;  // the free entry of object 0
    for (std::size_t n = 1; n < objects; ++n, at += 20) {
      // An entry is 20 bytes long and starts with a ten-digit byte offset.
      const std::size_t offset = std::stoul(pdf.substr(at, 10));
      const std::string head = std::to_string(n) + " 0 obj\n";
      if (pdf.compare(offset, head.size(), head) != 0) fuzz::violated("each table entry points at its object");
    }
    // The page tree (object 2) counts every sheet and names as many page objects.
    const std::size_t tree = std::stoul(pdf.substr(xref + 8 + std::to_string(objects).size() + 1 + 20 * 2, 10));
    const std::string head = "2 0 obj\n<</Type/Pages/Count " + std::to_string(sheets) + "/Kids[";
    if (pdf.compare(tree, head.size(), head) != 0) fuzz::violated("the page tree counts every sheet");
    const std::size_t kids_end = pdf.find(']', tree);
    std::size_t kids = 0;
    // Each reference ends in " 0 R"; a search that finds nothing gives npos, which also ends the
    // loop.
    for (std::size_t p = pdf.find(" 0 R", tree); p < kids_end; p = pdf.find(" 0 R", p + 1)) ++kids;
    if (kids != sheets) fuzz::violated("a page object for every sheet");
  }
  std::fclose(file);
  return 0;
}
