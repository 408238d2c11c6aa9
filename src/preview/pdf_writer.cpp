#include "preview/pdf_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/retrying_io.h"
#include "preview/font_metrics.h"
#include "preview/glyphs.h"
#include "preview/png_image.h"

namespace renewals::preview {

namespace {

// Object numbers written at the end, known from the start: every page names its parent.
constexpr std::uint32_t catalog_object = 1;
constexpr std::uint32_t pages_object = 2;
constexpr std::uint32_t info_object = 3;
constexpr std::uint32_t page_resources_object = 4;  // names the forms too, all known at the end
constexpr std::uint32_t first_free_object = 5;

/// A text run met again (same text, font, pitch and place on a sheet of the same size) is
/// drawn from a form of its own: the letter texts and headings that every letter of a run
/// repeats are written once. At most this many runs are remembered at a time; when they are
/// all taken the writer starts again from none (a run then met again gets a new form).
constexpr std::size_t remembered_runs = 4096;

constexpr std::array<const char*, 8> font_names = {
    "Courier",   "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
std::size_t font_index(const Font& f) {
  return (f.face == Face::helvetica ? 4 : 0) + (f.bold ? 1 : 0) + (f.italic ? 2 : 0);
}

// The range of the horizontal scaling and font size kept from the first writer's limits, so
// that extreme pitches and heights draw as they always did.
constexpr double min_scaling = 10;
constexpr double max_scaling = 300;
constexpr double max_font_size = 600;

constexpr int compression_level = 1;          // the quickest; the content is text and compresses well anyway
constexpr std::size_t min_compressed = 4096;  // a shorter stream is written as it is

/// A number in a content stream or dictionary: at most three decimals, no trailing zeros.
void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  long long m = std::llround(v * 1000);
  if (m < 0) {
    out += '-';
    m = -m;
  }
  const long long whole = m / 1000;
  int fraction = static_cast<int>(m % 1000);
  out += std::to_string(whole);
  if (fraction != 0) {
    char digits[4] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                      static_cast<char>('0' + fraction % 10), 0};
    int length = 3;
    while (digits[length - 1] == '0') --length;
    out += '.';
    out.append(digits, static_cast<std::size_t>(length));
  }
}

void append_string_byte(std::string& out, char c) {
  if (c == '(' || c == ')' || c == '\\') out += '\\';
  out += c;
}

/// A text of the caller (UTF-8) as a PDF text string: UTF-16BE with its byte order mark, in
/// hexadecimal. A byte that is not UTF-8 becomes U+FFFD.
std::string text_string(const std::string& utf8) {
  std::vector<char32_t> code_points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      code_points.push_back(0xFFFD);
      i += 1;
    } else {
      code_points.push_back(cp);
      i += static_cast<std::size_t>(length);
    }
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](unsigned u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
  };
  for (char32_t cp : code_points) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + static_cast<unsigned>(cp >> 10));
      unit(0xDC00 + static_cast<unsigned>(cp & 0x3FF));
    } else {
      unit(static_cast<unsigned>(cp));
    }
  }
  out += '>';
  return out;
}

/// A scratch file of the writer, written in order and read back once at the end. Its first
/// megabyte stays in memory, so that a small PDF (one tenant's) makes no file at all and a
/// large one holds no more than that in memory.
class Scratch {
 public:
  static constexpr std::size_t kept_in_memory = std::size_t{1} << 20;

  Scratch() = default;
  ~Scratch() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool ok() const { return !failed_ && (file_ == nullptr || std::ferror(file_) == 0); }
  void write(std::string_view bytes) {
    if (failed_) return;
    if (file_ == nullptr) {
      if (memory_.size() + bytes.size() <= kept_in_memory) {
        memory_.append(bytes);
        return;
      }
      file_ = std::tmpfile();
      if (file_ == nullptr) {
        failed_ = true;
        return;
      }
      std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
      std::fwrite(memory_.data(), 1, memory_.size(), file_);
      memory_ = std::string();
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
  }
  /// Hands the whole content to `to`, a piece at a time.
  template <typename To>
  bool read_back(To&& to) {
    if (failed_) return false;
    if (file_ == nullptr) {
      if (!memory_.empty()) to(std::string_view(memory_));
      return true;
    }
    if (std::fflush(file_) != 0) return false;
    std::rewind(file_);
    std::array<char, 1 << 16> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) to(std::string_view(buffer.data(), n));
    return std::ferror(file_) == 0;
  }

 private:
  std::string memory_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::string pdf_text_string(const std::string& utf8) { return text_string(utf8); }

struct PdfWriter::State {
  int fd = -1;
  std::string error;
  std::string out;  // bytes not yet written to fd
  std::uint64_t offset = 0;
  std::uint32_t next_object = first_free_object;
  std::array<std::uint64_t, first_free_object> reserved_offsets{};
  Scratch xref;  // the cross-reference entries of objects first_free_object ...
  Scratch kids;  // " N 0 R" for every page object
  std::size_t sheets = 0;
  std::uint32_t font_resources = 0;
  std::uint32_t image = 0;
  std::string font_entries;  // "/F1 5 0 R..."
  struct Remembered {
    std::string key;
    std::uint32_t form = 0;  // its form's object number, once met twice
  };
  std::unordered_map<std::uint64_t, Remembered> runs_met;
  std::size_t form_count = 0;
  Scratch forms;  // "/Xn n 0 R" for every form
  std::string key;
  std::string form_content;
  bool background = false;
  PdfInfo info;
  int error_number = 0;
  std::string content;
  std::vector<unsigned char> compressed;
  z_stream zlib{};
  bool zlib_ready = false;

  bool ok() const { return error.empty(); }

  void fail(const std::string& why, int errno_value = 0) {
    if (error.empty()) {
      error = why;
      error_number = errno_value;
    }
  }

  void flush() {
    if (ok()) {
      const platform::Transfer written = platform::write_all(fd, out);
      if (!written.whole(out.size())) {
        const int failed = written.error != 0 ? written.error : EIO;
        fail(std::string("cannot write the PDF: ") + std::strerror(failed), failed);
      }
    }
    out.clear();
  }
  void put(std::string_view bytes) {
    out += bytes;
    offset += bytes.size();
    if (out.size() >= (1 << 18)) flush();
  }

  /// Starts object n (the next free one, or a reserved one) at the current offset.
  std::uint32_t begin_object(std::uint32_t n = 0) {
    if (n == 0) {
      n = next_object++;
      std::array<char, 24> entry{};
      std::snprintf(entry.data(), entry.size(), "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
      xref.write(std::string_view(entry.data(), 20));
    } else {
      reserved_offsets[n] = offset;
    }
    put(std::to_string(n));
    put(" 0 obj\n");
    return n;
  }
  void end_object() { put("\nendobj\n"); }

  std::uint32_t object(std::string_view body) {
    const std::uint32_t n = begin_object();
    put(body);
    end_object();
    return n;
  }

  /// A stream object of bytes already compressed (or not, when filter is empty).
  /// A stream object of the raw bytes, compressed unless they are too few to gain from it.
  std::uint32_t content_stream(std::string_view dictionary, std::string_view raw) {
    if (raw.size() < min_compressed) return stream(dictionary, raw, false);
    const std::string_view data = deflate(raw);
    return ok() ? stream(dictionary, data, true) : 0;
  }

  std::uint32_t stream(std::string_view dictionary, std::string_view data, bool deflated) {
    const std::uint32_t n = begin_object();
    put("<<");
    put(dictionary);
    if (deflated) put("/Filter/FlateDecode");
    put("/Length ");
    put(std::to_string(data.size()));
    put(">>\nstream\n");
    put(data);
    put("\nendstream");
    end_object();
    return n;
  }

  std::string_view deflate(std::string_view raw) {
    if (!zlib_ready) {
      // A page's content is a few kilobytes: a small window and hash table, which each
      // stream's reset clears, cost far less than the defaults and compress as well.
      if (deflateInit2(&zlib, compression_level, Z_DEFLATED, 12, 5, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail("cannot start zlib");
        return {};
      }
      zlib_ready = true;
    }
    deflateReset(&zlib);
    const std::size_t bound = deflateBound(&zlib, static_cast<uLong>(raw.size()));
    if (compressed.size() < bound) compressed.resize(std::max(bound, 2 * compressed.size()));
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    zlib.avail_in = static_cast<uInt>(raw.size());
    zlib.next_out = compressed.data();
    zlib.avail_out = static_cast<uInt>(compressed.size());
    if (::deflate(&zlib, Z_FINISH) != Z_STREAM_END) {
      fail("cannot compress a page");
      return {};
    }
    return std::string_view(reinterpret_cast<const char*>(compressed.data()), zlib.total_out);
  }

  bool write_background(const std::string& path) {
    PngFacts facts;
    if (!read_png(path, facts, {}, error)) return false;  // checked whole first
    // The picture's rows compressed as they are decoded, straight into the file; its length
    // is an object of its own after it.
    const std::uint32_t image = begin_object();
    const std::uint32_t length_object = image + 1;
    put("<</Type/XObject/Subtype/Image/Width " + std::to_string(facts.width) + "/Height " +
        std::to_string(facts.height) + "/ColorSpace/" + (facts.gray ? "DeviceGray" : "DeviceRGB") +
        "/BitsPerComponent 8/Filter/FlateDecode/Length " + std::to_string(length_object) + " 0 R>>\nstream\n");
    z_stream z{};
    if (deflateInit(&z, compression_level) != Z_OK) {
      fail("cannot start zlib");
      return false;
    }
    std::vector<unsigned char> chunk(1 << 16);
    std::uint64_t length = 0;
    const auto drain = [&](int flush_mode) {
      int status = Z_OK;
      do {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        status = ::deflate(&z, flush_mode);
        const std::size_t n = chunk.size() - z.avail_out;
        put(std::string_view(reinterpret_cast<const char*>(chunk.data()), n));
        length += n;
      } while (z.avail_out == 0 || (flush_mode == Z_FINISH && status == Z_OK));
    };
    std::string again;
    const bool read = read_png(
        path, facts,
        [&](std::string_view row) {
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
          z.avail_in = static_cast<uInt>(row.size());
          drain(Z_NO_FLUSH);
        },
        again);
    drain(Z_FINISH);
    deflateEnd(&z);
    if (!read) {
      fail(again);
      return false;
    }
    put("\nendstream");
    end_object();
    object(std::to_string(length));
    background = true;
    return ok();
  }

  void start(const std::string& background_png) {
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    for (std::size_t i = 0; i < font_names.size(); ++i) {
      const std::uint32_t n =
          object(std::string("<</Type/Font/Subtype/Type1/BaseFont/") + font_names[i] + "/Encoding/WinAnsiEncoding>>");
      font_entries += "/F" + std::to_string(i + 1) + " " + std::to_string(n) + " 0 R";
    }
    if (!background_png.empty()) {
      image = next_object;
      if (!write_background(background_png)) return;
    }
    font_resources = object("<</Font<<" + font_entries + ">>/ProcSet[/PDF/Text]>>");
  }

  /// The resources of every page: the fonts, the background and the forms.
  bool write_page_resources() {
    begin_object(page_resources_object);
    put("<</Font<<" + font_entries + ">>");
    if (image != 0 || form_count > 0) {
      put("/XObject<<");
      if (image != 0) put("/Bg " + std::to_string(image) + " 0 R");
      if (!forms.read_back([&](std::string_view piece) { put(piece); })) return false;
      put(">>");
    }
    put(std::string("/ProcSet[/PDF/Text") + (image != 0 ? "/ImageB/ImageC" : "") + "]>>");
    end_object();
    return true;
  }

  /// The form of a run met before, or 0 the first time (when it is drawn in the page itself).
  std::uint32_t form_of(const TextRun& run, double page_width, double page_height) {
    key.clear();
    const auto add = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(run.x);
    add(run.baseline);
    add(run.advance);
    add(run.font.size);
    add(page_width);
    add(page_height);
    key += static_cast<char>(font_index(run.font));
    key += run.text;
    const std::uint64_t hash = std::hash<std::string_view>{}(key);
    const auto found = runs_met.find(hash);
    if (found == runs_met.end()) {
      if (runs_met.size() >= remembered_runs) runs_met.clear();
      runs_met.emplace(hash, Remembered{key, 0});
      return 0;
    }
    Remembered& r = found->second;
    if (r.key != key) return 0;  // another run with the same hash: drawn in the page
    if (r.form == 0) {
      form_content.clear();
      TextState t;
      std::string glyphs;
      form_content += "BT\n";
      text(form_content, t, page_height, run, glyphs);
      form_content += "ET\n";
      std::string dictionary = "/Type/XObject/Subtype/Form/BBox[0 0 ";
      append_number(dictionary, page_width);
      dictionary += ' ';
      append_number(dictionary, page_height);
      dictionary += "]/Resources " + std::to_string(font_resources) + " 0 R";
      r.form = content_stream(dictionary, form_content);
      if (!ok()) return 0;
      forms.write("/X" + std::to_string(r.form) + " " + std::to_string(r.form) + " 0 R");
      ++form_count;
    }
    return r.form;
  }

  // --- the content of one page

  struct TextState {
    std::size_t font = font_names.size();  // none yet
    double size = -1;
    double scaling = -1;
  };

  static void select(std::string& content, TextState& t, std::size_t font, double size, double scaling) {
    if (font != t.font || size != t.size) {
      content += "/F";
      content += std::to_string(font + 1);
      content += ' ';
      append_number(content, size);
      content += " Tf\n";
      t.font = font;
      t.size = size;
    }
    if (scaling != t.scaling) {
      append_number(content, scaling);
      content += " Tz\n";
      t.scaling = scaling;
    }
  }

  static void show(std::string& content, double x, double y, std::string_view glyphs) {
    content += "1 0 0 1 ";
    append_number(content, x);
    content += ' ';
    append_number(content, y);
    content += " Tm(";
    for (const char c : glyphs) append_string_byte(content, c);
    content += ")Tj\n";
  }

  /// Courier fills each cell when scaled to the pitch; Helvetica's glyphs, of unequal widths,
  /// are each centred in their cell (and narrowed when wider than it). Blanks at either end
  /// of a run draw nothing and are left out.
  static void text(std::string& content, TextState& t, double page_height, const TextRun& run, std::string& glyphs) {
    if (run.advance <= 0) return;
    glyphs.clear();
    const std::array<char, 256>& winansi = winansi_table();
    glyphs.resize(run.text.size());
    for (std::size_t i = 0; i < run.text.size(); ++i) glyphs[i] = winansi[static_cast<unsigned char>(run.text[i])];
    const std::size_t first = glyphs.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::size_t last = glyphs.find_last_not_of(' ');
    const double size = std::clamp(run.font.size, 1.0, max_font_size);
    const double y = page_height - run.baseline;
    const std::size_t font = font_index(run.font);
    if (run.font.face == Face::courier) {
      select(content, t, font, size,
             std::clamp(100.0 * run.advance / (courier_advance_em * size), min_scaling, max_scaling));
      show(content, run.x + static_cast<double>(first) * run.advance, y,
           std::string_view(glyphs).substr(first, last - first + 1));
      return;
    }
    for (std::size_t i = first; i <= last; ++i) {
      if (glyphs[i] == ' ') continue;
      const double width = helvetica_width(static_cast<unsigned char>(glyphs[i]), run.font.bold) * size / 1000.0;
      const double scale =
          std::clamp(width > run.advance ? 100.0 * run.advance / width : 100.0, min_scaling, max_scaling);
      const double drawn = width * scale / 100.0;
      select(content, t, font, size, scale);
      show(content, run.x + static_cast<double>(i) * run.advance + (run.advance - drawn) / 2, y,
           std::string_view(glyphs).substr(i, 1));
    }
  }

  void page(const Page& page) {
    content.clear();
    if (background) {
      content += "q ";
      append_number(content, page.width);
      content += " 0 0 ";
      append_number(content, page.height);
      content += " 0 0 cm /Bg Do Q\n";
    }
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
    TextState t;
    std::string glyphs;
    bool in_text = false;
    for (const TextRun& run : page.runs) {
      if (!has_ink(run.text)) continue;
      if (const std::uint32_t form = form_of(run, page.width, page.height); form != 0) {
        if (in_text) content += "ET\n";
        in_text = false;
        content += "/X";
        content += std::to_string(form);
        content += " Do\n";
        continue;
      }
      if (!in_text) content += "BT\n";
      in_text = true;
      text(content, t, page.height, run, glyphs);
    }
    if (in_text) content += "ET\n";
    const std::uint32_t contents = content_stream({}, content);
    if (!ok()) return;
    std::string dictionary = "<</Type/Page/Parent " + std::to_string(pages_object) + " 0 R/MediaBox[0 0 ";
    append_number(dictionary, page.width);
    dictionary += ' ';
    append_number(dictionary, page.height);
    dictionary +=
        "]/Resources " + std::to_string(page_resources_object) + " 0 R/Contents " + std::to_string(contents) + " 0 R>>";
    for (int copy = 0; copy < page.copies && ok(); ++copy) {
      const std::uint32_t n = object(dictionary);
      kids.write(" " + std::to_string(n) + " 0 R");
      ++sheets;
    }
    if (!xref.ok() || !kids.ok() || !forms.ok()) {
      const int failed = errno;
      fail("cannot write the PDF's scratch files: " + std::string(std::strerror(failed)), failed);
    }
  }

  bool finish() {
    if (!ok()) return false;
    if (sheets == 0) {
      fail("the printer output has no sheet to show");
      return false;
    }
    begin_object(pages_object);
    put("<</Type/Pages/Count " + std::to_string(sheets) + "/Kids[");
    if (!kids.read_back([&](std::string_view piece) { put(piece); })) {
      fail("cannot read the PDF's scratch files back");
      return false;
    }
    put("]>>");
    end_object();
    if (!write_page_resources()) {
      fail("cannot read the PDF's scratch files back");
      return false;
    }
    begin_object(info_object);
    put("<</Producer" + text_string("renewals print preview") + "/Creator" + text_string(info.creator));
    if (!info.title.empty()) put("/Title" + text_string(info.title));
    if (!info.subject.empty()) put("/Subject" + text_string(info.subject));
    if (!info.keywords.empty()) put("/Keywords" + text_string(info.keywords));
    put(">>");
    end_object();
    begin_object(catalog_object);
    put("<</Type/Catalog/Pages " + std::to_string(pages_object) + " 0 R>>");
    end_object();

    const std::uint64_t xref_at = offset;
    put("xref\n0 " + std::to_string(next_object) + "\n0000000000 65535 f \n");
    for (std::uint32_t n = 1; n < first_free_object; ++n) {
      std::array<char, 24> entry{};
      std::snprintf(entry.data(), entry.size(), "%010llu 00000 n \n",
                    static_cast<unsigned long long>(reserved_offsets[n]));
      put(std::string_view(entry.data(), 20));
    }
    if (!xref.read_back([&](std::string_view piece) { put(piece); })) {
      fail("cannot read the PDF's scratch files back");
      return false;
    }
    put("trailer\n<</Size " + std::to_string(next_object) + "/Root " + std::to_string(catalog_object) + " 0 R/Info " +
        std::to_string(info_object) + " 0 R>>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n");
    flush();
    return ok();
  }
};

PdfWriter::PdfWriter(int fd, const PdfInfo& info, const std::string& background_png) : s_(std::make_unique<State>()) {
  s_->fd = fd;
  s_->info = info;
  if (!s_->xref.ok() || !s_->kids.ok() || !s_->forms.ok()) {
    const int failed = errno;
    s_->fail("cannot make the PDF's scratch files: " + std::string(std::strerror(failed)), failed);
    return;
  }
  s_->start(background_png);
}

PdfWriter::~PdfWriter() {
  if (s_->zlib_ready) deflateEnd(&s_->zlib);
}

bool PdfWriter::page(const Page& page) {
  if (s_->ok()) s_->page(page);
  return s_->ok();
}

bool PdfWriter::finish() { return s_->finish(); }
bool PdfWriter::ok() const { return s_->ok(); }
const std::string& PdfWriter::error() const { return s_->error; }
int PdfWriter::error_number() const { return s_->error_number; }
std::size_t PdfWriter::sheets() const { return s_->sheets; }

}  // namespace renewals::preview
