/*
 * Finds text runs that repeat and writes each as a form that pages can share. A run is looked up
 * by the hash of its key, then compared by the full key. The first meeting only remembers it, the
 * second writes the form, and later ones return the same number.
 */
#include "preview/pdf_forms.h"

#include <functional>

#include "preview/pdf_text.h"

namespace renewals::preview::pdf {

std::uint32_t RunForms::form_of(ObjectFile& file, const TextRun& run, double page_width, double page_height,
                                std::uint32_t font_resources) {
  key_.clear();
  const auto add = [&](const auto& v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  add(run.x);
  add(run.baseline);
  add(run.advance);
  add(run.font.size);
  add(page_width);
  add(page_height);
  // The text comes last, after fields of fixed size, so two different runs cannot join into the
  // same key.
  key_ += static_cast<char>(font_index(run.font));
  key_ += run.text;
  const std::uint64_t hash = std::hash<std::string_view>{}(key_);
  const auto found = met_.find(hash);
  if (found == met_.end()) {
    // Forgetting the runs leaves their forms in the file and in names_, so pages that already use
    // them stay valid.
    if (met_.size() >= remembered_runs) met_.clear();
    met_.emplace(hash, Remembered{key_, 0});
    return 0;
  }
  Remembered& r = found->second;
  if (r.key != key_) return 0;  // another run with the same hash: drawn in the page
  if (r.form == 0) {
    content_.clear();
    TextState t;
    std::string glyphs;
    content_ += "BT\n";
    draw_text(content_, t, page_height, run, glyphs);
    content_ += "ET\n";
    std::string dictionary = "/Type/XObject/Subtype/Form/BBox[0 0 ";
    append_number(dictionary, page_width);
    dictionary += ' ';
    append_number(dictionary, page_height);
    dictionary += "]/Resources " + std::to_string(font_resources) + " 0 R";
    r.form = file.content_stream(dictionary, content_);
    if (!file.ok()) return 0;
    // The name carries the object number, which keeps it unique: form 12 gives "/X12 12 0 R".
    names_.write("/X" + std::to_string(r.form) + " " + std::to_string(r.form) + " 0 R");
    ++count_;
  }
  return r.form;
}

bool RunForms::put_names(ObjectFile& file) {
  return names_.read_back([&](std::string_view piece) { file.put(piece); });
}

}  // namespace renewals::preview::pdf
