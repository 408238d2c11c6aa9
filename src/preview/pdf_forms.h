// The text runs that a PDF draws from forms (private to the PDF writer). A text run met again
// (same text, font, pitch and place on a sheet of the same size) is drawn from a form of its
// own: the letter texts and headings that every letter of a run repeats are written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "preview/pdf_objects.h"
#include "preview/pdf_scratch.h"
#include "preview/sheet.h"

namespace renewals::preview::pdf {

/// At most this many runs are remembered at a time; when they are all taken the writer
/// starts again from none (a run then met again gets a new form).
inline constexpr std::size_t remembered_runs = 4096;

class RunForms {
 public:
  /// The form of a run met before, or 0 the first time (when it is drawn in the page itself)
  /// or when the form could not be written (file.ok() is then false). The second time a run
  /// is met its form is written to file, its resources the object font_resources.
  std::uint32_t form_of(ObjectFile& file, const TextRun& run, double page_width, double page_height,
                        std::uint32_t font_resources);

  /// How many forms were written.
  std::size_t count() const { return count_; }
  /// False once the scratch list of the forms' names failed (errno says why).
  bool ok() const { return names_.ok(); }
  /// "/Xn n 0 R" for every form written, for the pages' resources; false when the list
  /// cannot be read back.
  bool put_names(ObjectFile& file);

 private:
  struct Remembered {
    std::string key;
    std::uint32_t form = 0;  // its form's object number, once met twice
  };
  std::unordered_map<std::uint64_t, Remembered> met_;
  std::size_t count_ = 0;
  Scratch names_;
  std::string key_;
  std::string content_;
};

}  // namespace renewals::preview::pdf
