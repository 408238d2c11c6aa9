// The printer's bytes as the interpreters read them: one contiguous view (of a string, or of
// a file mapped into memory) with the offset of its first byte in the whole output.
#pragma once

#include <cstddef>
#include <string_view>

namespace renewals::preview {

/// Told which bytes the interpreters are done with, so that the pages of a mapped file can be
/// given back as the reading goes on and memory stays flat however long the output.
class ReadBehind {
 public:
  virtual ~ReadBehind() = default;
  /// The bytes before `end` will not be read again.
  virtual void done_before(const char* end) = 0;
};

class Stream {
 public:
  explicit Stream(std::string_view bytes, std::size_t base = 0, ReadBehind* behind = nullptr)
      : bytes(bytes), base(base), behind(behind) {}

  std::string_view bytes;
  std::size_t base = 0;          // offset of bytes[0] in the printer output, for diagnostics
  ReadBehind* behind = nullptr;  // may be null

  /// The bytes [begin, end) of this stream, with their offsets kept.
  Stream part(std::size_t begin, std::size_t end) const {
    return Stream{bytes.substr(begin, end - begin), base + begin, behind};
  }
  /// Tells `behind`, every megabyte or so, that the bytes before position i are done with.
  void read_up_to(std::size_t i) {
    if (behind != nullptr && i >= released_ + release_step) {
      released_ = i;
      behind->done_before(bytes.data() + i);
    }
  }

  static constexpr std::size_t release_step = std::size_t{1} << 18;

 private:
  std::size_t released_ = 0;
};

}  // namespace renewals::preview
