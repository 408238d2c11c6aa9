// A PDF written as it goes: each sheet's page as soon as it is given, the document's
// cross-reference table and page tree at the end. Text in the PDF base-14 fonts (no font
// file embedded), content streams compressed with zlib, and the copies of a page drawn once:
// every copy is a page object that refers to the same content stream. Memory stays the same
// however many pages: the table of object positions and the list of pages go to two
// scratch files until the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "preview/sheet.h"

namespace renewals::preview {

/// The document information dictionary.
struct PdfInfo {
  std::string title;
  std::string subject;
  std::string keywords;  // not written when empty
  std::string creator = "renewals-preview";
};

/// A text (UTF-8) as the writer puts it into the document information: a PDF text string.
std::string pdf_text_string(const std::string& utf8);

class PdfWriter {
 public:
  /// Writes to the open file descriptor fd (not closed here), from its current end.
  /// background_png, when not empty, is drawn first on every page, stretched to the sheet;
  /// it is read (and checked whole) first. Throws PreviewError when the scratch files cannot
  /// be made or the picture cannot be read.
  ///
  /// Once a page, a form or an image fails, the failure is kept, the rest is skipped (ok() is
  /// false) and finish() throws it: the interpreters that hand over the pages are never
  /// unwound by it.
  PdfWriter(int fd, const PdfInfo& info, const std::string& background_png);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  /// The page as many times as its copies, each PDF page the size of the sheet. Text is
  /// black, Courier or Helvetica in the run's weight and slant, scaled horizontally so that
  /// each character takes its cell. False once anything failed.
  bool page(const Page& page);
  /// The same with beneath (content operators in the page's own coordinates: points from
  /// its bottom left corner) drawn first, under the sheet's text.
  bool page(const Page& page, std::string_view beneath);
  /// A form object of content (drawn with the fonts /F1 Courier ... /F8
  /// Helvetica-BoldOblique), width x height points: "/Xn Do" draws it on any later page, n
  /// the number returned; 0 once anything failed.
  std::uint32_t form(std::string_view content, double width, double height);
  /// The PNG picture at path (checked whole first) as an image object 1 x 1 unit large:
  /// "/Xn Do" draws it, n the number returned; 0 when it could not be read.
  std::uint32_t image(const std::string& png);
  /// The page tree, the document's dictionaries and the cross-reference table. Throws the
  /// first failure (PreviewError, with the errno of the system call that failed where one
  /// did), or "the printer output has no sheet to show" when no page was given.
  void finish();

  /// False once anything failed.
  bool ok() const;
  std::size_t sheets() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace renewals::preview
