/*
 * Compares printed bytes with a stored expectation and reports a mismatch by line. Equality is
 * decided on the whole byte strings; splitting into lines serves only to find the place to report.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/office_builder.h"

namespace renewals::testing {

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", start);
    // The rest is a line even when empty: "A\r\nB" gives "A" and "B", "A\r\n" gives "A" and "".
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      return lines;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
}

void expect_printout(const std::string& name, const std::string& expected, const std::string& printed) {
  if (printed == expected) return;
  std::ofstream(name + ".prn.actual", std::ios::binary) << printed;
  const auto want = printed_lines(expected);
  const auto got = printed_lines(printed);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  // If one printout is the beginning of the other, line stops at the shorter size and that side
  // shows as (end).
  ADD_FAILURE() << name << ": the printed bytes differ from line " << line + 1
                << ":\n  expected: " << (line < want.size() ? want[line] : "(end)")
                << "\n  printed:  " << (line < got.size() ? got[line] : "(end)") << "\n(the printed bytes are in "
                << std::filesystem::absolute(name + ".prn.actual").string() << ")";
}

std::string GoldenFiles::read(const std::string& name) const {
  const std::string path = std::string(RENEWALS_SOURCE_DIR) + "/tests/" + suite_ + "/golden/" + name + ".prn";
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "no golden file " << path;
    // The comparison then runs against "", so a printout that is not empty still gets its
    // .prn.actual file.
    return "";
  }
  return read_disk_file(path);
}

void GoldenFiles::expect(const std::string& name, const std::string& printed) const {
  expect_printout(name, read(name), printed);
}

}  // namespace renewals::testing
