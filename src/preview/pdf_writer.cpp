/*
 * Writes a PDF front to back: the fonts and the background first, then each page's content stream
 * with one page object per copy, and at the end the page tree, resources, information and catalog
 * under their reserved numbers. PdfWriter's calls pass to State, which holds the file and the
 * lists that can only be written at the end. After a failure page, form and image do nothing and
 * return false or 0, while the constructor and finish throw. finish has to come last, since it
 * reads the lists back and closes the document.
 */
#include "preview/pdf_writer.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "preview/pdf_background.h"
#include "preview/pdf_forms.h"
#include "preview/pdf_objects.h"
#include "preview/pdf_scratch.h"
#include "preview/pdf_text.h"

namespace renewals::preview {

using pdf::append_number;

std::string pdf_text_string(const std::string& utf8) { return pdf::text_string(utf8); }

// The document: its fonts and background, each page's content, and the page tree and the
// dictionaries at the end. The file's objects, the forms, the text drawing and the
// compression are their own parts (pdf_*.h).
struct PdfWriter::State {
  explicit State(int fd) : file(fd) {}

  pdf::ObjectFile file;
  pdf::Scratch kids;  // " N 0 R" for every page object
  pdf::RunForms forms;
  std::size_t sheets = 0;
  // The object with the fonts alone, written by start and handed to the forms; pages use
  // page_resources_object instead.
  std::uint32_t font_resources = 0;
  // The background's object number, 0 when there is none.
  std::uint32_t image = 0;
  std::string font_entries;  // "/F1 5 0 R..."
  bool background = false;
  // What is drawn beneath some pages (PdfWriter::form, PdfWriter::image): "/Xn n 0 R" each.
  pdf::Scratch beneath_names;
  std::size_t beneath_count = 0;
  bool pictures_beneath = false;
  PdfInfo info;
  // Cleared for each page but kept here, so that its allocation is reused.
  std::string content;

  // Covers the cross-reference entries, the page list, the forms and the names beneath; callers
  // read errno right after it.
  bool scratch_ok() const { return file.scratch_ok() && kids.ok() && forms.ok() && beneath_names.ok(); }

  void start(const std::string& background_png) {
    file.put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    for (std::size_t i = 0; i < pdf::font_names.size(); ++i) {
      // Takes the next free number, so on a new file /F1 is object 5 and /F8 is object 12.
      const std::uint32_t n = file.object(std::string("<</Type/Font/Subtype/Type1/BaseFont/") + pdf::font_names[i] +
                                          "/Encoding/WinAnsiEncoding>>");
      font_entries += "/F" + std::to_string(i + 1) + " " + std::to_string(n) + " 0 R";
    }
    if (!background_png.empty()) {
      // Read before the call, which relies on put_background giving the picture the first number
      // it takes.
      image = file.next_object();
      if (!pdf::put_background(file, background_png)) return;
      background = true;
    }
    font_resources = file.object("<</Font<<" + font_entries + ">>/ProcSet[/PDF/Text]>>");
  }

  /// The resources of every page: the fonts, the background and the forms.
  bool write_page_resources() {
    // Pages refer to this number long before the object exists, because forms may still be added
    // until the last page.
    file.begin_object(pdf::page_resources_object);
    file.put("<</Font<<" + font_entries + ">>");
    if (image != 0 || forms.count() > 0 || beneath_count > 0) {
      file.put("/XObject<<");
      if (image != 0) file.put("/Bg " + std::to_string(image) + " 0 R");
      if (!forms.put_names(file)) return false;
      if (!beneath_names.read_back([&](std::string_view piece) { file.put(piece); })) return false;
      file.put(">>");
    }
    file.put(std::string("/ProcSet[/PDF/Text") + (image != 0 || pictures_beneath ? "/ImageB/ImageC" : "") + "]>>");
    file.end_object();
    return true;
  }

  void page(const Page& page, std::string_view beneath) {
    content.clear();
    if (background) {
      // An image fills a 1 x 1 square, so the matrix stretches it to the page; q and Q keep that
      // scaling from everything drawn after it.
      content += "q ";
      append_number(content, page.width);
      content += " 0 0 ";
      append_number(content, page.height);
      content += " 0 0 cm /Bg Do Q\n";
    }
    content += beneath;
    // The line width stays in force until changed, so it is written only when it differs from the
    // previous underline's.
    double line_width = -1;
    for (const Underline& u : page.underlines) {
      if (u.thickness != line_width) {
        append_number(content, u.thickness);
        content += " w\n";
        line_width = u.thickness;
      }
      append_number(content, u.x0);
      content += ' ';
      append_number(content, page.height - u.y);
      content += " m ";
      append_number(content, u.x1);
      content += ' ';
      append_number(content, page.height - u.y);
      content += " l S\n";
    }
    // Lives for the whole page, not for one text object: the font and scaling outlast ET, and a
    // form drawn in between restores the graphics state when it ends.
    pdf::TextState t;
    std::string glyphs;
    bool in_text = false;
    for (const TextRun& run : page.runs) {
      // Skipped before anything is opened, so a page of blanks gets no empty text object.
      if (!has_ink(run.text)) continue;
      if (const std::uint32_t form = forms.form_of(file, run, page.width, page.height, font_resources); form != 0) {
        // Do is not allowed inside a text object, so an open one is closed first; the next
        // ordinary run opens another.
        if (in_text) content += "ET\n";
        in_text = false;
        content += "/X";
        content += std::to_string(form);
        content += " Do\n";
        continue;
      }
      if (!in_text) content += "BT\n";
      in_text = true;
      pdf::draw_text(content, t, page.height, run, glyphs);
    }
    if (in_text) content += "ET\n";
    // Written once, ahead of the page objects that name it.
    const std::uint32_t contents = file.content_stream({}, content);
    if (!file.ok()) return;
    std::string dictionary = "<</Type/Page/Parent " + std::to_string(pdf::pages_object) + " 0 R/MediaBox[0 0 ";
    append_number(dictionary, page.width);
    dictionary += ' ';
    append_number(dictionary, page.height);
    dictionary += "]/Resources " + std::to_string(pdf::page_resources_object) + " 0 R/Contents " +
                  std::to_string(contents) + " 0 R>>";
    // Three copies make three page objects with the same dictionary and raise sheets by 3; only
    // the content stream is shared.
    for (int copy = 0; copy < page.copies && file.ok(); ++copy) {
      const std::uint32_t n = file.object(dictionary);
      kids.write(" " + std::to_string(n) + " 0 R");
      ++sheets;
    }
    if (!scratch_ok()) {
      // Saved at once, since building the message may change errno.
      const int failed = errno;
      file.fail("cannot write the PDF's scratch files: " + std::string(std::strerror(failed)), failed);
    }
  }

  void finish() {
    // Comes before the sheet count, so that an earlier failure is reported rather than "no sheet".
    file.check();
    if (sheets == 0) throw PreviewError("the printer output has no sheet to show");
    file.begin_object(pdf::pages_object);
    file.put("<</Type/Pages/Count " + std::to_string(sheets) + "/Kids[");
    // Each piece goes straight to the file, so the page list is never held whole in a string.
    if (!kids.read_back([&](std::string_view piece) { file.put(piece); })) {
      file.fail("cannot read the PDF's scratch files back");
    }
    file.check();
    file.put("]>>");
    file.end_object();
    // Waits until now because the names of all forms and images are known only after the last
    // page.
    if (!write_page_resources()) file.fail("cannot read the PDF's scratch files back");
    file.check();
    file.begin_object(pdf::info_object);
    file.put("<</Producer" + pdf::text_string("renewals print preview") + "/Creator" + pdf::text_string(info.creator));
    if (!info.title.empty()) file.put("/Title" + pdf::text_string(info.title));
    if (!info.subject.empty()) file.put("/Subject" + pdf::text_string(info.subject));
    if (!info.keywords.empty()) file.put("/Keywords" + pdf::text_string(info.keywords));
    file.put(">>");
    file.end_object();
    file.begin_object(pdf::catalog_object);
    file.put("<</Type/Catalog/Pages " + std::to_string(pdf::pages_object) + " 0 R>>");
    file.end_object();
    file.end_document();
  }
};

PdfWriter::PdfWriter(int fd, const PdfInfo& info, const std::string& background_png) : s_(std::make_unique<State>(fd)) {
  s_->info = info;
  if (!s_->scratch_ok()) {
    const int failed = errno;
    s_->file.fail("cannot make the PDF's scratch files: " + std::string(std::strerror(failed)), failed);
  } else {
    s_->start(background_png);
  }
  // Turns any failure so far, the background's included, into an exception, so no writer is handed
  // out in a failed state.
  s_->file.check();
}

PdfWriter::~PdfWriter() = default;

bool PdfWriter::page(const Page& page) { return this->page(page, {}); }

bool PdfWriter::page(const Page& page, std::string_view beneath) {
  if (s_->file.ok()) s_->page(page, beneath);
  return s_->file.ok();
}

std::uint32_t PdfWriter::form(std::string_view content, double width, double height) {
  if (!s_->file.ok()) return 0;
  std::string dictionary = "/Type/XObject/Subtype/Form/BBox[0 0 ";
  append_number(dictionary, width);
  dictionary += ' ';
  append_number(dictionary, height);
  // With only the fonts in its resources, a form's content cannot draw /Bg or another /X object.
  dictionary += "]/Resources " + std::to_string(s_->font_resources) + " 0 R";
  const std::uint32_t n = s_->file.content_stream(dictionary, content);
  if (!s_->file.ok()) return 0;
  // The name carries the object number: object 20 is entered as /X20 20 0 R, so the number
  // returned is enough to draw it.
  s_->beneath_names.write("/X" + std::to_string(n) + " " + std::to_string(n) + " 0 R");
  ++s_->beneath_count;
  return n;
}

std::uint32_t PdfWriter::image(const std::string& png) {
  if (!s_->file.ok()) return 0;
  const std::uint32_t n = s_->file.next_object();
  if (!pdf::put_background(s_->file, png)) return 0;
  s_->beneath_names.write("/X" + std::to_string(n) + " " + std::to_string(n) + " 0 R");
  ++s_->beneath_count;
  // Makes the page resources list the image procedure sets even when there is no background.
  s_->pictures_beneath = true;
  return n;
}

void PdfWriter::finish() { s_->finish(); }
bool PdfWriter::ok() const { return s_->file.ok(); }
std::size_t PdfWriter::sheets() const { return s_->sheets; }

}  // namespace renewals::preview
