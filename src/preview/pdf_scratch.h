// A scratch file of the PDF writer (private to it): written in order and read back once at
// the end. Its first megabyte stays in memory, so that a small PDF (one tenant's) makes no
// file at all and a large one holds no more than that in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace renewals::preview::pdf {

class Scratch {
 public:
  static constexpr std::size_t kept_in_memory = std::size_t{1} << 20;

  Scratch() = default;
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  /// False once a write failed (the scratch file could not be made or written; errno says why).
  bool ok() const;
  /// Adds bytes at the end; nothing once a write failed.
  void write(std::string_view bytes);
  /// Hands the whole content to `to`, a piece at a time. False when it cannot be read back whole.
  template <typename To>
  bool read_back(To&& to) {
    if (failed_) return false;
    if (file_ == nullptr) {
      if (!memory_.empty()) to(std::string_view(memory_));
      return true;
    }
    if (!rewind_file()) return false;
    std::array<char, 1 << 16> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) to(std::string_view(buffer.data(), n));
    return std::ferror(file_) == 0;
  }

 private:
  bool rewind_file();

  std::string memory_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace renewals::preview::pdf
