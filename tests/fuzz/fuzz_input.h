// Reading a fuzz input piece by piece: fixed-size parts first, the rest as text.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace renewals::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  /// The next n bytes, zero-filled past the end of the input.
  template <std::size_t N>
  std::array<std::uint8_t, N> bytes() {
    std::array<std::uint8_t, N> out{};
    const std::size_t n = std::min(N, size_ - at_);
    if (n > 0) std::memcpy(out.data(), data_ + at_, n);
    at_ += n;
    return out;
  }
  std::uint8_t byte() { return bytes<1>()[0]; }
  template <class T>
  T value() {
    const auto b = bytes<sizeof(T)>();
    T v;
    std::memcpy(&v, b.data(), sizeof(T));
    return v;
  }
  /// Up to n bytes as text.
  std::string_view text(std::size_t n) {
    const std::size_t k = std::min(n, size_ - at_);
    const std::string_view out(reinterpret_cast<const char*>(data_ + at_), k);
    at_ += k;
    return out;
  }
  std::string_view rest() { return text(size_ - at_); }
  std::span<const std::uint8_t> rest_bytes() {
    const std::span<const std::uint8_t> out(data_ + at_, size_ - at_);
    at_ = size_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

/// A property of the code under test that does not hold: the fuzzer takes the abort as a crash.
[[noreturn]] inline void violated(const char* what) {
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

}  // namespace renewals::fuzz
