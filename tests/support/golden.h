// The golden files of the tests: every byte a printout must send, kept under
// tests/<suite>/golden/<name>.prn and named in kebab-case after what they show
// ("mode1-garage-tenant"). A printout that differs is written beside the test as
// <name>.prn.actual, to compare with the golden file or to replace it.
#pragma once

#include <string>
#include <vector>

namespace renewals::testing {

/// The printed lines of bytes, split at each carriage return and line feed (the part after
/// the last one is the last line, empty when the bytes end with one).
std::vector<std::string> printed_lines(const std::string& bytes);

/// Compares the bytes printed with the bytes expected. A difference fails the test, naming
/// the first line that differs, and writes the printed bytes to name.prn.actual in the
/// working folder.
void expect_printout(const std::string& name, const std::string& expected, const std::string& printed);

/// The golden files of one suite's folder of tests.
class GoldenFiles {
 public:
  /// The golden files of tests/suite/golden.
  constexpr explicit GoldenFiles(const char* suite) : suite_(suite) {}

  /// The bytes of golden file name (without ".prn"). A missing file fails the test and reads
  /// as "".
  std::string read(const std::string& name) const;
  /// Compares the bytes printed with golden file name, as expect_printout does.
  void expect(const std::string& name, const std::string& printed) const;

 private:
  const char* suite_;
};

}  // namespace renewals::testing
