// The program's printer set-ups as the preview's tests feed them to the interpreters.
#pragma once

#include <string>

namespace renewals::preview::streams {

/// ESC "E".
inline std::string reset() {
  return "\x1b"
         "E";
}

/// The laser letter set-up of the renewal lease forms.
inline std::string laser_letter_setup() {
  return reset() +
         "\x1b&a10L"
         "\x1b&l66F"
         "\x1b&l0L";
}

/// The laser form set-up of the New York State form, with its line end.
inline std::string laser_form_setup() {
  return reset() +
         "\x1b&l6D"
         "\x1b&l66P"
         "\x1b&l66F"
         "\x1b&l0L"
         "\x1b&a90M"
         "\x1b(10U"
         "\x1b(s0p10.00h9.00v03b3T"
         "\r\n";
}

/// The laser page set-up of the New York letter with its copies command, and its line end.
inline std::string laser_page_setup(const std::string& copies) {
  return reset() + "\x1b" + copies +
         "\x1b&l6D"
         "\x1b&l66P"
         "\x1b&l66F"
         "\x1b&l0L"
         "\x1b&l1E"
         "\r\n";
}

/// The pitch-10 font of the New York letter.
inline std::string pitch10_font() {
  return "\x1b(11U"
         "\x1b(s0p10h12v0s3b3T";
}

}  // namespace renewals::preview::streams
