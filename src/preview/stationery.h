// The blank stationery drawn beneath the sheets of a PDF: a scanned picture of the form
// (PNG) stretched to the sheet, or a form description (form_description.h) that the PDF
// draws itself, crisp at any size and a few kilobytes. The printer's bytes never carry it:
// on paper the sheets are pre-printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "preview/form_description.h"
#include "preview/pdf_writer.h"

namespace renewals::preview {

struct Stationery {
  std::string png;       // a scanned blank form, stretched to the sheet
  FormDescription form;  // else a form drawn from its description (when it has items)
  bool empty() const { return png.empty() && form.items.empty(); }
};

/// Reads the stationery at path: a PNG when the file starts with PNG's signature (checked
/// whole), else a form description. Throws PreviewError with one line naming the file (and
/// the line of a description that is wrong): "PATH:LINE: what is wrong". Opens without
/// waiting and reads at most max_form_bytes of a description.
Stationery load_stationery(const std::string& path);

/// The PDF content operators that draw form on a sheet sheet_height points tall, with the
/// writer's fonts (/F1 Courier ... /F8 Helvetica-BoldOblique), the graphics state saved and
/// restored around it.
std::string form_operators(const FormDescription& form, double sheet_height);

/// Draws stationery beneath the pages of one writer: each form description once for each
/// size of sheet it goes under (a form object every page of that size draws), each picture
/// once. Entry i of the list is stationery i; a null or empty entry, or an index past the
/// list, draws nothing. The stationery is not copied: it outlives the drawer.
class StationeryDrawer {
 public:
  StationeryDrawer(PdfWriter& writer, std::vector<const Stationery*> stationery);
  /// Each entry of the list.
  StationeryDrawer(PdfWriter& writer, const std::vector<Stationery>& stationery);
  /// The page with stationery i beneath it. False once the writer failed.
  bool page(const Page& page, std::size_t i);

 private:
  PdfWriter& writer_;
  std::vector<const Stationery*> stationery_;
  std::map<std::tuple<std::size_t, double, double>, std::uint32_t> forms_;
  std::map<std::size_t, std::uint32_t> pictures_;
  std::string beneath_;
};

}  // namespace renewals::preview
